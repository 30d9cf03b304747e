#include "murmel/settings/translate_preferences.h"

#include "murmel/api/translate_service.h"
#include "murmel/preferences/preferences_provider.h"

namespace murmel {
namespace {

constexpr const char* kTranslateLanguageKey = "translateLanguage";

}  // namespace

std::string TranslatePreferences::activeTranslateLanguage(const l10n::Locale& locale) const {
  // The stored default "US" is no language the engines know and would ask for a translation into none:
  // it follows the interface language like no choice. Any other stored code is asked for as it stands.
  if (!translateLanguage.empty() && translateLanguage != kUnchosenTranslateLanguage) return translateLanguage;
  return api::translateLanguageFromLocale(locale.languageCode, locale.scriptCode.value_or(""),
                                          locale.countryCode.value_or(""))
      .value_or("en");
}

TranslatePreferencesNotifier::TranslatePreferencesNotifier(ulo::Preferences preferences)
    : StateNotifier(TranslatePreferences{preferences.getString(kTranslateLanguageKey, kUnchosenTranslateLanguage)}),
      preferences_(std::move(preferences)) {}

void TranslatePreferencesNotifier::setTranslateLanguage(std::string code) {
  setState(TranslatePreferences{code});
  (void)preferences_.setString(kTranslateLanguageKey, std::move(code));
}

const state::StateNotifierProvider<TranslatePreferencesNotifier> translatePreferencesProvider(
    [](state::Ref& ref) {
      return std::make_unique<TranslatePreferencesNotifier>(ref.watch(preferencesProvider(std::nullopt)));
    },
    {.name = "TranslatePreferencesProvider"});

}  // namespace murmel
