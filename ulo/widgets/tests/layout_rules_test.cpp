// The toolkit's view arithmetic as tables of cases.

#include <gtest/gtest.h>

#include <vector>

#include "ulo/widgets/color_picker.h"
#include "ulo/widgets/layout_rules.h"

#include "ulo/routes/curves.h"
#include "ulo/widgets/small_controls.h"

namespace ulo {
namespace {

// The cases fit a base padding less half of what the icon falls short of 40: 16 − (40 − 20) / 2 =
// 6. An icon wider than 40 adds nothing (60 gives the same 16 as 40), and the result stops at 0,
// where a base of 4 would give −6.
TEST(LayoutRules, RadioLeadingPadding) {
  struct Case {
    double base, icon, padding;
  };
  for (const Case& c : {Case{16, 20, 6}, Case{12, 20, 2}, Case{16, 40, 16}, Case{16, 60, 16}, Case{4, 20, 0}}) {
    EXPECT_EQ(radioLeadingPadding(c.base, c.icon), c.padding) << c.base << " " << c.icon;
  }
}

TEST(LayoutRules, MenuPlacementAlignsWithTheAnchorAndStaysInside) {
  // Overlay 800 × 600, menu 200 × 300.
  struct Case {
    // The anchor is given as its distances from the overlay's left, top, right and bottom edges,
    // not as a rectangle: {100, 50, 660, 510} in 800 × 600 is a 40 × 40 anchor at (100, 50).
    const char* name;
    MenuAnchor anchor;
    bool rtl;
    MenuPlacement at;
  };
  // Right alignment gives 800 − 60 − 200 = 540. With equal distances on both sides the text
  // direction decides: 390 from the left, or 800 − 390 − 200 = 210. The menu then stays 8 pixels
  // inside the overlay, so an x of 2 becomes 8, and a menu that would end at 750 moves up to 600 −
  // 300 − 8 = 292.
  const std::vector<Case> cases = {
      {"closer to the left: left edges aligned", {100, 50, 660, 510}, false, {100, 50}},
      {"closer to the right: right edges aligned", {700, 50, 60, 510}, false, {540, 50}},
      {"centred, left to right", {390, 50, 390, 510}, false, {390, 50}},
      {"centred, right to left", {390, 50, 390, 510}, true, {210, 50}},
      {"pushed in from the left edge", {2, 50, 758, 510}, false, {8, 50}},
      {"pushed up from the bottom", {100, 450, 660, 110}, false, {100, 292}},
  };
  for (const Case& c : cases) {
    const MenuPlacement p = placeMenu(c.anchor, 200, 300, 800, 600, c.rtl);
    EXPECT_EQ(p.x, c.at.x) << c.name;
    EXPECT_EQ(p.y, c.at.y) << c.name;
  }
  // The last argument adds to the 8-pixel margin instead of replacing it: 24 + 8 = 32.
  EXPECT_EQ(placeMenu({2, 50, 758, 510}, 200, 300, 800, 600, false, 24).x, 32) << "system padding counts";
  // Widths go up to the next multiple of 56 and stay between 112 and 280: 170 is just over 3 × 56
  // = 168, so it becomes 4 × 56 = 224.
  EXPECT_EQ(menuWidth(10), 112);
  EXPECT_EQ(menuWidth(170), 224);
  EXPECT_EQ(menuWidth(1000), 280);
  // The unit is 1 / (entries + 1.5), here 1 / 2.5. An entry starts one unit after the one before
  // it, the first after one unit, and its fade lasts 1.5 units: 0.4 + 0.6 = 1.
  const Interval only = menuEntryInterval(0, 1);  // unit 0.4
  EXPECT_DOUBLE_EQ(only.start, 0.4);
  EXPECT_DOUBLE_EQ(only.end, 1.0);
}

TEST(LayoutRules, MenuOpensAndClosesAlongTheRouteAnimation) {
  // One entry: unit 0.4; the entry fades over 0.4 … 1, the surface is whole at 0.4 both ways.
  EXPECT_DOUBLE_EQ(menuFrame(0.2, 1).widthFactor, 0.5);
  EXPECT_DOUBLE_EQ(menuFrame(0.2, 1).heightFactor, 0.5);
  EXPECT_DOUBLE_EQ(menuFrame(0.4, 1).heightFactor, 1);
  EXPECT_DOUBLE_EQ(intervalProgress(menuEntryInterval(0, 1), 0.7), 0.5);
  // Progress is held at 0 before the interval starts, so an entry stays invisible instead of
  // getting a negative opacity.
  EXPECT_EQ(intervalProgress(menuEntryInterval(0, 1), 0.39), 0);
  // Three entries: unit 1/4.5; full width at 0.222, full height at 0.667; the menu is opaque from 1/3.
  const MenuFrame early = menuFrame(1.0 / 9, 3);
  // At 1/9 the opacity is 3 × 1/9, the width (1/9) / (1/4.5) = 0.5 and the height (1/9) / (3/4.5)
  // = 1/6. The width takes one unit however many entries there are, while the height takes a unit
  // for each entry.
  EXPECT_DOUBLE_EQ(early.opacity, 1.0 / 3);
  EXPECT_DOUBLE_EQ(early.widthFactor, 0.5);
  EXPECT_NEAR(early.heightFactor, 1.0 / 6, 1e-12);
  EXPECT_EQ(menuFrame(0.5, 3).opacity, 1);
  EXPECT_EQ(menuFrame(0, 3).opacity, 0);
  // The last entry fades in over 4/4.5 … 1 (its interval cut at the end of the animation).
  const Interval last = menuEntryInterval(2, 3);
  // The entry at index 2 starts after three units, 3 / 4.5 ≈ 0.667, and its 1.5 units bring it
  // exactly to 1.
  EXPECT_NEAR(last.start, 3 / 4.5, 1e-12);
  EXPECT_EQ(last.end, 1);
  // Closing: nothing moves in the first third, then it runs back to 0.
  EXPECT_EQ(menuClosingValue(1), 1);
  EXPECT_EQ(menuClosingValue(0.7), 1);
  EXPECT_DOUBLE_EQ(menuClosingValue(1.0 / 3), 0.5);
  EXPECT_EQ(menuClosingValue(0), 0);
}

// Only texts of equal length that differ somewhere have a prefix that stands still. The comparison
// ends at the first difference, so in "1.2K" and "1.5K" the equal "K" at the end rolls as well.
TEST(LayoutRules, RollingNumberKeepsTheUnchangedPrefix) {
  EXPECT_EQ(unchangedPrefix("1.2K", "1.5K"), "1.");
  EXPECT_EQ(unchangedPrefix("999", "1K"), "") << "different lengths: the whole text rolls";
  EXPECT_EQ(unchangedPrefix("1.2K", "1.2K"), "") << "equal texts: the whole text rolls";
  EXPECT_EQ(unchangedPrefix("120", "130"), "1");
}

TEST(LayoutRules, TabSelectionAndAppBarBlend) {
  // The value is the distance between the page position and the tab, held at 1: 0 is fully
  // selected and 1 not selected. Half-way between tabs 1 and 2, both get 0.5.
  EXPECT_EQ(tabSelectionValue(1.5, 1), 0.5);
  EXPECT_EQ(tabSelectionValue(1.5, 2), 0.5);
  EXPECT_EQ(tabSelectionValue(0, 3), 1);
  EXPECT_EQ(tabSelectionValue(2, 2), 0);
  const Color one[] = {Color(0xFF102030)};
  EXPECT_EQ(appBarLowerColor(one, 1, 80, 800), Color(0xFF102030)) << "one colour: a flat bar";
  const Color three[] = {Color(0xFF000000), Color(0xFFC8C8C8), Color(0xFFFFFFFF)};
  // Three colours: blended towards colour 1 by 2 × h / screen height = 0.2.
  EXPECT_EQ(appBarLowerColor(three, 3, 80, 800), Color(0xFF282828));
  // The limit itself does not dismiss; the value has to exceed 0.05.
  EXPECT_FALSE(dismisses(0.05));
  EXPECT_TRUE(dismisses(0.051));
}

// An expansion card between closed and open: faded out, no height and at 95 % when closed; the fade and the
// height lead the way (ease-out, ease-out-cubic), the scale follows ease-in-out.
TEST(LayoutRules, ExpansionCardFramesFromClosedToOpen) {
  struct Case {
    double openness, opacity, height, scale;
  };
  // An openness of −1 or 2 gives the same frame as 0 or 1, so a value outside the range cannot
  // produce a negative height or an opacity above 1.
  for (const Case c : {Case{0, 0, 0, 0.95}, Case{1, 1, 1, 1}, Case{-1, 0, 0, 0.95}, Case{2, 1, 1, 1}}) {
    SCOPED_TRACE(c.openness);
    const ExpansionFrame f = expansionFrame(c.openness);
    EXPECT_DOUBLE_EQ(f.opacity, c.opacity);
    EXPECT_DOUBLE_EQ(f.heightFactor, c.height);
    EXPECT_DOUBLE_EQ(f.scale, c.scale);
  }
  const ExpansionFrame half = expansionFrame(0.5);
  // Half-way between 0.95 and 1: 0.95 + 0.05 × 0.5 = 0.975.
  EXPECT_NEAR(half.scale, 0.975, 1e-3) << "ease-in-out is half-way at half time";
  EXPECT_GT(half.opacity, 0.6);
  EXPECT_GT(half.heightFactor, half.opacity) << "ease-out-cubic leads ease-out";
  const ExpansionFrame early = expansionFrame(0.1), late = expansionFrame(0.9);
  EXPECT_LT(early.opacity, half.opacity);
  EXPECT_LT(half.opacity, late.opacity);
}

// The chevron turns with ease-out whichever way: closing, it is more than half-way round at half time, as it
// is opening (ease-out: 0, 0, 0.58, 1); a turn reversed part-way starts from where it stood.
TEST(LayoutRules, ExpansionCardChevronEasesOutBothWays) {
  const double easedHalf = transform(Curve::easeOut, 0.5);
  // The half-time cases below take their expected values from this same curve, so they would also
  // pass if it were linear. This check makes sure that they tell ease-out from a straight line.
  ASSERT_GT(easedHalf, 0.6);
  struct Case {
    const char* name;
    // Angles are in whole turns, 0.5 being upside down. The share is the part of the turn's time
    // that has passed; it is eased first, then applied from `from` to `to`, and a share above 1
    // counts as 1.
    double from, to, share, turns;
  };
  for (const Case c : {Case{"opening, at the start", 0.5, 0, 0, 0.5}, Case{"opening, done", 0.5, 0, 1, 0},
                       Case{"opening, half time", 0.5, 0, 0.5, 0.5 - 0.5 * easedHalf},
                       Case{"closing, at the start", 0, 0.5, 0, 0}, Case{"closing, done", 0, 0.5, 1, 0.5},
                       Case{"closing, half time", 0, 0.5, 0.5, 0.5 * easedHalf},
                       Case{"reversed at 0.2", 0.2, 0.5, 0.5, 0.2 + 0.3 * easedHalf},
                       Case{"past the end", 0, 0.5, 1.5, 0.5}}) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(expansionTurns(c.from, c.to, c.share), c.turns, 1e-9);
  }
}

TEST(LayoutRules, TabBarCentresTheSelectedTabWithinItsContent) {
  struct Case {
    const char* name;
    double tabStart, tabWidth, viewport, content, offset;
  };
  // The offset is the tab's middle less half the viewport, 500 + 50 − 200 = 350, kept between 0
  // and content − viewport = 800. The last tab would ask for 950 and gets 800. In the narrow row
  // that upper limit is 300 − 400 = −100, so it has to be raised to 0 or the row would shift.
  const std::vector<Case> cases = {
      {"a middle tab is centred", 500, 100, 400, 1200, 350},
      {"the first tab cannot scroll past the start", 0, 100, 400, 1200, 0},
      {"the last tab cannot scroll past the end", 1100, 100, 400, 1200, 800},
      {"a row narrower than the bar never scrolls", 200, 100, 400, 300, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(centredScrollOffset(c.tabStart, c.tabWidth, c.viewport, c.content), c.offset) << c.name;
}

TEST(LayoutRules, TabViewSwipeThresholdAndSettling) {
  // A 1000-pixel-wide screen: a swipe starts after 100 pixels, and from there follows the finger.
  EXPECT_EQ(swipePages(99, 100, 1000), std::nullopt) << "shorter than a tenth of the width";
  EXPECT_EQ(swipePages(-99.9, 100, 1000), std::nullopt);
  // The threshold itself already starts the swipe, and its 100 pixels are taken off the distance:
  // −600 gives (600 − 100) / 1000 = 0.5 pages. The sign turns over, as a finger moving left raises
  // the page position.
  EXPECT_EQ(*swipePages(-100, 100, 1000), 0) << "the page does not jump by the threshold";
  EXPECT_DOUBLE_EQ(*swipePages(-600, 100, 1000), 0.5) << "dragging left moves towards the next page";
  EXPECT_DOUBLE_EQ(*swipePages(350, 100, 1000), -0.25);
  EXPECT_EQ(swipePages(500, 100, 0), std::nullopt) << "a view not laid out does not swipe";

  struct Case {
    double value, velocity;
    int page;
  };
  // A slow release goes to the nearest page, and a velocity of 0.5 still counts as slow: 1.3
  // settles on 1. A fast one goes on in its direction, so 1.2 at 2 reaches page 2. The result
  // stays within the three pages: 2.9 at 3 ends on 2.
  for (const Case& c : {Case{1.4, 0, 1}, Case{1.6, 0, 2}, Case{1.2, 2, 2}, Case{1.8, -2, 1}, Case{0.1, -3, 0},
                        Case{2.9, 3, 2}, Case{1.3, 0.5, 1}}) {
    EXPECT_EQ(settlePage(c.value, c.velocity, 3), c.page) << c.value << " at " << c.velocity;
  }
}

TEST(LayoutRules, CountsInShortAndGroupedForm) {
  EXPECT_EQ(shortNumber(999), "999");
  EXPECT_EQ(shortNumber(1234), "1.2K");
  // The decimal is shown for 1.2 but dropped for 15.3, which keeps the text short.
  EXPECT_EQ(shortNumber(15300000), "15M");
  EXPECT_EQ(groupedNumber(1234), "1,234");
  EXPECT_EQ(groupedNumber(1234, "de"), "1.234");
}

TEST(LayoutRules, ReorderTargetPassesANeighbourAtItsMiddle) {
  const std::vector<double> heights = {40, 40, 80, 40};
  struct Case {
    int from;
    double dy;
    int to;
  };
  // The dragged row's middle is compared with its neighbours' middles. Row 0 has its middle at 20,
  // row 1 at 60 and row 2 at 120, so moves of 40 and 100 pass them, the exact value included.
  // Upwards, row 3 at 180 passes row 2 after −60. Long drags stop at the first or last row, and an
  // index outside the list comes back unchanged.
  for (const Case& c : {Case{0, 0, 0}, Case{0, 39, 0}, Case{0, 40, 1}, Case{0, 99, 1}, Case{0, 100, 2},
                        Case{0, 500, 3}, Case{3, -59, 3}, Case{3, -60, 2}, Case{3, -400, 0}, Case{9, 50, 9}}) {
    EXPECT_EQ(reorderTarget(c.from, c.dy, heights), c.to) << c.from << " by " << c.dy;
  }
}

TEST(LayoutRules, HexadecimalColourInput) {
  struct Case {
    const char* typed;
    std::optional<Color> color;
  };
  const std::vector<Case> cases = {
      {"#00ff0080", Color(0x8000FF00)},  // green at alpha 0x80, typed alpha last
      {"00ff0080", Color(0x00FF0080)},   // without "#": read alpha first
      {"#0f0", Color(0xFF00FF00)},
      {"#ff0000", Color(0xFFFF0000)},
      {"#12345", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseHexInput(c.typed), c.color) << c.typed;
  EXPECT_EQ(filterHexInput("#ABCDEF"), "#abcdef");
  EXPECT_EQ(filterHexInput("#123456789"), "#12345678") << "a ninth digit is dropped";
  EXPECT_EQ(filterHexInput("12g45"), "12") << "everything from the first bad character goes";
  // A "#" is accepted only as the first character; later it ends the text like any other bad one.
  EXPECT_EQ(filterHexInput("1#2"), "1");
  EXPECT_EQ(hexText(Color(0xFFFF0000), false), "#ff0000");
  // Alpha is written last, the order parseHexInput() reads after a "#", so the text can be parsed
  // back to the same colour.
  EXPECT_EQ(hexText(Color(0xFFFF0000), true), "#ff0000ff");
}

TEST(ColorPickerRules, HsvRoundTripsAndTracks) {
  // Besides plain colours these include greys, white and transparent black, where the channels are
  // equal and hue has no defined value. The match is exact, so conversion may not lose even one
  // step of a channel.
  for (const std::uint32_t argb : {0xFFFF0000u, 0xFF00FF00u, 0x800000FFu, 0xFF123456u, 0xFFFFFFFFu, 0x00000000u,
                                   0xFF808080u}) {
    EXPECT_EQ(HsvColor::fromColor(Color(argb)).toColor(), Color(argb)) << std::hex << argb;
  }
  const HsvColor red = HsvColor::fromColor(Color(0xFFFF0000));
  EXPECT_EQ(red.hue, 0);
  EXPECT_EQ(red.saturation, 1);
  EXPECT_EQ(withTrackPosition(SliderTrack::hue, red, 1.0 / 3).toColor(), Color(0xFF00FF00));
  // 0.5 × 255 = 127.5 is rounded up to 128, which is 0x80.
  EXPECT_EQ(withTrackPosition(SliderTrack::value, red, 0.5).toColor(), Color(0xFF800000));
  EXPECT_EQ(withTrackPosition(SliderTrack::alpha, red, 0).toColor(), Color(0x00FF0000));
  EXPECT_EQ(withTrackPosition(SliderTrack::blue, red, 1).toColor(), Color(0xFFFF00FF));
  EXPECT_EQ(withTrackPosition(SliderTrack::lightness, red, 1).toColor(), Color(0xFFFFFFFF));
  EXPECT_NEAR(trackPosition(SliderTrack::lightness, red), 0.5, 1e-9);
  EXPECT_EQ(withTrackPosition(SliderTrack::hslSaturation, red, 0).toColor(), Color(0xFF808080));
  // A grey keeps its hue while its saturation is zero, so the hue slider does not jump back to red.
  HsvColor grey = withTrackPosition(SliderTrack::hue, HsvColor::fromColor(Color(0xFF808080)), 0.5);
  // Setting red to 0.5 gives 0x80 again, so the colour is still grey and its channels hold no hue.
  // The 0.5 can only come from the colour passed in.
  EXPECT_EQ(trackPosition(SliderTrack::hue, withTrackPosition(SliderTrack::red, grey, 0.5)), 0.5);

  struct Case {
    PaletteType type;
    SliderTrack track;
  };
  // For `hsl` and `hueWheel` the palette's name does not tell its slider: the first takes hue, the
  // second value.
  for (const Case& c : {Case{PaletteType::hsvWithHue, SliderTrack::hue}, Case{PaletteType::hsl, SliderTrack::hue},
                        Case{PaletteType::hueWheel, SliderTrack::value},
                        Case{PaletteType::hsvWithSaturation, SliderTrack::saturation},
                        Case{PaletteType::hslWithLightness, SliderTrack::lightness},
                        Case{PaletteType::hslWithSaturation, SliderTrack::hslSaturation},
                        Case{PaletteType::rgbWithGreen, SliderTrack::green}}) {
    EXPECT_EQ(sliderFor(c.type), c.track);
  }
}

TEST(LayoutRules, RowsSwipeTowardsTheStartOnlyAndAreDismissedPastFortyPercent) {
  struct Case {
    const char* name;
    double dx;
    bool rtl;
    double offset;
    bool dismissed;
  };
  // The row is 200 wide, so the limit is 0.4 × 200 = 80 and has to be exceeded. Right-to-left text
  // mirrors the sign of the allowed direction, and a drag the other way stays at 0.
  const std::vector<Case> cases = {
      {"left in left-to-right text", -120, false, -120, true},
      {"exactly 40 % springs back", -80, false, -80, false},
      {"just past 40 %", -81, false, -81, true},
      {"towards the end side: nothing moves", 150, false, 0, false},
      {"never past the width", -500, false, -200, true},
      {"right in right-to-left text", 120, true, 120, true},
      {"left in right-to-left text: nothing moves", -120, true, 0, false},
  };
  for (const Case& c : cases) {
    const double offset = endToStartOffset(c.dx, 200, c.rtl);
    EXPECT_EQ(offset, c.offset) << c.name;
    EXPECT_EQ(swipeDismisses(offset, 200), c.dismissed) << c.name;
  }
  // With no width the limit would be 0 and the slightest offset would pass it, so this case needs
  // its own answer.
  EXPECT_FALSE(swipeDismisses(-10, 0)) << "a row that has no width yet";
}

}  // namespace
}  // namespace ulo
