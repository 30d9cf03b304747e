#pragma once
// Small helpers the toolkit's view sources share.

#include <cmath>

#include "ulo/theme/theme_data.h"

namespace ulo::detail {

// Logical pixels as GTK's integer sizes.
[[nodiscard]] inline int px(double v) {
  return static_cast<int>(std::lround(v));
}

[[nodiscard]] inline const UloSpacingTheme& spacingOf(const ThemeData& theme) {
  return UloSpacingThemeExtension::spacing(theme);
}

}  // namespace ulo::detail
