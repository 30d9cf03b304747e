#pragma once
// One colour theme as it is stored: a name, the background colours and five single colours, each a
// 32-bit ARGB value kept in a 64-bit integer. Custom themes are stored as the compact JSON text of
// this record; the predefined and the dynamic themes are records too.

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>
#include <boost/json/object.hpp>

#include "ulo/color/color.h"
#include "ulo/color/tonal_palette.h"

namespace murmel {

// A stored theme that cannot be read: wrong JSON type, missing key, or a theme that could not be
// drawn (no background colour).
class ThemeDataFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BrindleThemeData {
  std::string name;
  std::vector<std::int64_t> backgroundColors;  // first to last; a drawable theme has at least one
  std::int64_t primaryColor = 0;
  std::int64_t secondaryColor = 0;
  std::int64_t cardColor = 0;
  std::int64_t statusBarColor = 0;
  std::int64_t navBarColor = 0;

  // The seven keys in order: "name", "backgroundColors", "primaryColor", "secondaryColor",
  // "cardColor", "statusBarColor", "navBarColor".
  [[nodiscard]] boost::json::object toJson() const;
  // toJson() as compact text, the stored form.
  [[nodiscard]] std::string toJsonText() const;

  // Strict reading: every key present with its JSON type (numbers lose any fraction, towards zero);
  // other keys are ignored. Throws ThemeDataFormatError, also for an empty background list, which
  // no theme could be built from.
  [[nodiscard]] static BrindleThemeData fromJson(simdjson::dom::element json);
  [[nodiscard]] static BrindleThemeData fromJsonText(std::string_view text);
  // The dynamic theme of a core palette (seeded by the desktop's accent colour).
  [[nodiscard]] static BrindleThemeData fromCorePalette(const ulo::CorePalette& palette,
                                                        ulo::Brightness brightness, std::string name);

  struct Changes {
    std::optional<std::string> name;
    std::optional<std::vector<std::int64_t>> backgroundColors;
    std::optional<std::int64_t> primaryColor, secondaryColor, cardColor, statusBarColor, navBarColor;
  };
  [[nodiscard]] BrindleThemeData copyWith(const Changes& changes) const;

  // Diagnostics: "BrindleThemeData(name: …, backgroundColors: [...], primaryColor: …, …)".
  [[nodiscard]] std::string toString() const;

  friend bool operator==(const BrindleThemeData&, const BrindleThemeData&) = default;
};

std::ostream& operator<<(std::ostream& out, const BrindleThemeData& data);

// The stored custom themes in order, each read with fromJsonText; an entry that does not decode (one
// colour missing, null or of another type is enough) is logged as a warning ("unable to decode custom
// theme data") on the logger "_decodeThemeData" and left out.
[[nodiscard]] std::vector<BrindleThemeData> decodeCustomThemes(const std::vector<std::string>& stored);
// One stored custom theme as above; none (logged) when it does not decode.
[[nodiscard]] std::optional<BrindleThemeData> decodeCustomTheme(std::string_view stored);

}  // namespace murmel

template <>
struct std::hash<murmel::BrindleThemeData> {
  std::size_t operator()(const murmel::BrindleThemeData& data) const noexcept;
};
