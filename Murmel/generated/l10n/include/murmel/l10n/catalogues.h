#pragma once
// The set of catalogues the program carries. Every data file messages_<locale>.arb becomes one
// catalogue; adding a language is adding its data file.

#include <span>
#include <string>
#include <string_view>

#include "murmel/l10n/message_lookup.h"

namespace murmel::l10n {

class CatalogueSource {
 public:
  virtual ~CatalogueSource() = default;
  // The catalogue names in the order they are compared (code-unit order: "ar", "de", "en", ...).
  [[nodiscard]] virtual std::span<const std::string> names() const = 0;
  // The shared catalogue of exactly this name, made on first use and kept for the process; or none.
  [[nodiscard]] virtual const MessageLookup* find(std::string_view name) const = 0;
};

// The catalogues generated from Murmel/generated/intl.
[[nodiscard]] const CatalogueSource& generatedCatalogues();

}  // namespace murmel::l10n
