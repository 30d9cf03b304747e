/*
 * Checks how a stored theme record becomes the colours, text styles, spacing and style sheets that
 * the interface draws with. Tests build a record with fixed accent and card colours, vary its
 * backgrounds and bar colours, and compare the derived values with exact numbers. Theme data is
 * checked next against those derived colours, then the CSS text made from the theme, and last the
 * split of that text into rules and the colours they name. A small fake font catalogue keeps most
 * text results independent of the fonts on the machine, while one test reads the real ones.
 */
#include "murmel/theme/brindle_theme.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "murmel/theme/brindle_theme_css.h"
#include "murmel/theme/default_themes.h"
#include "murmel/theme/font_catalogue.h"

namespace murmel {
namespace {

using ulo::Brightness;
using ulo::Color;

// A catalogue with two families; "Broken Font" makes the lookup fail.
class FakeFonts final : public FontCatalogue {
 public:
  std::vector<std::string> families() const override { return {"Noto Sans", "Noto Serif"}; }
  // Matches the exact spelling only, so a name in another case is not found here. A miss gives
  // nullopt and a failing catalogue throws, which lets the tests tell the two apart.
  std::optional<std::string> find(std::string_view family) const override {
    if (family == "Broken Font") throw std::runtime_error("catalogue unreachable");
    for (const std::string& f : families()) {
      if (f == family) return f;
    }
    return std::nullopt;
  }
};

// The default status value has alpha 0, so both system bars are fully transparent unless a test
// passes another colour. One argument sets both bars, and the fixed primary, secondary and card
// colours are what the expected blends and contrasts below are worked out from.
BrindleThemeData record(std::vector<std::int64_t> backgrounds, std::int64_t status = 0x00FFFFFF) {
  return BrindleThemeData{.name = "Test",
                          .backgroundColors = std::move(backgrounds),
                          .primaryColor = 0xFF216EEE,
                          .secondaryColor = 0xFF4B8BFD,
                          .cardColor = 0x14618DE3,
                          .statusBarColor = status,
                          .navBarColor = status};
}

// The expected luminance is the mean of the luminances of the backgrounds, not the luminance of
// their average colour. Black and white give (0 + 1) / 2 = 0.5, though the grey 0xFF7F7F7F alone
// has only about 0.21.
TEST(BrindleThemeColors, BackgroundAverageLuminanceAndBrightness) {
  struct Case {
    std::vector<std::int64_t> backgrounds;
    Color average;
    double luminance;
    Brightness brightness;
    Color onBackground;
  };
  // Blending halves each channel sum and drops the fraction: 0 and 255 give 127.5, stored as 0x7F,
  // and blending that with black gives 63.5, stored as 0x3F. A luminance of exactly 0.5 already
  // counts as light. At a third, black text has a contrast of (0.333 + 0.05) / 0.05, about 7.7,
  // against about 2.7 for white.
  const std::vector<Case> cases{
      {{0xFFFFFFFF}, Color(0xFFFFFFFF), 1.0, Brightness::light, ulo::kBlack},
      {{0xFF2E3440},
       Color(0xFF2E3440),
       ulo::relativeLuminance(Color(0xFF2E3440)),
       Brightness::dark,
       ulo::kWhite},
      {{0xFF000000, 0xFFFFFFFF}, Color(0xFF7F7F7F), 0.5, Brightness::light, ulo::kBlack},
      // Three colours fold left: blend(blend(a, b), c).
      // Dark by the brightness rule, yet black still contrasts more than white at a third.
      {{0xFF000000, 0xFFFFFFFF, 0xFF000000}, Color(0xFF3F3F3F), 1.0 / 3.0, Brightness::dark, ulo::kBlack},
      // Only the low 32 bits of a stored integer count.
      {{0x1FFFFFFFF}, Color(0xFFFFFFFF), 1.0, Brightness::light, ulo::kBlack},
  };
  for (const Case& c : cases) {
    const BrindleThemeColors colors(record(c.backgrounds));
    EXPECT_EQ(colors.averageBackgroundColor, c.average) << std::hex << c.backgrounds.front();
    // The luminance is a floating-point mean, so it is compared with a tiny tolerance; the colours
    // are integers and must match exactly.
    EXPECT_NEAR(colors.backgroundLuminance, c.luminance, 1e-12);
    EXPECT_EQ(colors.brightness, c.brightness);
    EXPECT_EQ(colors.onBackground, c.onBackground);
  }
}

// Each channel moves from the card colour toward the background by the blend factor, and the
// fraction is dropped. For red at 0.9 over white, 0x61 is 97 and 97 + 158 * 0.9 = 239.2, giving
// 0xEF. The card's own alpha of 0x14 takes no part in these results, which carry 230 or 255
// instead.
TEST(BrindleThemeColors, CardBlendsTowardTheBackground) {
  const BrindleThemeColors colors(record({0xFFFFFFFF}));
  EXPECT_EQ(colors.cardColor, Color(0x14618DE3));
  EXPECT_EQ(colors.alternateCardColor, Color(0xE6EFF3FC));  // blend 0.9, alpha 230
  EXPECT_EQ(colors.solidCardColor1, Color(0xFFE7EDFA));     // blend 0.85, opaque
  EXPECT_EQ(colors.solidCardColor2, Color(0xFFDBE5F8));     // blend 0.775, opaque
}

// The same accent role gets a different shade on a light page than on a dark one, while the
// on-colours are black or white according to the accent beneath them.
TEST(BrindleThemeColors, BestContrastColoursOnLightAndDarkBackgrounds) {
  const BrindleThemeColors light(record({0xFFFFFFFF}));
  EXPECT_EQ(light.error, Color(0xFFD21404));
  EXPECT_EQ(light.favorite, Color(0xFFF50057));
  EXPECT_EQ(light.retweet, Color(0xFF388E3C));
  EXPECT_EQ(light.translate, Color(0xFF304FFE));
  // A close call: the primary colour has a luminance of about 0.176, so white reaches a contrast
  // of about 4.64 and black about 4.53. A small change to the primary colour in the record can
  // flip this expectation.
  EXPECT_EQ(light.onPrimary, ulo::kWhite);
  // The secondary colour is brighter, at a luminance of about 0.27, so black wins here with about
  // 6.4 against 3.3.
  EXPECT_EQ(light.onSecondary, ulo::kBlack);
  EXPECT_EQ(light.onError, ulo::kWhite);

  const BrindleThemeColors dark(record({0xFF2E3440}));
  EXPECT_EQ(dark.error, Color(0xFFFF5722));
  EXPECT_EQ(dark.favorite, Color(0xFFFF4081));
  EXPECT_EQ(dark.retweet, Color(0xFF8BC34A));
  EXPECT_EQ(dark.translate, Color(0xFF40C4FF));
  EXPECT_EQ(dark.onError, ulo::kBlack);
}

// Icons need the opposite brightness of what is seen behind them. That is the bar's own colour
// when it is opaque, and the page behind it when the bar is transparent.
TEST(BrindleThemeColors, SystemBarsShowTheBackgroundThroughTheirTransparency) {
  // Transparent bars over a dark first background: light icons.
  const BrindleThemeColors dark(record({0xFF2E3440, 0xFFFFFFFF}, 0x002E3440));
  // The bar colour is passed on with its alpha of 0 intact; the background behind it affects only
  // the brightness values.
  EXPECT_EQ(dark.systemUiOverlayStyle.statusBarColor, Color(0x002E3440));
  EXPECT_EQ(dark.systemUiOverlayStyle.statusBarBrightness, Brightness::dark);
  EXPECT_EQ(dark.systemUiOverlayStyle.statusBarIconBrightness, Brightness::light);
  // The navigation bar sits over the last background colour, white here.
  EXPECT_EQ(dark.systemUiOverlayStyle.systemNavigationBarIconBrightness, Brightness::dark);
  EXPECT_EQ(dark.systemUiOverlayStyle.systemNavigationBarDividerColor, Color(0x002E3440));

  // An opaque black status bar over a white page still gets light icons.
  const BrindleThemeColors opaque(record({0xFFFFFFFF}, 0xFF000000));
  EXPECT_EQ(opaque.systemUiOverlayStyle.statusBarIconBrightness, Brightness::light);
  // With the default transparent bars the white page shows through, so the icons turn dark, unlike
  // under the opaque black bar above.
  const BrindleThemeColors white(record({0xFFFFFFFF}));
  EXPECT_EQ(white.systemUiOverlayStyle.statusBarIconBrightness, Brightness::dark);
}

// A record without a background colour builds a theme drawn on its card colour, opaque.
TEST(BrindleThemeColors, ARecordWithoutBackgroundIsDrawnOnItsOpaqueCardColour) {
  // The card colour 0x14618DE3 becomes the single background 0xFF618DE3. Without this substitute
  // there would be no colour to average or to take as first and last.
  const BrindleThemeColors colors(record({}));
  // This has to stop the test on failure, because the next lines read element 0.
  ASSERT_EQ(colors.backgroundColors.size(), 1u);
  EXPECT_EQ(colors.backgroundColors[0], colors.cardColor.withAlpha(255));
  EXPECT_EQ(colors.averageBackgroundColor, colors.backgroundColors[0]);
  EXPECT_NO_THROW(BrindleTheme(record({}), true, 0, "", ""));
}

// The compact setting selects one of two complete sets of distances, 6, 12, 24 or 8, 16, 32. The
// middle value is the one that input fields and the theme's padding use.
TEST(BrindleTheme, SpacingFollowsTheCompactSetting) {
  const FakeFonts fonts;
  const BrindleTheme compact(record({0xFFFFFFFF}), true, 0, "", "", fonts);
  const BrindleTheme roomy(record({0xFFFFFFFF}), false, 0, "", "", fonts);
  EXPECT_EQ(ulo::UloSpacingThemeExtension::spacing(compact.themeData()), (ulo::UloSpacingTheme{6, 12, 24}));
  EXPECT_EQ(ulo::UloSpacingThemeExtension::spacing(roomy.themeData()), (ulo::UloSpacingTheme{8, 16, 32}));
  EXPECT_EQ(compact.themeData().inputDecorationTheme.contentPadding, ulo::EdgeInsetsDirectional::all(12));
  EXPECT_EQ(roomy.padding(), 16);
}

// The delta is added to each style's own base size rather than scaling it. Body medium is 16 by
// default, so +2 gives 18 and -4 gives 12; icons start at 20 and become 22 and 16.
TEST(BrindleTheme, FontSizeDeltaReachesEveryStyleAndTheIcons) {
  const FakeFonts fonts;
  const BrindleTheme theme(record({0xFFFFFFFF}), true, 2, "", "", fonts);
  const ulo::TextTheme& text = theme.themeData().textTheme;
  EXPECT_EQ(text.bodyMedium.fontSize, 18);
  EXPECT_EQ(text.bodyLarge.fontSize, 16);
  EXPECT_EQ(text.displayLarge.fontSize, 66);
  EXPECT_EQ(text.labelSmall.fontSize, 12);
  EXPECT_EQ(theme.themeData().iconTheme.size, 22);

  const BrindleTheme smaller(record({0xFFFFFFFF}), true, -4, "", "", fonts);
  EXPECT_EQ(smaller.themeData().textTheme.bodyMedium.fontSize, 12);
  EXPECT_EQ(smaller.themeData().iconTheme.size, 16);
}

// Text colours are black or white with an alpha per style, so display text is fainter than body
// text. Fields left as nullopt are not set by the theme, which differs from being set to zero.
TEST(BrindleTextTheme, StylesOverTheStandardColours) {
  const FakeFonts fonts;
  const BrindleTextTheme light(Brightness::light, 0, "", "", fonts);
  const ulo::TextTheme& t = light.textTheme;
  EXPECT_EQ(t.displayLarge, (ulo::TextStyle{.fontSize = 64,
                                            .fontWeight = 300,
                                            .letterSpacing = 1.6,
                                            .color = ulo::kBlack.withAlpha(0x8A),
                                            .fontFamily = "",
                                            .fontFamilyFallback = {""}}));
  EXPECT_EQ(t.titleSmall.height, 1.1);
  EXPECT_EQ(t.titleSmall.letterSpacing, std::nullopt);
  EXPECT_EQ(t.bodyMedium.fontWeight, std::nullopt);
  EXPECT_EQ(t.bodyMedium.color, ulo::kBlack.withAlpha(0xDD));
  EXPECT_EQ(t.labelSmall.letterSpacing, 1.5);
  // Walks the slots through pointers to members, so a style added to the slot table is checked
  // here without changing the test.
  for (const auto& slot : ulo::TextTheme::kSlots)
    EXPECT_EQ((t.*slot.member).fontFamilyFallback, std::vector<std::string>{""});

  const BrindleTextTheme dark(Brightness::dark, 0, "", "", fonts);
  EXPECT_EQ(dark.textTheme.bodyMedium.color, ulo::kWhite);
  EXPECT_EQ(dark.textTheme.displayMedium.color, ulo::kWhite.withAlpha(0xB3));
}

// The display and body families are looked up separately, so an unknown display font does not
// spoil a valid body font. An exception from the catalogue ends the same way as an unknown name
// and does not escape the constructor. Headlines and labels take the display family, body styles
// the body family.
TEST(BrindleTextTheme, FontsResolveAgainstTheCatalogueAndFallBackToTheDefault) {
  const FakeFonts fonts;
  struct Case {
    std::string display, body;
    std::string displayFamily, bodyFamily;
  };
  const std::vector<Case> cases{
      {"", "", "", ""},
      {"Noto Serif", "Noto Sans", "Noto Serif", "Noto Sans"},
      {"No Such Family", "Noto Sans", "", "Noto Sans"},
      {"Broken Font", "", "", ""},
  };
  for (const Case& c : cases) {
    const BrindleTextTheme text(Brightness::light, 0, c.display, c.body, fonts);
    EXPECT_EQ(text.textTheme.headlineLarge.fontFamily, c.displayFamily) << c.display;
    EXPECT_EQ(text.textTheme.labelMedium.fontFamily, c.displayFamily) << c.display;
    EXPECT_EQ(text.textTheme.bodySmall.fontFamily, c.bodyFamily) << c.body;
  }
}

// A fallback of nullopt means keep the family the style already has, while a given fallback
// replaces it. The empty family name is applied as it is and not treated as unknown, although the
// catalogue does not list it.
TEST(ApplyFontFamily, WithoutFallbackAnUnknownFamilyLeavesTheStyleAlone) {
  const FakeFonts fonts;
  const ulo::TextStyle style{.fontSize = 12, .fontFamily = "Keep"};
  EXPECT_EQ(applyFontFamily(style, "Unknown", std::nullopt, fonts), style);
  EXPECT_EQ(applyFontFamily(style, "Broken Font", std::nullopt, fonts), style);
  EXPECT_EQ(applyFontFamily(style, "Unknown", "", fonts).fontFamily, "");
  EXPECT_EQ(applyFontFamily(style, "", std::nullopt, fonts).fontFamily, "");
  EXPECT_EQ(applyFontFamily(style, "Noto Sans", std::nullopt, fonts).fontFamily, "Noto Sans");
}

TEST(InstalledFonts, KnowsTheFontsOfThisMachineByAnyCase) {
  const std::vector<std::string> families = installedFonts().families();
  // Stops the test on a machine without fonts, since calling front() on an empty list is
  // undefined.
  ASSERT_FALSE(families.empty()) << "no fonts installed";
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  const std::string& first = families.front();
  EXPECT_EQ(installedFonts().find(first), first);
  std::string shouted = first;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // the bytes of non-ASCII font names can be where char is signed.
  for (char& ch : shouted) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // The lookup ignores case but returns the catalogue's spelling, not the one asked for.
  EXPECT_EQ(installedFonts().find(shouted), first);
  EXPECT_EQ(installedFonts().find("Surely No Font Is Called This"), std::nullopt);
}

// Compares the toolkit's theme data with the theme's own derived colours instead of repeating
// literals. Only the averaged background is fixed, as 0xFF7F7F7F, which shows that surfaces and
// the app bar take the average and not the first or last background.
TEST(BrindleTheme, ThemeDataTakesTheDerivedColours) {
  const FakeFonts fonts;
  const BrindleTheme theme(record({0xFF000000, 0xFFFFFFFF}), false, 0, "", "", fonts);
  const BrindleThemeColors& c = theme.colors();
  const ulo::ThemeData& t = theme.themeData();
  EXPECT_EQ(theme.toString(), "BrindleTheme: Test");
  EXPECT_EQ(t.colorScheme.brightness, c.brightness);
  EXPECT_EQ(t.colorScheme.background, Color(0xFF7F7F7F));
  EXPECT_EQ(t.colorScheme.surface, Color(0xFF7F7F7F));
  EXPECT_EQ(t.colorScheme.onSurface, c.onBackground);
  EXPECT_EQ(t.colorScheme.error, c.error);
  EXPECT_EQ(t.cardTheme.color, c.cardColor);
  EXPECT_EQ(t.cardTheme.shape.borderRadius, ulo::BorderRadius::circular(12));
  EXPECT_EQ(t.iconTheme.color, c.onBackground);
  EXPECT_EQ(t.snackBarTheme.backgroundColor, c.alternateCardColor);
  EXPECT_EQ(t.snackBarTheme.actionTextColor, c.primary);
  EXPECT_EQ(t.snackBarTheme.disabledActionTextColor, c.primary.withAlpha(128));
  EXPECT_EQ(t.snackBarTheme.contentTextStyle, t.textTheme.titleSmall);
  EXPECT_EQ(t.appBarTheme.backgroundColor, Color(0xFF7F7F7F));
  EXPECT_EQ(t.appBarTheme.elevation, 0);
  // Parts the application does not replace stay as the toolkit made them.
  EXPECT_EQ(t.elevatedButton.background, c.primary);
  EXPECT_EQ(t.dividerColor, c.onBackground.withOpacity(0.2));
}

// The plain background colour is the average of the two gradient ends with fractions dropped: 0x2F
// and 0x00 give 23 or 0x17, 0x4F and 0x64 give 89 or 0x59, 0x4F and 0x00 give 39 or 0x27. The
// checks match exact text, so spacing and property order in the generated sheet matter.
TEST(BrindleThemeCss, PageBackgroundAndActionColours) {
  const FakeFonts fonts;
  const std::string gradient =
      brindleThemeCss(BrindleTheme(record({0xFF2F4F4F, 0xFF006400}), true, 0, "", "", fonts));
  EXPECT_NE(gradient.find(".brindle-scaffold { background-color: #175927; "
                          "background-image: linear-gradient(to bottom, #2f4f4f, #006400); "
                          "transition: background-color 250ms linear, background-image 250ms linear; }"),
            std::string::npos)
      << gradient;
  // Named too, for the app bar that continues the gradient.
  EXPECT_NE(gradient.find("@define-color page_background_0 #2f4f4f;\n@define-color page_background_1 #006400;\n"),
            std::string::npos);
  // This theme's average is dark, so the favourite colour is the shade for dark pages.
  EXPECT_NE(gradient.find(".favorite, .favorite label, .favorite image { color: #ff4081; }"),
            std::string::npos);

  const std::string plain =
      brindleThemeCss(BrindleTheme(record({0xFFFFFFFF}), true, 0, "Noto Serif", "", fonts));
  // One colour is a gradient of it twice: a change to a theme of two colours blends colour by colour.
  EXPECT_NE(plain.find(".brindle-scaffold { background-color: #ffffff; "
                       "background-image: linear-gradient(to bottom, #ffffff, #ffffff); "
                       "transition: background-color 250ms linear, background-image 250ms linear; }"),
            std::string::npos)
      << plain;
  EXPECT_NE(plain.find("font-family: \"Noto Serif\"; font-size: 64px;"), std::string::npos);

  // A bookmarked tweet's bookmark is the red accent on a light page and on a dark one alike.
  for (const std::string& sheet : {gradient, plain}) {
    EXPECT_NE(sheet.find(".bookmark-active, .bookmark-active label, .bookmark-active image { color: #ff5252; }"),
              std::string::npos);
  }
}

// Colour values inside rule blocks are replaced by numbered names and their definitions collected
// apart. Numbers follow the order of appearance and equal values are not merged, so a theme in
// which two colours happen to coincide still yields the same rules as one in which they differ.
TEST(NamedColourSheet, EveryColourOfTheRulesIsNamedInOrder) {
  struct Case {
    const char* name;
    const char* sheet;
    const char* rules;
    const char* colours;
  };
  // Together these rows fix the limits of the scan. Selectors, quoted strings with escaped quotes,
  // the keyword transparent, a longer word ending in rgb and a two-digit hex value all stay as
  // they are. A definition already in the sheet moves over whole, and its value gets no number of
  // its own.
  const Case cases[] = {
      {"hex and rgba values, one name each in the order they come",
       ".a { color: #216eee; background-image: linear-gradient(rgba(0,0,0,0.5), rgba(0,0,0,0.5)); }\n",
       ".a { color: @brindle_colour_0; background-image: linear-gradient(@brindle_colour_1, @brindle_colour_2); }\n",
       "@define-color brindle_colour_0 #216eee;\n@define-color brindle_colour_1 rgba(0,0,0,0.5);\n"
       "@define-color brindle_colour_2 rgba(0,0,0,0.5);\n"},
      {"colours inside shorthands", ".b { border: 1px solid #000000; box-shadow: inset 0 0 0 2px #fff; }\n",
       ".b { border: 1px solid @brindle_colour_0; box-shadow: inset 0 0 0 2px @brindle_colour_1; }\n",
       "@define-color brindle_colour_0 #000000;\n@define-color brindle_colour_1 #fff;\n"},
      // A family called "#abcdef" or "rgb(1)" is a name, and "{" in it opens no block.
      {"quoted strings are left alone",
       "label { font-family: \"#abcdef {rgb(1)\", \"a\\\"#123\"; color: transparent; }\n",
       "label { font-family: \"#abcdef {rgb(1)\", \"a\\\"#123\"; color: transparent; }\n", ""},
      {"a colour the sheet names itself goes with the colours",
       ".a { color: #111111; }\n@define-color tab_card rgba(1,2,3,0.5);\n.b { margin: 0; }\n",
       ".a { color: @brindle_colour_0; }\n.b { margin: 0; }\n",
       "@define-color brindle_colour_0 #111111;\n@define-color tab_card rgba(1,2,3,0.5);\n"},
      {"selectors and words that only look like colours",
       "#abc, .x-rgb(, .y { margin: 0; font-feature-settings: \"tnum\"; -x-argb(1): #12; }\n",
       "#abc, .x-rgb(, .y { margin: 0; font-feature-settings: \"tnum\"; -x-argb(1): #12; }\n", ""},
  };
  for (const Case& c : cases) {
    const NamedColourSheet named = nameColours(c.sheet);
    EXPECT_EQ(named.rules, c.rules) << c.name;
    EXPECT_EQ(named.colours, c.colours) << c.name;
  }
}

// A change between predefined themes reloads the colours only: their rules are the same, the page
// background's gradient included.
TEST(NamedColourSheet, PredefinedThemesShareTheirRules) {
  // Font, spacing and text size are held equal for all themes compared, so a difference in the
  // rules can only come from the theme's record.
  const FakeFonts fonts;
  const auto sheets = [&](const BrindleThemeData& data, double textSize) {
    return brindleThemeSheets(BrindleTheme(data, false, textSize, "Noto Serif", "", fonts));
  };
  const std::string first = sheets(predefinedThemeData()[0], 0).rules;
  const std::string firstScreens = sheets(predefinedThemeData()[0], 0).screenRules;
  bool gradient = false;
  for (const BrindleThemeData& data : predefinedThemeData()) {
    const BrindleThemeSheets named = sheets(data, 0);
    // If a theme added or left out a colour value, later numbers would shift and this comparison
    // would fail.
    EXPECT_EQ(named.rules, first) << data.name;
    // The screens' rules too: an open page takes the new colours by their names.
    EXPECT_EQ(named.screenRules, firstScreens) << data.name;
    EXPECT_EQ(named.screenRules.find("rgb"), std::string::npos) << data.name;
    EXPECT_EQ(named.screenRules.find(": #"), std::string::npos) << data.name;
    // Every name either sheet uses is defined once in the colours.
    for (const std::string* rules : {&named.rules, &named.screenRules}) {
      for (std::size_t at = rules->find("@brindle_colour_"); at != std::string::npos;
           at = rules->find("@brindle_colour_", at + 1)) {
        // The prefix "@brindle_colour_" is 16 characters long, so the search for the end of the
        // number starts at its first digit.
        const std::size_t end = rules->find_first_not_of("0123456789", at + 16);
        // Drops the leading @ of the use and ends with a space, so that the name with number 1
        // does not also match the definition of number 10.
        const std::string define = "@define-color " + rules->substr(at + 1, end - at - 1) + " ";
        const std::size_t once = named.colours.find(define);
        EXPECT_NE(once, std::string::npos) << data.name << ": " << define;
        // Searching again from just past the first hit shows that no second definition exists,
        // which would otherwise override the first.
        EXPECT_EQ(named.colours.find(define, once + 1), std::string::npos) << data.name << ": " << define;
      }
    }
    EXPECT_EQ(named.rules.find("rgb"), std::string::npos) << data.name;
    // The page background's rule travels with the colours instead, as the check on the colours
    // below confirms, because its gradient is made of the theme's own backgrounds.
    EXPECT_EQ(named.rules.find("brindle-scaffold"), std::string::npos) << data.name;
    EXPECT_NE(named.colours.find("@define-color brindle_colour_0 "), std::string::npos) << data.name;
    EXPECT_NE(named.colours.find(".brindle-scaffold { background-color: "), std::string::npos) << data.name;
    gradient = gradient || named.colours.find("linear-gradient(to bottom, ") != std::string::npos;
  }
  EXPECT_TRUE(gradient);
  // The text size is in the rules: a change of it reloads them.
  EXPECT_NE(sheets(predefinedThemeData()[0], 2).rules, first);
}

}  // namespace
}  // namespace murmel
