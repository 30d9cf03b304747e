#include "murmel/startup/theme_providers.h"

#include "murmel/services/platform_brightness.h"

namespace murmel {

const BrindleThemeData& freshSkyThemeData() {
  static const BrindleThemeData data{.name = "Fresh Sky",
                                     .backgroundColors = {0xFFFFFFFF},
                                     .primaryColor = 0xFF216EEE,
                                     .secondaryColor = 0xFF4B8BFD,
                                     .cardColor = 0x14618DE3,
                                     .statusBarColor = 0x00FFFFFF,
                                     .navBarColor = 0x00FFFFFF};
  return data;
}

const BrindleThemeData& darkOceanThemeData() {
  static const BrindleThemeData data{.name = "Dark Ocean",
                                     .backgroundColors = {0xFF2E3440},
                                     .primaryColor = 0xFF5E81AC,
                                     .secondaryColor = 0xFF88C0D0,
                                     .cardColor = 0x385E81AC,
                                     .statusBarColor = 0x002E3440,
                                     .navBarColor = 0x002E3440};
  return data;
}

const state::StateProvider<BrindleTheme> lightThemeProvider(
    [](state::Ref&) { return BrindleTheme(freshSkyThemeData(), false, 0, "", ""); }, {.name = "LightThemeProvider"});

const state::StateProvider<BrindleTheme> darkThemeProvider(
    [](state::Ref&) { return BrindleTheme(darkOceanThemeData(), false, 0, "", ""); }, {.name = "DarkThemeProvider"});

const state::Provider<BrindleTheme> brindleThemeProvider(
    [](state::Ref& ref) {
      const BrindleTheme& light = ref.watch(lightThemeProvider);
      const BrindleTheme& dark = ref.watch(darkThemeProvider);
      return ref.watch(platformBrightnessProvider) == ulo::Brightness::light ? light : dark;
    },
    {.name = "BrindleThemeProvider"});

std::string LocalePreferences::toString() const {
  return "LocalePreferences(locale: " + (locale ? l10n::localeName(*locale) : std::string("system")) + ")";
}

const state::StateProvider<LocalePreferences> localePreferencesProvider(
    [](state::Ref&) { return LocalePreferences{}; }, {.name = "LocalePreferencesProvider"});

}  // namespace murmel
