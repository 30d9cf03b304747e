#pragma once
// The themes the application runs with, resolved from the signed-in account's choice, its custom
// themes, the display settings and the desktop's accent colour:
//
//   lightThemeProvider / darkThemeProvider   the themes for light and for dark platform brightness
//   brindleThemeProvider                     the one in use now (the root view and every page read it)
//
// A theme id that names nothing (a dynamic theme while the desktop offers no accent colour, a custom
// theme that is gone) gives "Dark Ocean" as the light theme and "Fresh Sky" as the dark one.

#include <memory>
#include <optional>
#include <vector>

#include "murmel/settings/display_preferences.h"
#include "murmel/settings/theme_resolution.h"
#include "murmel/state/container.h"
#include "murmel/state/providers.h"
#include "murmel/theme/brindle_theme.h"
#include "plugins/dynamic_color.h"
#include "ulo/color/tonal_palette.h"

namespace murmel {

// A theme of `data` in the user's spacing, fonts and text size.
[[nodiscard]] BrindleTheme buildBrindleTheme(const BrindleThemeData& data, const DisplayPreferences& display);

// "CustomThemesProvider": the account's readable custom themes with their ids; decoded again only when
// the stored list changes.
extern const state::Provider<std::vector<CustomTheme>> customBrindleThemesProvider;

// The desktop's accent colour source (the dynamic-colour plug-in); tests put a fake here.
extern const state::Provider<std::shared_ptr<plugins::DynamicColor>> dynamicColorProvider;
// "CorePaletteProvider": the palette of the desktop's accent colour, asked for once; none when the
// desktop offers no accent colour or the request fails (logged as ignored).
extern const state::FutureProvider<std::optional<ulo::CorePalette>> corePaletteProvider;
// "MaterialYouLightProvider", "MaterialYouDarkProvider": the dynamic themes, none without a palette.
extern const state::Provider<std::optional<BrindleThemeData>> materialYouLightProvider;
extern const state::Provider<std::optional<BrindleThemeData>> materialYouDarkProvider;

// "LightThemeProvider", "DarkThemeProvider"
extern const state::StateProvider<BrindleTheme> lightThemeProvider;
extern const state::StateProvider<BrindleTheme> darkThemeProvider;
// "BrindleThemeProvider": the light theme under light platform brightness, else the dark one. The custom
// theme editor overrides it in its own scope with the theme being edited.
extern const state::Provider<BrindleTheme> brindleThemeProvider;

// The theme a widget uses, read when it is used. Made from the theme the widget was given: the program's
// theme (brindleThemeProvider's value in `container`) is looked up anew each time, since a change of
// theme replaces that value and a reference to it would be left dangling; any other theme (a preview's,
// a test's) belongs to the caller, who keeps it alive.
//
//   ThemeReader theme_{container, theme};
//   ulo::UloButton::text(theme_, ...);   // the theme of the moment
class ThemeReader {
 public:
  ThemeReader(state::ProviderContainer& container, const ulo::ThemeData& given)
      : container_(&container), own_(&given == &programTheme() ? nullptr : &given) {}

  [[nodiscard]] const ulo::ThemeData& get() const { return own_ != nullptr ? *own_ : programTheme(); }
  operator const ulo::ThemeData&() const { return get(); }  // NOLINT: stands where a theme is wanted

 private:
  [[nodiscard]] const ulo::ThemeData& programTheme() const { return container_->read(brindleThemeProvider).themeData(); }

  state::ProviderContainer* container_;
  const ulo::ThemeData* own_;  // null: the program's
};

// "PredefinedThemesProvider": the 18 predefined themes built in the user's display settings, for the
// theme page; disposed when nothing watches it.
extern const state::Provider<std::vector<BrindleTheme>> predefinedThemesProvider;

}  // namespace murmel
