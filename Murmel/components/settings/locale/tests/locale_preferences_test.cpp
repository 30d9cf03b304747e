/*
 * Checks how a stored country code becomes an interface language. Lookups by code or by locale go
 * by the country, so the table has to keep its countries distinct, and whatever finds no entry
 * gets one named System. The later cases run the same lookup through the provider over a fixture's
 * store, first from stored JSON, then after the notifier changes the code.
 */
#include "murmel/settings/locale_preferences.h"

#include <gtest/gtest.h>

#include "../../tests/settings_fixture.h"

namespace murmel {
namespace {

using test::SettingsFixture;

TEST(LocalePreferences, TheTableHasNineteenLanguagesWithDistinctCountries) {
  ASSERT_EQ(kSupportedLocale.size(), 19u);
  EXPECT_EQ(kSupportedLocale.front().toString(), "LocaleLanguage(locale: ar_SA, name: العربية)");
  EXPECT_EQ(kSupportedLocale.back().name, "ქართული");
  for (std::size_t i = 0; i < kSupportedLocale.size(); ++i) {
    EXPECT_FALSE(kSupportedLocale[i].locale.scriptCode);
    // A country shared by two entries would make a stored code ambiguous. Starting at i + 1
    // compares each pair once, 171 pairs for 19 entries.
    for (std::size_t j = i + 1; j < kSupportedLocale.size(); ++j)
      EXPECT_NE(kSupportedLocale[i].locale.countryCode, kSupportedLocale[j].locale.countryCode);
  }
}

TEST(LocalePreferences, CountryCodesAndLocalesFindTheirEntry) {
  const l10n::Locale system = l10n::parseLocale("pt_BR");
  struct Case {
    const char* code;
    const char* name;
    const char* locale;
  };
  for (const Case& c : std::vector<Case>{{"TW", "繁體中文 (台灣)", "zh_TW"},
                                         {"HK", "繁體中文 (香港)", "zh_HK"},
                                         {"US", "English", "en_US"},
                                         {"GB", "System", "pt_BR"},
                                         {"us", "System", "pt_BR"},
                                         {"", "System", "pt_BR"}}) {
    // The match is exact: "us" in lower case misses the US entry and takes the passed system
    // locale, pt_BR, as the empty code does.
    const LocaleLanguage language = localeFromCountryCode(c.code, system);
    EXPECT_EQ(language.name, c.name) << c.code;
    EXPECT_EQ(l10n::localeName(language.locale), c.locale) << c.code;
  }
  // Only the country decides: es_US gives English although its language part is es, and de, having
  // no country, falls back to System.
  for (const auto& [locale, name] : std::vector<std::pair<const char*, const char*>>{
           {"es_US", "English"}, {"en_GB", "System"}, {"de", "System"}, {"zh_CN", "简体中文"}}) {
    EXPECT_EQ(localeFromLocale(l10n::parseLocale(locale), system).name, name) << locale;
  }
}

TEST(LocalePreferences, TheStoredCountryCodeSelectsTheLanguage) {
  EXPECT_EQ(SettingsFixture(R"({"localeLanguage": "TW"})").container->read(localePreferencesProvider).selectLocale.name,
            "繁體中文 (台灣)");
  // No key, a country without an entry and a number in place of text end alike at the system
  // entry.
  for (const char* stored : {"{}", R"({"localeLanguage": "GB"})", R"({"localeLanguage": 49})"}) {
    SettingsFixture f(stored);
    const LocalePreferences& p = f.container->read(localePreferencesProvider);
    EXPECT_EQ(p.selectLocale, systemLocaleLanguage()) << stored;
    EXPECT_EQ(p.activeLocaleLanguage(l10n::parseLocale("de_DE")).name, "System");
  }
}

TEST(LocalePreferences, SelectingStoresTheCodeAsGiven) {
  SettingsFixture f(R"({"localeLanguage": "DE"})");
  auto& notifier = f.container->read(localePreferencesProvider.notifier());
  notifier.setLocaleLanguage("JP");
  EXPECT_EQ(f.container->read(localePreferencesProvider).selectLocale.name, "日本語");
  EXPECT_EQ(f.store->getString("localeLanguage"), "JP");
  // The empty code matches no country, so the selection returns to System while the key stays in
  // the store.
  notifier.setLocaleLanguage("");
  EXPECT_EQ(f.container->read(localePreferencesProvider).selectLocale.name, "System");
  EXPECT_EQ(f.store->getString("localeLanguage"), "");  // stored, not removed
  EXPECT_EQ(localePreferencesProvider.name(), "LocalePreferencesProvider");
}

}  // namespace
}  // namespace murmel
