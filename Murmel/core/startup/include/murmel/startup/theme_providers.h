#pragma once
// The themes and the language the root view uses. Until the settings bring the stored choices, the
// light theme is "Fresh Sky" and the dark theme "Dark Ocean", with the default display settings, and
// the language follows the system.

#include <optional>

#include "murmel/l10n/locale.h"
#include "murmel/state/providers.h"
#include "murmel/theme/brindle_theme.h"
#include "murmel/theme/default_themes.h"

namespace murmel {

// "LightThemeProvider", "DarkThemeProvider": the themes for light and for dark platform brightness.
extern const state::StateProvider<BrindleTheme> lightThemeProvider;
extern const state::StateProvider<BrindleTheme> darkThemeProvider;
// "BrindleThemeProvider": the theme in use: the light one under light platform brightness, else the dark.
extern const state::Provider<BrindleTheme> brindleThemeProvider;

struct LocalePreferences {
  std::optional<l10n::Locale> locale;  // none: the system's
  bool operator==(const LocalePreferences&) const = default;
  [[nodiscard]] std::string toString() const;
};

// "LocalePreferencesProvider"
extern const state::StateProvider<LocalePreferences> localePreferencesProvider;

}  // namespace murmel
