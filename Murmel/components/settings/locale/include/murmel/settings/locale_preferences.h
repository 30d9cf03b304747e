#pragma once
// The interface language: one of the 19 languages the program speaks, or the system's ("System"),
// stored as the chosen entry's country code under "localeLanguage" (plain key). The root view follows
// the selection, so a new choice re-localises every screen at once.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "murmel/l10n/locale.h"
#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "ulo/misc/preferences.h"

namespace murmel {

struct LocaleLanguage {
  l10n::Locale locale;
  std::string name;  // the language's own name; "System" for the system entry

  bool operator==(const LocaleLanguage&) const = default;
  // "LocaleLanguage(locale: zh_TW, name: 繁體中文 (台灣))"
  [[nodiscard]] std::string toString() const;
};

// The selectable languages in the order the language page lists them; no two share a country code.
extern const std::vector<LocaleLanguage> kSupportedLocale;

// The system entry: `system` (the platform's locale by default) named "System".
[[nodiscard]] LocaleLanguage systemLocaleLanguage(l10n::Locale system = l10n::systemLocale());

// The entry with this country code (compared exactly); the system entry for "" or an unknown code.
[[nodiscard]] LocaleLanguage localeFromCountryCode(std::string_view countryCode,
                                                   l10n::Locale system = l10n::systemLocale());
// The entry whose country code is the locale's (the language is not compared); else the system entry.
[[nodiscard]] LocaleLanguage localeFromLocale(const l10n::Locale& locale, l10n::Locale system = l10n::systemLocale());

struct LocalePreferences {
  LocaleLanguage selectLocale;

  // The selected entry (every entry has a name); the entry of `current` should one have none.
  [[nodiscard]] LocaleLanguage activeLocaleLanguage(const l10n::Locale& current) const;

  bool operator==(const LocalePreferences&) const = default;
  // "LocalePreferences(selectLocale: LocaleLanguage(...))"
  [[nodiscard]] std::string toString() const;
};

class LocalePreferencesNotifier : public state::StateNotifier<LocalePreferences> {
 public:
  explicit LocalePreferencesNotifier(ulo::Preferences preferences);

  // Selects the entry of `countryCode` (the system entry for "" or an unknown code), then stores the
  // code as given without waiting.
  void setLocaleLanguage(std::string countryCode);

 private:
  ulo::Preferences preferences_;
};

// "LocalePreferencesProvider": lives for the process.
extern const state::StateNotifierProvider<LocalePreferencesNotifier> localePreferencesProvider;

}  // namespace murmel
