/*
 * Checks the colour space and the palettes built on it, first against fixed reference values and
 * then through properties such as round trips, rising tones and the chroma limit. Tolerances allow
 * for the rounding to 8-bit channels, which shifts measured hue, chroma and tone a little from
 * what was asked.
 */
#include "ulo/color/hct.h"
#include "ulo/color/tonal_palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ulo {
namespace {

// The shorter way round the circle: 359 and 1 differ by 358, which gives 2.
double hueDistance(double a, double b) {
  const double d = std::fmod(std::abs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

TEST(Hct, Cam16OfThePrimariesUnderStandardViewingConditions) {
  struct Case {
    Color color;
    double hue, chroma, j, tone;
  };
  // White has j and tone 100 but not chroma 0, because the viewing conditions adapt only partly to
  // the white point.
  const std::vector<Case> cases{
      {Color(0xFFFF0000), 27.408, 113.358, 46.445, 53.233},
      {Color(0xFF00FF00), 142.140, 108.410, 79.332, 87.737},
      {Color(0xFF0000FF), 282.788, 87.231, 25.466, 32.303},
      {kWhite, 209.492, 2.869, 100.0, 100.0},
  };
  for (const Case& c : cases) {
    const Cam16 cam = Cam16::fromColor(c.color);
    EXPECT_NEAR(cam.hue, c.hue, 1e-3) << std::hex << c.color.value;
    EXPECT_NEAR(cam.chroma, c.chroma, 1e-3) << std::hex << c.color.value;
    EXPECT_NEAR(cam.j, c.j, 1e-3) << std::hex << c.color.value;
    EXPECT_NEAR(lstarFromColor(c.color), c.tone, 1e-3) << std::hex << c.color.value;
  }
  // Hue is left out, since black has no meaningful one.
  const Cam16 black = Cam16::fromColor(kBlack);
  EXPECT_DOUBLE_EQ(black.chroma, 0.0);
  EXPECT_DOUBLE_EQ(black.j, 0.0);
}

TEST(Hct, ToneIsLstarAndItsInverse) {
  EXPECT_NEAR(yFromLstar(50.0), 18.4186, 1e-4);
  EXPECT_NEAR(lstarFromY(18.4186), 50.0, 1e-4);
  // Steps of 12.5 are exact in binary, so the loop does reach 100. The start at 0 covers the
  // linear segment, the rest the cube root curve.
  for (double l = 0.0; l <= 100.0; l += 12.5) EXPECT_NEAR(lstarFromY(yFromLstar(l)), l, 1e-9);
  EXPECT_EQ(greyFromLstar(100.0), kWhite);
  EXPECT_EQ(greyFromLstar(0.0), kBlack);
}

TEST(Hct, SolvingAColoursOwnHueChromaAndToneGivesTheColourBack) {
  for (std::uint32_t argb : {0xFF216EEEu, 0xFF4B8BFDu, 0xFF2E3440u, 0xFF6750A4u, 0xFFFF7F50u, 0xFF32CD32u,
                             0xFF8B4513u, 0xFFBD93F9u, 0xFF00FF00u, 0xFFFFFF00u, 0xFF808080u}) {
    // Saturated corners such as pure green and yellow lie on the edge of sRGB and pass only if the
    // gamut test tolerates rounding error. One step per channel is allowed for the search and the
    // rounding.
    const Hct hct = Hct::fromColor(Color(argb));
    const Color back = Hct::from(hct.hue(), hct.chroma(), hct.tone()).toColor();
    EXPECT_LE(std::abs(back.red() - hct.toColor().red()), 1) << std::hex << argb;
    EXPECT_LE(std::abs(back.green() - hct.toColor().green()), 1) << std::hex << argb;
    EXPECT_LE(std::abs(back.blue() - hct.toColor().blue()), 1) << std::hex << argb;
  }
}

TEST(TonalPalette, KnownPaletteOfPureBlue) {
  const TonalPalette blue = TonalPalette::fromColor(Color(0xFF0000FF));
  EXPECT_NEAR(blue.hue(), 282.788, 1e-3);
  EXPECT_NEAR(blue.chroma(), 87.231, 1e-3);
  // Compared exactly, so a change to the search, the gamut slack or the rounding can show here.
  // Blue's own tone is about 32.3, hence tone 30 is slightly darker than pure blue.
  const std::vector<std::pair<int, std::uint32_t>> tones{
      {100, 0xFFFFFFFF}, {95, 0xFFF1EFFF}, {90, 0xFFE0E0FF}, {80, 0xFFBEC2FF},
      {70, 0xFF9DA3FF},  {60, 0xFF7C84FF}, {50, 0xFF5A64FF}, {40, 0xFF343DFF},
      {30, 0xFF0000EF},  {20, 0xFF0001AC}, {10, 0xFF00006E}, {0, 0xFF000000}};
  for (const auto& [tone, argb] : tones) EXPECT_EQ(blue.tone(tone).value, argb) << "tone " << tone;
}

TEST(TonalPalette, EveryToneKeepsItsLightnessHueAndChromaLimit) {
  for (const TonalPalette& palette :
       {TonalPalette(27.0, 48.0), TonalPalette(140.0, 60.0), TonalPalette(282.0, 36.0),
        TonalPalette(200.0, 4.0), TonalPalette(25.0, 84.0)}) {
    // Below any tone, so that tone 0 passes the strictly rising check too.
    double previousTone = -1.0;
    for (int tone = 0; tone <= 100; tone += 5) {
      const Hct got = Hct::fromColor(palette.tone(tone));
      EXPECT_EQ(palette.tone(tone).alpha(), 255);
      EXPECT_NEAR(got.tone(), tone, 0.5) << "hue " << palette.hue() << " tone " << tone;
      // Only an upper bound, because sRGB may force the chroma down at this tone; the extra 1.0
      // covers channel rounding.
      EXPECT_LE(got.chroma(), palette.chroma() + 1.0) << "hue " << palette.hue() << " tone " << tone;
      EXPECT_GT(got.tone(), previousTone);
      previousTone = got.tone();
      // Near grey, one channel step can swing the hue widely, so hue is compared only for clearly
      // coloured results.
      if (got.chroma() > 10.0) {
        EXPECT_LT(hueDistance(got.hue(), palette.hue()), 2.0) << "tone " << tone;
      }
    }
    // Mid tones have room for the whole chroma of a muted palette.
    if (palette.chroma() <= 36.0) {
      EXPECT_NEAR(Hct::fromColor(palette.tone(50)).chroma(), palette.chroma(), 1.0);
    }
  }
}

TEST(CorePalette, SeedsTheSixPalettes) {
  const Color seed(0xFF6750A4);
  const Hct hct = Hct::fromColor(seed);
  const CorePalette core = CorePalette::of(seed);
  EXPECT_NEAR(core.primary.hue(), hct.hue(), 1e-9);
  EXPECT_DOUBLE_EQ(core.primary.chroma(), std::max(48.0, hct.chroma()));
  EXPECT_DOUBLE_EQ(core.secondary.chroma(), 16.0);
  // The stored tertiary hue is not wrapped and may exceed 360, so it is compared as a distance on
  // the circle.
  EXPECT_NEAR(hueDistance(core.tertiary.hue(), hct.hue() + 60.0), 0.0, 1e-9);
  EXPECT_DOUBLE_EQ(core.tertiary.chroma(), 24.0);
  EXPECT_DOUBLE_EQ(core.neutral.chroma(), 4.0);
  EXPECT_DOUBLE_EQ(core.neutralVariant.chroma(), 8.0);
  EXPECT_DOUBLE_EQ(core.error.hue(), 25.0);
  EXPECT_DOUBLE_EQ(core.error.chroma(), 84.0);

  // A grey seed still gives a colourful primary: its chroma is lifted to 48, or as much as sRGB holds.
  const CorePalette grey = CorePalette::of(Color(0xFF808080));
  EXPECT_DOUBLE_EQ(grey.primary.chroma(), 48.0);
  // The measured chroma may fall short of 48 where sRGB has no room, so the check asks only for
  // more than 30.
  EXPECT_GT(Hct::fromColor(grey.primary.tone(40)).chroma(), 30.0);
}

}  // namespace
}  // namespace ulo
