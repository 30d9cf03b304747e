#pragma once
// Turns a theme into a GTK style sheet, so that installing the sheet restyles every view at once.
// Text styles become classes on labels ("display-large" ... "label-small"); button variants are the
// classes "outlined" and "elevated" (plain buttons are text buttons); cards are ".card", the message
// bar ".snackbar", app bars "headerbar" or ".app-bar".

#include <string>
#include <string_view>

#include "ulo/theme/theme_data.h"

namespace ulo {

// A quoted CSS string; quotes, backslashes and line breaks in `family` cannot end it early.
[[nodiscard]] std::string cssString(std::string_view family);

// The declarations of a text style ("font-size: 16px; ..."), only for the fields it sets. An empty
// family leaves the inherited (platform default) font in place.
[[nodiscard]] std::string cssTextStyle(const TextStyle& style);

// "a b c d" radii in pixels.
[[nodiscard]] std::string cssRadius(const BorderRadius& radius);

[[nodiscard]] std::string themeCss(const ThemeData& theme);

}  // namespace ulo
