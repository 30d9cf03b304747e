/*
 * Checks which language tweets are translated into, from the stored code and the interface locale
 * together. The first test runs a table of stored JSON and locale pairs through the provider; the
 * second sets a code through the notifier and looks for it in both the record and the store.
 */
#include "murmel/settings/translate_preferences.h"

#include <gtest/gtest.h>

#include "../../tests/settings_fixture.h"

namespace murmel {
namespace {

using test::SettingsFixture;

// A number such as 4 has the wrong type and reads as "US", so it follows the locale like no
// choice. The comparison is exact: "us" and "GB" count as chosen codes and are returned unchanged.
// Locales without a table entry, such as "tlh" or "C", end at "en".
TEST(TranslatePreferences, TheTargetIsTheChosenCodeOrTheInterfaceLanguages) {
  struct Case {
    const char* stored;
    const char* locale;
    const char* target;
  };
  // The stored default "US" is no language the engines know: it follows the interface language. Any
  // other stored code is asked for as it stands.
  for (const Case& c : std::vector<Case>{{"{}", "de_DE", "de"},
                                         {R"({"translateLanguage": "US"})", "ja_JP", "ja"},
                                         {R"({"translateLanguage": 4})", "de_DE", "de"},
                                         {R"({"translateLanguage": "xx"})", "ja_JP", "xx"},
                                         {R"({"translateLanguage": "us"})", "ja_JP", "us"},
                                         {R"({"translateLanguage": "GB"})", "de_DE", "GB"},
                                         {R"({"translateLanguage": "de"})", "ja_JP", "de"},
                                         {R"({"translateLanguage": ""})", "de_AT", "de"},
                                         {R"({"translateLanguage": ""})", "zh-Hant", "zh-tw"},
                                         {R"({"translateLanguage": ""})", "zh_HK", "zh-tw"},
                                         {R"({"translateLanguage": ""})", "zh", "zh-cn"},
                                         {R"({"translateLanguage": ""})", "tlh", "en"},
                                         {"{}", "C", "en"},
                                         {"{}", "POSIX", "en"},
                                         {"{}", "C.UTF-8", "en"}}) {
    // A new fixture for each row keeps one row's stored code from reaching the next.
    SettingsFixture f(c.stored);
    EXPECT_EQ(f.container->read(translatePreferencesProvider).activeTranslateLanguage(l10n::parseLocale(c.locale)),
              c.target)
        << c.stored << " " << c.locale;
  }
}

TEST(TranslatePreferences, TheSetterPublishesAndStores) {
  SettingsFixture f;
  f.container->read(translatePreferencesProvider.notifier()).setTranslateLanguage("de");
  // The locale is Japanese on purpose: "de" can only come from the published choice, not from the
  // fallback to the interface language.
  EXPECT_EQ(f.container->read(translatePreferencesProvider).activeTranslateLanguage(l10n::parseLocale("ja")), "de");
  EXPECT_EQ(f.store->getString("translateLanguage"), "de");
  EXPECT_EQ(TranslatePreferences{}.toString(), "TranslatePreferences(translateLanguage: US)");
  EXPECT_EQ(translatePreferencesProvider.name(), "TranslatePreferencesProvider");
}

}  // namespace
}  // namespace murmel
