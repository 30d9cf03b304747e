#pragma once
// Text styles and the fifteen-style text theme, plus the toolkit's standard typography: the type
// scale, and the black and white colour sets laid over it for light and dark themes.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ulo/color/color.h"

namespace ulo {

struct TextStyle {
  std::optional<double> fontSize;       // logical pixels
  std::optional<int> fontWeight;        // 100..900
  std::optional<double> letterSpacing;  // logical pixels
  std::optional<double> height;         // line height as a multiple of the size
  std::optional<Color> color;
  std::optional<std::string> fontFamily;  // "" means the platform's default font
  std::vector<std::string> fontFamilyFallback;

  // The fields that `over` sets win; the others stay.
  [[nodiscard]] TextStyle merge(const TextStyle& over) const;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct TextTheme {
  TextStyle displayLarge, displayMedium, displaySmall;
  TextStyle headlineLarge, headlineMedium, headlineSmall;
  TextStyle titleLarge, titleMedium, titleSmall;
  TextStyle bodyLarge, bodyMedium, bodySmall;
  TextStyle labelLarge, labelMedium, labelSmall;

  struct Slot {
    TextStyle TextTheme::*member;
    std::string_view cssClass;
  };
  // Every style with the style-sheet class that carries it, display large first.
  static const std::array<Slot, 15> kSlots;

  [[nodiscard]] TextTheme merge(const TextTheme& over) const;
  friend bool operator==(const TextTheme&, const TextTheme&) = default;
};

namespace typography {

// Sizes, weights and letter spacing of the standard type scale.
[[nodiscard]] TextTheme englishLike();
// Text colours for light backgrounds: black at 54 %, 87 % or 100 % by style.
[[nodiscard]] TextTheme black();
// Text colours for dark backgrounds: white at 70 % or 100 % by style.
[[nodiscard]] TextTheme white();
[[nodiscard]] inline TextTheme forBrightness(Brightness b) {
  return b == Brightness::light ? black() : white();
}

}  // namespace typography
}  // namespace ulo
