#pragma once
// The language tweets are translated into, for the whole application, under "translateLanguage"
// (plain key): a code of the translation language table, or "" to follow the interface language.

#include <string>

#include "murmel/l10n/locale.h"
#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "ulo/misc/preferences.h"

namespace murmel {

// The stored default: no code of the table, it stands for no choice.
inline constexpr const char* kUnchosenTranslateLanguage = "US";

struct TranslatePreferences {
  std::string translateLanguage = kUnchosenTranslateLanguage;

  // The target for an interface locale: the stored code as it stands, unless it is "" or the default
  // "US"; then the table's code for the locale; else English.
  [[nodiscard]] std::string activeTranslateLanguage(const l10n::Locale& locale) const;

  bool operator==(const TranslatePreferences&) const = default;
  // "TranslatePreferences(translateLanguage: de)"
  [[nodiscard]] std::string toString() const { return "TranslatePreferences(translateLanguage: " + translateLanguage + ")"; }
};

class TranslatePreferencesNotifier : public state::StateNotifier<TranslatePreferences> {
 public:
  explicit TranslatePreferencesNotifier(ulo::Preferences preferences);

  // Publishes the code, then stores it without waiting.
  void setTranslateLanguage(std::string code);

 private:
  ulo::Preferences preferences_;
};

// "TranslatePreferencesProvider": lives for the process.
extern const state::StateNotifierProvider<TranslatePreferencesNotifier> translatePreferencesProvider;

}  // namespace murmel
