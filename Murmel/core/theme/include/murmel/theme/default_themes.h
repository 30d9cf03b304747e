#pragma once
// The predefined themes the program ships, by position: their positions 0 to 17 are their theme ids.
// "Fresh Sky" (0) and "Dark Ocean" (1) are also what a theme that cannot be found falls back to.

#include <vector>

#include "murmel/theme/brindle_theme_data.h"

namespace murmel {

// The 18 predefined themes in order.
[[nodiscard]] const std::vector<BrindleThemeData>& predefinedThemeData();

[[nodiscard]] const BrindleThemeData& freshSkyThemeData();
[[nodiscard]] const BrindleThemeData& darkOceanThemeData();

}  // namespace murmel
