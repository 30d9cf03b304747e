#include "murmel/l10n/app_localization_delegate.h"

#include "murmel/l10n/s.h"

namespace murmel::l10n {

AppLocalizationDelegate::AppLocalizationDelegate(std::vector<Locale> supportedLocales)
    : supported_(std::move(supportedLocales)) {}

std::vector<Locale> AppLocalizationDelegate::supportedLocalesOf(const CatalogueSource& catalogues) {
  std::vector<Locale> locales{Locale{"en", std::nullopt, std::nullopt}};
  for (const std::string& name : catalogues.names()) {
    if (name != "en") locales.push_back(parseLocale(name));
  }
  return locales;
}

bool AppLocalizationDelegate::isSupported(const Locale& locale) const {
  for (const Locale& s : supported_) {
    if (s.languageCode == locale.languageCode || s.languageCode == replacedLocale(locale.languageCode))
      return true;
  }
  return false;
}

// A stored language this build has no catalogue for (an older or newer version wrote it) is resolved
// as any other: its language, else its region, else the first supported.
Locale AppLocalizationDelegate::resolve(const std::optional<Locale>& chosen) const {
  return resolveSupportedLocale(chosen.value_or(systemLocale()), supported_);
}

S& AppLocalizationDelegate::load(const Locale& locale) const {
  return S::load(locale);
}

}  // namespace murmel::l10n
