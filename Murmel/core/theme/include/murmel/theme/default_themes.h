#pragma once
// The two built-in themes used until the settings bring the stored choice: "Fresh Sky" for light
// platform brightness and "Dark Ocean" for dark.

#include "murmel/theme/brindle_theme_data.h"

namespace murmel {

[[nodiscard]] const BrindleThemeData& freshSkyThemeData();
[[nodiscard]] const BrindleThemeData& darkOceanThemeData();

}  // namespace murmel
