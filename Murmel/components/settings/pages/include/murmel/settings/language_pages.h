#pragma once
// The two language pages. "translate": the language tweets are translated into (a searchable dialog of
// the 104 languages the engines offer, "System (...)" first: follow the interface language) and the
// engine, Google or DeepL. "App language": the interface language (a searchable dialog of the 19
// languages, the system's first); the whole window switches at once. Every choice is stored at once.

#include <memory>
#include <string>
#include <vector>

#include "murmel/l10n/locale.h"
#include "murmel/settings/choice_dialog.h"
#include "murmel/settings/locale_preferences.h"
#include "murmel/settings/settings_frame.h"
#include "murmel/state/subscription.h"
#include "ulo/widgets/controls.h"

namespace murmel {

// The interface language in use: the supported locale the root view resolved for the choice.
[[nodiscard]] l10n::Locale currentInterfaceLocale(state::ProviderContainer& container);

// The translation dialog's rows for the interface `locale`: "" labelled "System (<language>)" first,
// then every table language, kept when they match `search`.
[[nodiscard]] std::vector<Choice> translateLanguageChoices(const std::string& search, const l10n::Locale& locale);

// A language's row key: its country code, "null" without one.
[[nodiscard]] std::string localeRowKey(const LocaleLanguage& language);
// The interface dialog's rows for the interface `locale`: the entry of the locale's country (the system
// entry when there is none) first and never filtered, then the matching languages; a language whose key
// is already listed renames that row instead.
[[nodiscard]] std::vector<Choice> localeChoices(const std::string& search, const l10n::Locale& locale,
                                                const l10n::Locale& system = l10n::systemLocale());

class TranslateSettingsPage : public SettingsPageFrame {
 public:
  explicit TranslateSettingsPage(state::ProviderContainer& container);

  [[nodiscard]] ulo::UloListTile& languageRow() { return *language_; }
  [[nodiscard]] std::shared_ptr<ulo::UloOpenDialog> openLanguageDialog();
  // The engine rows: "google", "deepl".
  [[nodiscard]] ulo::UloRadioTile& engineRow(const std::string& type);

 private:
  void show();

  ulo::UloListTile* language_ = nullptr;
  Gtk::Box engines_{Gtk::ORIENTATION_VERTICAL};
  std::vector<state::Subscription> subscriptions_;
};

class LocaleSettingsPage : public SettingsPageFrame {
 public:
  explicit LocaleSettingsPage(state::ProviderContainer& container);

  [[nodiscard]] ulo::UloListTile& languageRow() { return *language_; }
  [[nodiscard]] std::shared_ptr<ulo::UloOpenDialog> openLanguageDialog();

 private:
  ulo::UloListTile* language_ = nullptr;
  state::Subscription subscription_;
};

}  // namespace murmel
