/*
 * Pins down the colour maths with worked values: channel packing, rounding, luminance, contrast
 * choice, blending, the light/dark threshold and CSS text. Several cases sit exactly on a rounding
 * edge or tie, so a switch between rounding and truncating shows up here.
 */
#include "ulo/color/color.h"

#include <gtest/gtest.h>

#include <vector>

namespace ulo {
namespace {

TEST(Color, ChannelsComeFromTheLow32BitsOfAStoredInteger) {
  const Color c = Color::fromInt(4280381166);  // 0xFF216EEE
  EXPECT_EQ(c.alpha(), 0xFF);
  EXPECT_EQ(c.red(), 0x21);
  EXPECT_EQ(c.green(), 0x6E);
  EXPECT_EQ(c.blue(), 0xEE);
  // Bit 32 lies above the colour and is dropped, leaving 0xFFFFFFFF.
  EXPECT_EQ(Color::fromInt(0x1'FFFF'FFFFLL), kWhite);
  EXPECT_EQ(Color::fromInt(-1), kWhite);  // two's complement: every low bit set
  // 341937635 is 0x14618DE3, the four channels in order from the top byte.
  EXPECT_EQ(Color::fromArgb(0x14, 0x61, 0x8D, 0xE3).value, 341937635u);
}

TEST(Color, OpacityRoundsHalvesAwayFromZero) {
  struct Case {
    double opacity;
    int alpha;
  };
  // 0.3, 0.9 and 0.5 give 76.5, 229.5 and 127.5, which round up to 77, 230 and 128; 0.12 gives
  // 30.6, hence 31.
  for (const Case& c :
       std::vector<Case>{{0.3, 77}, {0.9, 230}, {0.5, 128}, {0.0, 0}, {1.0, 255}, {0.12, 31}}) {
    EXPECT_EQ(kBlack.withOpacity(c.opacity).alpha(), c.alpha) << c.opacity;
  }
  EXPECT_EQ(Color(0x80123456).withAlpha(0xFF), Color(0xFF123456));
}

TEST(Color, LuminanceAndContrastFollowWcag) {
  EXPECT_DOUBLE_EQ(relativeLuminance(kWhite), 1.0);
  EXPECT_DOUBLE_EQ(relativeLuminance(kBlack), 0.0);
  EXPECT_DOUBLE_EQ(relativeLuminance(Color(0x00FFFFFF)), 1.0);  // alpha does not count
  EXPECT_NEAR(relativeLuminance(Color(0xFF808080)), 0.2158605, 1e-6);
  EXPECT_NEAR(relativeLuminance(Color(0xFFFF0000)), 0.2126, 1e-9);
  // (1 + 0.05) / (0 + 0.05) = 21, the largest ratio; the next line swaps the arguments to show
  // that their order does not matter.
  EXPECT_DOUBLE_EQ(contrastRatio(1.0, 0.0), 21.0);
  EXPECT_DOUBLE_EQ(contrastRatio(0.0, 1.0), 21.0);
  EXPECT_DOUBLE_EQ(contrastRatio(0.3, 0.3), 1.0);
}

TEST(Color, BestContrastPicksTheHighestRatioAndTheEarlierOnATie) {
  // Against white, white scores 1 and black 21.
  EXPECT_EQ(bestContrast(1.0, {kWhite, kBlack}), kBlack);
  EXPECT_EQ(bestContrast(0.0, {kWhite, kBlack}), kWhite);
  // Both candidates are the same grey: a tie, so the first stays.
  EXPECT_EQ(bestContrast(0.5, {Color(0xFF777777), Color(0x00777777)}), Color(0xFF777777));
  // Error colours against a white background: the dark red reads best.
  EXPECT_EQ(bestContrast(1.0, {Color(0xFFD21404), Color(0xFFF44336), Color(0xFFFF5252), Color(0xFFFF5722)}),
            Color(0xFFD21404));
  // Against black the lightest candidate, deep orange, wins.
  EXPECT_EQ(bestContrast(0.0, {Color(0xFFD21404), Color(0xFFF44336), Color(0xFFFF5252), Color(0xFFFF5722)}),
            Color(0xFFFF5722));
}

TEST(Color, BlendDropsTheFractionPerChannel) {
  struct Case {
    Color a, b;
    double t;
    Color expected;
  };
  // In the row that starts at 0x14618DE3, alpha goes 20 + 235 * 0.9 = 231.5 → 231 (0xE7) and red
  // 97 + 158 * 0.9 = 239.2 → 239 (0xEF), so alpha is blended like the other channels.
  const std::vector<Case> cases{
      {kBlack, kWhite, 0.5, Color(0xFF7F7F7F)},  // 127.5 → 127
      {kWhite, kBlack, 0.5, Color(0xFF7F7F7F)},  // 255 − 127.5 = 127.5 → 127
      {kBlack, kWhite, 0.0, kBlack},
      {kBlack, kWhite, 1.0, kWhite},
      {Color(0x14618DE3), kWhite, 0.9, Color(0xE7EFF3FC)},
      {Color(0x00FFFFFF), kWhite, 1.0, kWhite},
      {kBlack, kWhite, 1.5, kWhite},   // clamped above
      {kWhite, kBlack, -0.5, kWhite},  // clamped above from the other side
  };
  for (const Case& c : cases) {
    EXPECT_EQ(blend(c.a, c.b, c.t), c.expected)
        << std::hex << c.a.value << " → " << c.b.value << " by " << c.t;
  }
}

TEST(Color, BrightnessRuleSplitsAtTheSquaredLuminance) {
  EXPECT_EQ(estimateBrightness(1.0), Brightness::light);
  EXPECT_EQ(estimateBrightness(0.5), Brightness::light);
  EXPECT_EQ(estimateBrightness(0.0), Brightness::dark);
  // (l + 0.05)² = 0.15 at l ≈ 0.33730: just above is light, just below dark.
  EXPECT_EQ(estimateBrightness(0.3374), Brightness::light);
  // 0.3872² is about 0.1499, while the 0.3874² of the line before is about 0.1501.
  EXPECT_EQ(estimateBrightness(0.3372), Brightness::dark);
  // Its luminance is about 0.034, far below the threshold.
  EXPECT_EQ(estimateBrightness(relativeLuminance(Color(0xFF2E3440))), Brightness::dark);
}

TEST(Color, CssTextIsHexWhenOpaqueAndRgbaOtherwise) {
  EXPECT_EQ(cssColor(Color(0xFF216EEE)), "#216eee");
  // 0x80 is 128, and 128 / 255 = 0.50196 prints as 0.502.
  EXPECT_EQ(cssColor(Color(0x80000000)), "rgba(0,0,0,0.502)");
  EXPECT_EQ(cssColor(Color(0x00FFFFFF)), "rgba(255,255,255,0)");
}

}  // namespace
}  // namespace ulo
