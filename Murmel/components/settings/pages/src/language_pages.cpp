/*
 * Holds two pages: one picks the language and engine for translating tweets, the other the
 * language of the interface. Both show the current language on a tile that opens the choice
 * dialog, whose rows are computed for each search from the locale resolved when it was opened. A
 * choice goes to a notifier, and the page's subscription then renews the tile's subtitle. The keys
 * differ: translation rows use language codes, with an empty key for the System row, while
 * interface rows use country codes.
 */
#include "murmel/settings/language_pages.h"

#include <glibmm/main.h>

#include <algorithm>
#include <tuple>

#include "murmel/api/translate_service.h"
#include "murmel/l10n/s.h"
#include "murmel/settings/translate_preferences.h"
#include "ulo/widgets/children.h"

namespace murmel {

// The stored choice goes through the delegate's resolve, so callers get the locale it settles on
// and not the raw stored one.
l10n::Locale currentInterfaceLocale(state::ProviderContainer& container) {
  return S::delegate().resolve(container.read(localePreferencesProvider).selectLocale.locale);
}

// The System row comes first with an empty key, so a search can find it by its label alone. It
// names the translation language that fits the locale, or "en" if there is none; a code without a
// name is shown as the code itself.
std::vector<Choice> translateLanguageChoices(const std::string& search, const l10n::Locale& locale) {
  const std::string system = api::translateLanguageFromLocale(locale.languageCode, locale.scriptCode.value_or(""),
                                                              locale.countryCode.value_or(""))
                                 .value_or("en");
  std::vector<Choice> rows;
  const std::string first = "System (" + api::translationLanguageName(system).value_or(system) + ")";
  if (choiceMatches(search, "", first)) rows.push_back({"", first});
  for (const auto& [code, name] : api::translationLanguages()) {
    if (choiceMatches(search, code, name)) rows.push_back({code, name});
  }
  return rows;
}

// A language without a country gets the text "null" as its key. Languages that share a country
// share a key too, which localeChoices has to allow for.
std::string localeRowKey(const LocaleLanguage& language) {
  const auto& country = language.locale.countryCode;
  return country ? *country : "null";
}

// The row for the current locale is put in without asking the search, so the list is not empty
// even when nothing matches. The supported languages that match follow in table order.
std::vector<Choice> localeChoices(const std::string& search, const l10n::Locale& locale, const l10n::Locale& system) {
  const LocaleLanguage first = localeFromLocale(locale, system);
  std::vector<Choice> rows{{localeRowKey(first), first.name}};
  for (const LocaleLanguage& language : kSupportedLocale) {
    const std::string key = localeRowKey(language);
    // The key is a country code, so the language code is tried separately: "ja" can find a
    // language whose key is "JP". The empty label in the second call cannot match a search that
    // has text.
    if (!choiceMatches(search, key, language.name) && !choiceMatches(search, language.locale.languageCode, "")) continue;
    auto same = std::find_if(rows.begin(), rows.end(), [&](const Choice& row) { return row.key == key; });
    if (same != rows.end()) {
      // Keys stay unique, as the dialog marks and reports rows by key. A language whose key is
      // already listed adds no second row: the row keeps its place and takes the later name.
      same->label = language.name;
    } else {
      rows.push_back({key, language.name});
    }
  }
  return rows;
}

namespace {

ulo::UloListTile* languageTile(const ulo::ThemeData& theme, const std::string& title, const std::string& subtitle,
                               std::function<void()> onTap) {
  ulo::UloListTileOptions options;
  options.titleText = title;
  options.subtitleText = subtitle;
  options.leading = settingsIcon(ulo::UloIcon::translate);
  options.rounded = true;
  options.onTap = std::move(onTap);
  return Gtk::make_managed<ulo::UloListTile>(theme, std::move(options));
}

}  // namespace

TranslateSettingsPage::TranslateSettingsPage(state::ProviderContainer& container)
    : SettingsPageFrame(container, "translate", "TranslateSettingsPage") {
  // The "-" stands just until show(), called below, puts the language's name there.
  language_ = languageTile(theme(), S::current().translateLanguage(), "-", [this] { (void)openLanguageDialog(); });
  language_->set_name("translateLanguage");
  append(*onCard(*language_));
  append(*Gtk::make_managed<ulo::ExpansionCard>(theme(), S::current().translateType(),
                                                std::vector<Gtk::Widget*>{&engines_}, false));
  show();
  show_all();
  // Generic, because the two providers hand over different state types; show() reads both states
  // itself.
  const auto update = [this](const auto&) { show(); };
  subscriptions_.push_back(container_.listen(translatePreferencesProvider, update));
  subscriptions_.push_back(container_.listen(api::translateServiceProvider, update));
}

std::shared_ptr<ulo::UloOpenDialog> TranslateSettingsPage::openLanguageDialog() {
  const std::string stored = container_.read(translatePreferencesProvider).translateLanguage;
  const l10n::Locale locale = currentInterfaceLocale(container_);
  state::ProviderContainer* c = &container_;
  ChoiceDialogOptions options;
  options.title = "change the language used to translate tweets";
  options.hint = api::translationLanguageName(stored).value_or("");
  options.rows = [locale](const std::string& search) { return translateLanguageChoices(search, locale); };
  // The stored default "US" follows the interface language: the System row is the choice in effect. Any
  // other code marks its own row, and none when the table does not hold it.
  options.selectedKey = stored == kUnchosenTranslateLanguage ? std::string() : stored;
  // Picking the row of the stored code writes nothing. Picking System while the default "US" is
  // stored does write: the empty key differs from "US", and from then on the empty key marks the
  // System row.
  options.onChosen = [c, stored](const std::string& key) {
    if (key != stored) c->read(translatePreferencesProvider.notifier()).setTranslateLanguage(key);
  };
  return showChoiceDialog(*language_, theme(), std::move(options));
}

// Finds a row by its widget name, which show() sets to the engine's value, "google" or "deepl".
// The rows are filled in on a later turn, so a call before that throws. The reference lasts until
// the next rebuild, which destroys the rows.
ulo::UloRadioTile& TranslateSettingsPage::engineRow(const std::string& type) {
  for (Gtk::Widget* child : engines_.get_children()) {
    if (child->get_name() == type) return dynamic_cast<ulo::UloRadioTile&>(*child);
  }
  throw std::out_of_range("no engine row " + type);
}

// The subtitle changes at once, the engine rows later: a click on a row sets the engine, which
// leads back here while that row's handler is still running.
void TranslateSettingsPage::show() {
  const std::string code =
      container_.read(translatePreferencesProvider).activeTranslateLanguage(currentInterfaceLocale(container_));
  if (language_->subtitleLabel() != nullptr) {
    language_->subtitleLabel()->set_text(api::translationLanguageName(code).value_or(""));
  }
  // The engine rows are rebuilt after the click that changed the engine has returned.
  later([this] {
    ulo::destroyChildren(engines_);
    // Read when the rebuild runs, not when it was asked for, so several requests in a row all end
    // with the engine in effect.
    const std::string type = container_.read(api::translateServiceProvider).translateType;
    state::ProviderContainer* c = &container_;
    for (const auto& [value, title, subtitle] :
         {std::tuple{std::string("google"), "Google " + S::current().translate(), S::current().transStable()},
          std::tuple{std::string("deepl"), "Deepl " + S::current().translate(), S::current().transDeeplDetail()}}) {
      auto* row = Gtk::make_managed<ulo::UloRadioTile>(theme(), type == value, title, subtitle, [c, value] {
        c->read(api::translateServiceProvider.notifier()).setTranslateType(value);
      });
      row->set_name(value);
      engines_.pack_start(*row, Gtk::PACK_SHRINK);
    }
    engines_.show_all();
  });
}

LocaleSettingsPage::LocaleSettingsPage(state::ProviderContainer& container)
    : SettingsPageFrame(container, S::current().appLanguage(), "LocaleSettingsPage") {
  language_ = languageTile(theme(), S::current().language(),
                           container_.read(localePreferencesProvider).activeLocaleLanguage(currentInterfaceLocale(container_)).name,
                           [this] { (void)openLanguageDialog(); });
  language_->set_name("localeLanguage");
  append(*onCard(*language_));
  show_all();
  subscription_ = container_.listen(
      localePreferencesProvider,
      [this](const LocalePreferences& now) {
        // The row may have no subtitle label, in which case there is nothing to renew.
        if (language_->subtitleLabel() != nullptr) {
          language_->subtitleLabel()->set_text(now.activeLocaleLanguage(currentInterfaceLocale(container_)).name);
        }
      },
      true);
}

std::shared_ptr<ulo::UloOpenDialog> LocaleSettingsPage::openLanguageDialog() {
  const LocaleLanguage chosen = container_.read(localePreferencesProvider).selectLocale;
  const l10n::Locale locale = currentInterfaceLocale(container_);
  state::ProviderContainer* c = &container_;
  ChoiceDialogOptions options;
  options.title = "App " + S::current().language();
  // The key is turned back into a language, so the hint shows the name of the stored choice and
  // not its code.
  options.hint = localeFromCountryCode(localeRowKey(chosen)).name;
  options.rows = [locale](const std::string& search) { return localeChoices(search, locale); };
  // The mark follows the stored choice, while the first row comes from the resolved locale, so
  // they need not be the same row.
  options.selectedKey = localeRowKey(chosen);
  options.onChosen = [c](const std::string& key) {
    // A new language builds every page again, this one and the dialog's row among them: after the
    // row's click has returned.
    Glib::signal_idle().connect_once([c, key] { c->read(localePreferencesProvider.notifier()).setLocaleLanguage(key); });
  };
  return showChoiceDialog(*language_, theme(), std::move(options));
}

}  // namespace murmel
