#pragma once
// What the root view hands the window: the supported locales (English first), the choice of one of
// them for the chosen or the system locale, and loading the text accessor for it.

#include <optional>
#include <vector>

#include "murmel/l10n/catalogues.h"
#include "murmel/l10n/locale.h"

namespace murmel {
class S;
}

namespace murmel::l10n {

class AppLocalizationDelegate {
 public:
  explicit AppLocalizationDelegate(std::vector<Locale> supportedLocales);

  // English first, then the other catalogues in name order ("zh_CN" as zh with country CN).
  [[nodiscard]] static std::vector<Locale> supportedLocalesOf(const CatalogueSource& catalogues);

  [[nodiscard]] const std::vector<Locale>& supportedLocales() const { return supported_; }
  // True when the language (or its renamed code) is that of a supported locale.
  [[nodiscard]] bool isSupported(const Locale& locale) const;
  // The supported locale for the user's choice, or for the system locale when there is none.
  [[nodiscard]] Locale resolve(const std::optional<Locale>& chosen) const;
  S& load(const Locale& locale) const;
  [[nodiscard]] bool shouldReload() const { return false; }

 private:
  std::vector<Locale> supported_;
};

}  // namespace murmel::l10n
