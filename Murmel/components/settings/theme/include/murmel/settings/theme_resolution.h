#pragma once
// From a theme id to the theme it names: the two dynamic themes, the 18 predefined themes and the
// account's custom themes. Pure functions; the providers (theme_providers.h) feed them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "murmel/theme/brindle_theme_data.h"

namespace murmel {

struct CustomTheme {
  std::int64_t id = 0;  // customThemeId of its stored position
  BrindleThemeData data;
  bool operator==(const CustomTheme&) const = default;
  [[nodiscard]] std::string toString() const;
};

// The stored custom themes that can be read, each with the id of its stored position; the others are
// logged ("unable to decode custom theme data") and left out without shifting the ids after them.
[[nodiscard]] std::vector<CustomTheme> decodeCustomThemeList(const std::vector<std::string>& stored);

// The custom theme `id` names, or none.
[[nodiscard]] const CustomTheme* findCustomTheme(const std::vector<CustomTheme>& themes, std::int64_t id);

// The theme data `id` names, or none: -2 the light dynamic theme, -1 the dark one (either may be
// missing), 0 to 17 a predefined theme, a custom id a readable custom theme.
[[nodiscard]] std::optional<BrindleThemeData> themeDataFromId(std::int64_t id, const std::vector<CustomTheme>& custom,
                                                              const std::optional<BrindleThemeData>& darkDynamic,
                                                              const std::optional<BrindleThemeData>& lightDynamic);

// The light or dark theme's data: the theme the id names, else the side's fall-back ("Dark Ocean" for
// the light theme, "Fresh Sky" for the dark one).
[[nodiscard]] BrindleThemeData resolveLightThemeData(std::int64_t id, const std::vector<CustomTheme>& custom,
                                                     const std::optional<BrindleThemeData>& darkDynamic,
                                                     const std::optional<BrindleThemeData>& lightDynamic);
[[nodiscard]] BrindleThemeData resolveDarkThemeData(std::int64_t id, const std::vector<CustomTheme>& custom,
                                                    const std::optional<BrindleThemeData>& darkDynamic,
                                                    const std::optional<BrindleThemeData>& lightDynamic);

}  // namespace murmel
