#pragma once
// The catalogue registry and message lookup behind the text accessor: which catalogues are registered,
// the default locale name they are looked up with, and the lookup itself. One process-wide instance
// serves `S`; tests make their own over their own catalogues. Used on the UI thread only.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "murmel/l10n/catalogues.h"

namespace murmel::l10n {

class Localizations {
 public:
  explicit Localizations(const CatalogueSource& catalogues) : catalogues_(catalogues) {}
  Localizations(const Localizations&) = delete;
  Localizations& operator=(const Localizations&) = delete;

  // Registers the catalogue that the name resolves to, under that catalogue's name and its canonical
  // form. False (nothing registered) when no catalogue fits; a catalogue already registered stays.
  [[nodiscard]] bool initializeMessages(std::string_view localeName);

  void setDefaultLocale(std::string name);
  // "en_US" until a default is set.
  [[nodiscard]] std::string defaultLocale() const;

  // The text of `key` in the catalogue registered for the default locale; `english` when there is no
  // such catalogue or it lacks the key.
  [[nodiscard]] std::string lookup(std::string english, std::string_view key,
                                   std::optional<std::string_view> argument = std::nullopt);

  [[nodiscard]] std::vector<std::string> registeredNames() const;
  [[nodiscard]] const CatalogueSource& catalogues() const { return catalogues_; }

 private:
  [[nodiscard]] bool isCatalogueName(std::string_view name) const;
  [[nodiscard]] const MessageLookup* findGeneratedMessagesFor(std::string_view name) const;

  const CatalogueSource& catalogues_;
  std::optional<std::map<std::string, const MessageLookup*, std::less<>>> registry_;
  std::optional<std::string> defaultLocale_;
  // The last name looked up and what it found (possibly nothing); forgotten when the registry grows.
  std::optional<std::string> lastName_;
  const MessageLookup* lastFound_ = nullptr;
};

// The registry over the generated catalogues, used by `S`.
[[nodiscard]] Localizations& globalLocalizations();

// globalLocalizations().lookup(...).
[[nodiscard]] std::string message(std::string english, std::string_view key,
                                  std::optional<std::string_view> argument = std::nullopt);
[[nodiscard]] std::string join(std::string_view before, std::string_view argument, std::string_view after);

// Makes `name` the default locale of date and number formatting (ICU).
void setFormattingLocale(const std::string& name);

}  // namespace murmel::l10n
