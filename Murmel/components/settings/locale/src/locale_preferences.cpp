/*
 * Maps country codes to the selectable languages and publishes the chosen one. Start-up, a new
 * choice and the lookup by locale all end in localeFromCountryCode, which falls back to the system
 * entry, so a selection always has a name to show. A choice is published first and its code stored
 * afterwards.
 */
#include "murmel/settings/locale_preferences.h"

#include "murmel/preferences/preferences_provider.h"

namespace murmel {
namespace {

LocaleLanguage entry(const char* language, const char* country, const char* name) {
  return LocaleLanguage{l10n::Locale{language, std::nullopt, country}, name};
}

constexpr const char* kLocaleLanguageKey = "localeLanguage";

}  // namespace

// The country code is the key, because the language is not enough: three entries share `zh`. The
// lookup returns the first match, so a second entry with the same country could never be selected
// by code.
const std::vector<LocaleLanguage> kSupportedLocale{
    entry("ar", "SA", "العربية"),         entry("de", "DE", "Deutsch"),
    entry("en", "US", "English"),         entry("es", "ES", "Español"),
    entry("fr", "FR", "Français"),        entry("id", "ID", "Bahasa Indonesia"),
    entry("ja", "JP", "日本語"),          entry("ko", "KR", "한국어"),
    entry("ms", "MY", "Bahasa Melayu"),   entry("no", "NO", "Norsk"),
    entry("ru", "RU", "Русский"),         entry("th", "TH", "ไทย"),
    entry("tr", "TR", "Türkçe"),          entry("zh", "CN", "简体中文"),
    entry("zh", "HK", "繁體中文 (香港)"), entry("zh", "TW", "繁體中文 (台灣)"),
    entry("sv", "SE", "Svenska"),         entry("fi", "FI", "Suomi"),
    entry("ka", "GE", "ქართული"),
};

std::string LocaleLanguage::toString() const {
  return "LocaleLanguage(locale: " + l10n::localeName(locale) + ", name: " + name + ")";
}

LocaleLanguage systemLocaleLanguage(l10n::Locale system) {
  return LocaleLanguage{std::move(system), "System"};
}

LocaleLanguage localeFromCountryCode(std::string_view countryCode, l10n::Locale system) {
  if (!countryCode.empty()) {
    for (const LocaleLanguage& language : kSupportedLocale) {
      // Case matters: `TW` finds an entry, `tw` ends at the system entry.
      if (language.locale.countryCode == countryCode) return language;
    }
  }
  return systemLocaleLanguage(std::move(system));
}

LocaleLanguage localeFromLocale(const l10n::Locale& locale, l10n::Locale system) {
  // The country code is optional, so it has to be checked before it is dereferenced below. As only
  // the country is passed on, a locale en_DE gives Deutsch.
  if (!locale.countryCode || locale.countryCode->empty()) return systemLocaleLanguage(std::move(system));
  return localeFromCountryCode(*locale.countryCode, std::move(system));
}

LocaleLanguage LocalePreferences::activeLocaleLanguage(const l10n::Locale& current) const {
  return selectLocale.name.empty() ? localeFromLocale(current) : selectLocale;
}

std::string LocalePreferences::toString() const {
  return "LocalePreferences(selectLocale: " + selectLocale.toString() + ")";
}

// The base class is initialised first, so the stored code is read before `preferences` is moved
// into the member.
LocalePreferencesNotifier::LocalePreferencesNotifier(ulo::Preferences preferences)
    : StateNotifier(LocalePreferences{localeFromCountryCode(preferences.getString(kLocaleLanguageKey, ""))}),
      preferences_(std::move(preferences)) {}

void LocalePreferencesNotifier::setLocaleLanguage(std::string countryCode) {
  // Has to run before the code is moved into the store call. An unknown code such as `xx` selects
  // the system entry but is stored as `xx`, and the next start resolves it to the system entry
  // again.
  setState(LocalePreferences{localeFromCountryCode(countryCode)});
  (void)preferences_.setString(kLocaleLanguageKey, std::move(countryCode));
}

const state::StateNotifierProvider<LocalePreferencesNotifier> localePreferencesProvider(
    [](state::Ref& ref) {
      return std::make_unique<LocalePreferencesNotifier>(ref.watch(preferencesProvider(std::nullopt)));
    },
    {.name = "LocalePreferencesProvider"});

}  // namespace murmel
