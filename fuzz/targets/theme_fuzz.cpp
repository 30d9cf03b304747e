// A stored custom theme (the compact JSON of a theme record, read from the preferences at start): it
// reads as a theme or is left out, and a theme that reads builds its colours, text theme and style
// sheet, and stores as a text that reads back as the same record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "murmel/theme/brindle_theme.h"
#include "murmel/theme/brindle_theme_css.h"
#include "murmel/theme/brindle_theme_data.h"

namespace {

// No font is installed: building the theme must not depend on the machine.
class NoFonts : public murmel::FontCatalogue {
 public:
  [[nodiscard]] std::vector<std::string> families() const override { return {}; }
  [[nodiscard]] std::optional<std::string> find(std::string_view) const override { return std::nullopt; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto& theme : murmel::decodeCustomThemes({text})) {
    const auto back = murmel::BrindleThemeData::fromJsonText(theme.toJsonText());
    if (!(back == theme)) std::abort();
    static const NoFonts fonts;
    for (const bool compact : {false, true}) {
      const murmel::BrindleTheme built(theme, compact, compact ? -2.0 : 4.0, "", "", fonts);
      (void)murmel::brindleThemeCss(built);
    }
  }
  return 0;
}
