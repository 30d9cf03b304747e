/*
 * Switches the interface to a locale and hands out the single S instance and the delegate of
 * supported locales. current() throws until load() has run once.
 */
#include "murmel/l10n/s.h"

#include <stdexcept>

#include "murmel/l10n/localizations.h"

namespace murmel {
namespace {

bool loaded = false;

}  // namespace

S& S::load(const l10n::Locale& locale) {
  const std::string name = l10n::localeName(locale);
  l10n::Localizations& localizations = l10n::globalLocalizations();
  // A locale without a catalogue is not an error: every text stays English.
  (void)localizations.initializeMessages(name);
  localizations.setDefaultLocale(name);
  l10n::setFormattingLocale(name);
  // Must come before the call to current() below, which would throw otherwise.
  loaded = true;
  return current();
}

S& S::current() {
  static S instance;
  if (!loaded) throw std::logic_error("S::current() before the first S::load()");
  return instance;
}

const l10n::AppLocalizationDelegate& S::delegate() {
  static const l10n::AppLocalizationDelegate instance(
      l10n::AppLocalizationDelegate::supportedLocalesOf(l10n::generatedCatalogues()));
  return instance;
}

}  // namespace murmel
