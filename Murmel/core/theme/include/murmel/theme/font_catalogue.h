#pragma once
// Font families the user can choose for display and body texts. The catalogue is the set of fonts
// installed on this machine (fontconfig); a family that is not there falls back to the platform's
// default font without an error.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ulo/theme/text_style.h"

namespace murmel {

class FontCatalogue {
 public:
  virtual ~FontCatalogue() = default;
  // Every family name, in code-unit order.
  [[nodiscard]] virtual std::vector<std::string> families() const = 0;
  // The family as the catalogue spells it (names match regardless of case), or none. May throw;
  // callers treat a failure as "not available".
  [[nodiscard]] virtual std::optional<std::string> find(std::string_view family) const = 0;
};

// The fonts installed on this machine, listed once on first use.
[[nodiscard]] const FontCatalogue& installedFonts();

// The program's own families: both are the empty name, the platform's default font.
inline constexpr std::array<std::string_view, 2> builtInFontFamilies{"", ""};

// `style` in `family`: a built-in family is set as it is; any other is looked up in the catalogue.
// When the catalogue lacks it (or fails), the style gets `fallback` when given, else stays unchanged.
[[nodiscard]] ulo::TextStyle applyFontFamily(const ulo::TextStyle& style, std::string_view family,
                                             const std::optional<std::string>& fallback = std::nullopt,
                                             const FontCatalogue& catalogue = installedFonts());

}  // namespace murmel
