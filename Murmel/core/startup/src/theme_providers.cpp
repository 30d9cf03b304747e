/*
 * Defines the providers for the themes and the interface language. The light and dark themes are
 * separate states, and a derived provider picks one of them by the platform's brightness.
 */
#include "murmel/startup/theme_providers.h"

#include "murmel/services/platform_brightness.h"

namespace murmel {

const state::StateProvider<BrindleTheme> lightThemeProvider(
    [](state::Ref&) { return BrindleTheme(freshSkyThemeData(), false, 0, "", ""); }, {.name = "LightThemeProvider"});

const state::StateProvider<BrindleTheme> darkThemeProvider(
    [](state::Ref&) { return BrindleTheme(darkOceanThemeData(), false, 0, "", ""); }, {.name = "DarkThemeProvider"});

const state::Provider<BrindleTheme> brindleThemeProvider(
    [](state::Ref& ref) {
      // Both themes are watched before the choice, so the dependencies are the same whichever
      // brightness applies.
      const BrindleTheme& light = ref.watch(lightThemeProvider);
      const BrindleTheme& dark = ref.watch(darkThemeProvider);
      return ref.watch(platformBrightnessProvider) == ulo::Brightness::light ? light : dark;
    },
    {.name = "BrindleThemeProvider"});

std::string LocalePreferences::toString() const {
  return "LocalePreferences(locale: " + (locale ? l10n::localeName(*locale) : std::string("system")) + ")";
}

// The default value holds no locale, which stands for following the system's language.
const state::StateProvider<LocalePreferences> localePreferencesProvider(
    [](state::Ref&) { return LocalePreferences{}; }, {.name = "LocalePreferencesProvider"});

}  // namespace murmel
