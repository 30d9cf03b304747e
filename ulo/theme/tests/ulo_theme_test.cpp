/*
 * Builds whole themes from a small fixed colour scheme and checks them at two levels. The UloTheme
 * tests compare single ThemeData fields with the scheme colours and spacing they derive from,
 * including the button's answer for each combination of states. The ThemeCss tests turn such a
 * theme into a style sheet and search its text, so they depend on the exact spelling of selectors,
 * colours and lengths.
 */
#include "ulo/theme/ulo_theme.h"

#include "ulo/theme/theme_css.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <typeindex>

namespace ulo {
namespace {

// Leaves surfaceVariant and onSurfaceVariant unset, so themes built from it take the fallback to
// the surface colours. Primary, secondary and error are the same in both brightnesses; only
// background, surface and the colours on them change.
ColorScheme scheme(Brightness brightness) {
  const bool light = brightness == Brightness::light;
  return ColorScheme{
      .brightness = brightness,
      .primary = Color(0xFF216EEE),
      .onPrimary = kWhite,
      .secondary = Color(0xFF4B8BFD),
      .onSecondary = kBlack,
      .error = Color(0xFFD21404),
      .onError = kWhite,
      .background = light ? kWhite : Color(0xFF2E3440),
      .onBackground = light ? kBlack : kWhite,
      .surface = light ? kWhite : Color(0xFF2E3440),
      .onSurface = light ? kBlack : kWhite,
  };
}

TEST(UloTheme, LightSchemesGetDarkTextAndDarkSchemesLightText) {
  const ThemeData light = UloTheme(scheme(Brightness::light), UloShapeTheme(12), {8, 16, 32}).data;
  const ThemeData dark = UloTheme(scheme(Brightness::dark), UloShapeTheme(12), {8, 16, 32}).data;
  // Light text styles differ in alpha, not in hue: 0xDD is 221 of 255, about 87 percent, and 0x8A
  // is 138 of 255, about 54 percent.
  EXPECT_EQ(light.textTheme.bodyMedium.color, kBlack.withAlpha(0xDD));
  EXPECT_EQ(light.textTheme.displayLarge.color, kBlack.withAlpha(0x8A));
  EXPECT_EQ(light.textTheme.titleSmall.color, kBlack);
  EXPECT_EQ(dark.textTheme.bodyMedium.color, kWhite);
  EXPECT_EQ(dark.textTheme.displayLarge.color, kWhite.withAlpha(0xB3));
  EXPECT_EQ(light.textTheme.titleMedium.fontSize, 16);
}

TEST(UloTheme, SchemesWithoutVariantsUseTheSurfaceColours) {
  const ColorScheme s = scheme(Brightness::dark);
  const ThemeData t = UloTheme(s, UloShapeTheme(12), {8, 16, 32}).data;
  EXPECT_EQ(t.cardTheme.color, s.surface);
  EXPECT_EQ(t.snackBarTheme.backgroundColor, s.surface);
  EXPECT_EQ(t.popupMenuTheme.color, s.surface);
  EXPECT_EQ(t.popupMenuTheme.textColor, s.onSurface);

  // With the variants set, the same fields must take them instead. The two values match no other
  // colour in the scheme, so a wrong source would show.
  ColorScheme withVariants = s;
  withVariants.surfaceVariant = Color(0xFF111111);
  withVariants.onSurfaceVariant = Color(0xFFEEEEEE);
  const ThemeData v = UloTheme(withVariants, UloShapeTheme(12), {8, 16, 32}).data;
  EXPECT_EQ(v.cardTheme.color, Color(0xFF111111));
  EXPECT_EQ(v.popupMenuTheme.textColor, Color(0xFFEEEEEE));
}

TEST(UloTheme, RecipeParts) {
  const ColorScheme s = scheme(Brightness::light);
  // Small 6 and base 12 differ, so swapped horizontal and vertical padding would fail the tooltip
  // and text button checks below.
  const ThemeData t = UloTheme(s, UloShapeTheme(12), {6, 12, 24}).data;
  EXPECT_EQ(t.splashColor, s.secondary.withOpacity(0.1));
  EXPECT_EQ(t.iconTheme.size, 20);
  EXPECT_EQ(t.iconTheme.color, s.onBackground);
  EXPECT_EQ(t.dividerColor, s.onBackground.withOpacity(0.2));
  EXPECT_EQ(t.cardTheme.shape, UloShapeTheme(12).shape());
  EXPECT_EQ(t.inputDecorationTheme.contentPadding, EdgeInsetsDirectional::all(12));
  EXPECT_EQ(t.inputDecorationTheme.side, (BorderSide{s.onBackground.withOpacity(0.4), 1}));
  EXPECT_EQ(t.toggleTheme.switchSelectedTrack, s.primary.withAlpha(128));
  EXPECT_EQ(t.tooltipTheme.padding, (EdgeInsetsDirectional{12, 6, 12, 6}));
  EXPECT_EQ(t.tooltipTheme.color, s.primary.withOpacity(0.8));
  EXPECT_FALSE(t.tooltipTheme.preferBelow);
  EXPECT_EQ(t.tooltipTheme.textStyle.color, s.onPrimary);
  EXPECT_EQ(t.scrollbarThumbRadius, 12);
  EXPECT_EQ(t.appBarTheme.backgroundColor, s.background);
  EXPECT_EQ(t.textButton.padding, (EdgeInsetsDirectional{12, 6, 12, 6}));
  EXPECT_EQ(t.outlinedButton.side, (BorderSide{s.primary.withOpacity(0.8), 1}));
}

// Position matters here as well as presence. The accessors at the end then read each extension
// back through the theme, as a widget holding just a ThemeData would.
TEST(UloTheme, CarriesTheFourExtensionsInOrder) {
  const ThemeData t = UloTheme(scheme(Brightness::light), UloShapeTheme(12), {6, 12, 24}).data;
  ASSERT_EQ(t.extensions.size(), 4u);
  EXPECT_EQ(t.extensions.typeAt(0), std::type_index(typeid(UloSpacingTheme)));
  EXPECT_EQ(t.extensions.typeAt(1), std::type_index(typeid(UloShapeTheme)));
  EXPECT_EQ(t.extensions.typeAt(2), std::type_index(typeid(UloAnimationTheme)));
  EXPECT_EQ(t.extensions.typeAt(3), std::type_index(typeid(UloIconDataTheme)));
  EXPECT_EQ(UloSpacingThemeExtension::spacing(t), (UloSpacingTheme{6, 12, 24}));
  EXPECT_EQ(UloShapeThemeExtension::shape(t).radius(), 12);
  EXPECT_EQ(UloAnimationThemeExtension::animation(t).short_, std::chrono::milliseconds(250));
  // A std::function converts to true when it holds a target, so this checks that a close builder
  // is set without calling it.
  EXPECT_TRUE(UloIconDataThemeExtension::iconData(t).close);
}

TEST(UloTheme, ElevatedButtonStates) {
  const ColorScheme s = scheme(Brightness::light);
  // Binding the reference to a member of the temporary theme keeps the whole temporary alive until
  // the test ends. That would no longer hold if the style came through a function returning a
  // reference.
  const ButtonStyle& b = UloTheme(s, UloShapeTheme(12), {8, 16, 32}).data.elevatedButton;
  struct Case {
    WidgetStates states;
    std::optional<Color> background;
    Color foreground;
    std::optional<Color> overlay;
  };
  const Color hover = s.onPrimary.withOpacity(0.08);
  const Color active = s.onPrimary.withOpacity(0.24);
  // Hover wins over pressed: with both set the overlay is the 0.08 one, not 0.24. Pressed or
  // focused alone gives the 0.24 overlay, and neither the resting nor the disabled case has one.
  // Only disabled changes the background and foreground.
  const std::vector<Case> cases{
      {{}, s.primary, s.onPrimary, std::nullopt},
      {{.disabled = true}, s.primary.withOpacity(0.12), s.onBackground.withOpacity(0.38), std::nullopt},
      {{.hovered = true}, s.primary, s.onPrimary, hover},
      {{.hovered = true, .pressed = true}, s.primary, s.onPrimary, hover},
      {{.pressed = true}, s.primary, s.onPrimary, active},
      {{.focused = true}, s.primary, s.onPrimary, active},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(b.resolveBackground(cases[i].states), cases[i].background) << "case " << i;
    EXPECT_EQ(b.resolveForeground(cases[i].states), cases[i].foreground) << "case " << i;
    EXPECT_EQ(b.resolveOverlay(cases[i].states), cases[i].overlay) << "case " << i;
  }
}

TEST(ThemeCss, TextStylesAndStrings) {
  EXPECT_EQ(cssString("Noto Sans"), "\"Noto Sans\"");
  // Quotes and backslashes are escaped and the newline becomes a space, so the braces stay inside
  // the string and cannot open or close a rule in the sheet.
  EXPECT_EQ(cssString("a\"b\\c\n} window {"), "\"a\\\"b\\\\c } window {\"");
  TextStyle style{.fontSize = 16,
                  .fontWeight = 300,
                  .letterSpacing = 1.3,
                  .color = Color(0xDD000000),
                  .fontFamily = "Noto Serif",
                  .fontFamilyFallback = {""}};
  // Alpha 0xDD is written as a fraction with three decimals: 221/255 = 0.867.
  EXPECT_EQ(cssTextStyle(style),
            "font-family: \"Noto Serif\"; font-size: 16px; font-weight: 300; letter-spacing: 1.3px; "
            "color: rgba(0,0,0,0.867);");
  EXPECT_EQ(cssTextStyle(TextStyle{.fontSize = 12, .fontFamily = ""}), "font-size: 12px;");
}

TEST(ThemeCss, SheetCarriesTheThemeColours) {
  const ThemeData t = UloTheme(scheme(Brightness::light), UloShapeTheme(12), {8, 16, 32}).data;
  const std::string css = themeCss(t);
  // CSS lists padding as top, right, bottom, left, so small 8 comes first and base 16 second. On
  // failure the whole sheet is printed.
  EXPECT_NE(css.find("button.elevated { padding: 8px 16px 8px 16px;"), std::string::npos) << css;
  EXPECT_NE(css.find("background-color: #216eee;"), std::string::npos);
  EXPECT_NE(css.find("label.title-small, .title-small label { font-size: 14px; font-weight: 500;"),
            std::string::npos);
  EXPECT_NE(css.find(".card { background-color: #ffffff; border-radius: 12px 12px 12px 12px;"),
            std::string::npos);
}

TEST(ThemeCss, ASeeThroughMessageBarLiesOverTheOpaqueBackground) {
  ThemeData t = UloTheme(scheme(Brightness::light), UloShapeTheme(12), {8, 16, 32}).data;
  // Alpha 230 of 255 makes the bar slightly see-through. The colour is changed after the theme is
  // built because the recipe would take it from the scheme.
  t.snackBarTheme.backgroundColor = Color::fromArgb(230, 0x10, 0x20, 0x30);
  const std::string css = themeCss(t);
  const auto bar = css.find(".snackbar {");
  ASSERT_NE(bar, std::string::npos) << css;
  // Cuts out the text from the selector to its closing brace, so that a match in another rule
  // cannot satisfy the checks below.
  const std::string rule = css.substr(bar, css.find('}', bar) - bar);
  // CSS paints a background image above the background colour. The opaque page colour therefore
  // goes underneath and the translucent bar colour lies over it as a gradient, which keeps
  // whatever is behind the bar from showing through.
  EXPECT_NE(rule.find("background-color: " + cssColor(t.colorScheme.background.withAlpha(255)) + ";"),
            std::string::npos)
      << rule;
  EXPECT_NE(rule.find("background-image: linear-gradient(" + cssColor(t.snackBarTheme.backgroundColor)),
            std::string::npos)
      << rule;
}

TEST(ThemeCss, TheChosenRadioStandsOutFromThePageMoreThanTheOnesNotChosen) {
  struct Case {
    const char* name;
    Brightness brightness;
    Color accent;
  };
  // A dark theme's muted accent (Dark Ocean's), a strong accent on white, and a pale one on white.
  for (const Case& c : {Case{"muted accent on dark", Brightness::dark, Color(0xFF5E81AC)},
                        Case{"strong accent on light", Brightness::light, Color(0xFF216EEE)},
                        Case{"pale accent on light", Brightness::light, Color(0xFFD3D3D3)}}) {
    SCOPED_TRACE(c.name);
    ColorScheme s = scheme(c.brightness);
    // The accent has to be replaced before the theme is built, since the recipe copies primary
    // into the toggle colours.
    s.primary = c.accent;
    const ThemeData t = UloTheme(s, UloShapeTheme(12), {8, 16, 32}).data;
    const std::string css = themeCss(t);
    const std::string key = "radio:checked { border-color: #";
    const auto at = css.find(key);
    ASSERT_NE(at, std::string::npos) << css;
    // Reads the six hex digits after the # and adds a full alpha byte, because the sheet writes
    // opaque colours without one.
    const Color chosen(0xFF000000u | static_cast<std::uint32_t>(std::stoul(css.substr(at + key.size(), 6), nullptr, 16)));
    const double page = relativeLuminance(s.background);
    const double unchosen = contrastRatio(relativeLuminance(blend(s.background, s.onBackground, 0.6)), page);
    // The bar to clear is the contrast of the unchosen ring, held between 3 and 4.5: a ring at 2
    // still demands 3, one at 3.8 demands 3.8, and one at 7 demands only 4.5.
    EXPECT_GE(contrastRatio(relativeLuminance(chosen), page), std::max(3.0, std::min(4.5, unchosen))) << cssColor(chosen);
    // Checked for the strong accent alone; the other two cases may have their colour adjusted to
    // reach the contrast.
    if (c.brightness == Brightness::light && c.accent == Color(0xFF216EEE)) {
      EXPECT_EQ(chosen, c.accent) << "an accent that stands out already stays as it is";
    }
  }
}

}  // namespace
}  // namespace ulo
