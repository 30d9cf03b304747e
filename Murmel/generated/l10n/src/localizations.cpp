/*
 * Keeps a registry of the catalogues selected so far and turns message keys into text for the
 * default locale. initializeMessages resolves a name against the catalogue source and registers
 * what it finds; lookup resolves the default locale against the registered names alone and falls
 * back to the caller's English. Registering does not select a language, so setDefaultLocale has to
 * be called as well. message() goes through one process-wide instance.
 */
#include "murmel/l10n/localizations.h"

#include <unicode/locid.h>

#include <algorithm>

#include "murmel/l10n/locale.h"

namespace murmel::l10n {

bool Localizations::isCatalogueName(std::string_view name) const {
  const auto names = catalogues_.names();
  return std::find(names.begin(), names.end(), name) != names.end();
}

const MessageLookup* Localizations::findGeneratedMessagesFor(std::string_view name) const {
  const auto resolved = resolveLocaleName(name, [this](std::string_view n) { return isCatalogueName(n); });
  return resolved ? catalogues_.find(*resolved) : nullptr;
}

bool Localizations::initializeMessages(std::string_view localeName) {
  const auto resolved =
      resolveLocaleName(localeName, [this](std::string_view n) { return isCatalogueName(n); });
  if (!resolved) return false;
  if (!registry_) registry_.emplace();
  // The key is the resolved name, so after de_AT has registered "de", loading de_DE ends here.
  if (registry_->contains(*resolved)) return true;
  const std::string canonical = canonicalizedLocale(*resolved);
  if (const MessageLookup* catalogue = findGeneratedMessagesFor(canonical)) {
    (*registry_)[*resolved] = catalogue;
    (*registry_)[canonical] = catalogue;
    // A name looked up before may resolve differently now.
    lastName_.reset();
  }
  return true;
}

void Localizations::setDefaultLocale(std::string name) {
  defaultLocale_ = std::move(name);
}

std::string Localizations::defaultLocale() const {
  // Until a default is set, lookups ask for en_US, which finds a registered "en" if there is one.
  return defaultLocale_.value_or("en_US");
}

std::string Localizations::lookup(std::string english, std::string_view key,
                                  std::optional<std::string_view> argument) {
  const std::string current = defaultLocale();
  // A miss is cached too, as a null lastFound_ under this name. That is why initializeMessages
  // resets lastName_ after registering.
  if (lastName_ != current) {
    lastFound_ = nullptr;
    if (registry_) {
      const auto resolved = resolveLocaleName(
          current, [this](std::string_view n) { return registry_->find(n) != registry_->end(); });
      if (resolved) lastFound_ = registry_->find(*resolved)->second;
    }
    lastName_ = current;
  }
  // Both a locale without a catalogue and a key missing from its catalogue end in the English
  // text.
  if (!lastFound_) return english;
  auto text = lastFound_->evaluate(key, argument);
  return text ? std::move(*text) : english;
}

std::vector<std::string> Localizations::registeredNames() const {
  std::vector<std::string> names;
  if (registry_) {
    for (const auto& [name, catalogue] : *registry_) names.push_back(name);
  }
  return names;
}

Localizations& globalLocalizations() {
  static Localizations instance(generatedCatalogues());
  return instance;
}

std::string message(std::string english, std::string_view key, std::optional<std::string_view> argument) {
  return globalLocalizations().lookup(std::move(english), key, argument);
}

std::string join(std::string_view before, std::string_view argument, std::string_view after) {
  std::string text;
  text.reserve(before.size() + argument.size() + after.size());
  text.append(before).append(argument).append(after);
  return text;
}

void setFormattingLocale(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale::createFromName(name.c_str()), status);
}

}  // namespace murmel::l10n
