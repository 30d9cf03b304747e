#pragma once
// 32-bit ARGB colours and the small amount of colour maths the themes need: relative luminance,
// contrast ratio, best-contrast choice, channel blending and the light/dark estimate.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

namespace ulo {

enum class Brightness { light, dark };

struct Color {
  std::uint32_t value = 0;  // alpha in bits 24..31, then red, green, blue

  constexpr Color() = default;
  constexpr explicit Color(std::uint32_t argb) : value(argb) {}

  // Stored colours are 64-bit integers; only their low 32 bits make the colour.
  static constexpr Color fromInt(std::int64_t stored) { return Color(static_cast<std::uint32_t>(stored)); }
  static constexpr Color fromArgb(int a, int r, int g, int b) {
    return Color((static_cast<std::uint32_t>(a & 0xFF) << 24) | (static_cast<std::uint32_t>(r & 0xFF) << 16) |
                 (static_cast<std::uint32_t>(g & 0xFF) << 8) | static_cast<std::uint32_t>(b & 0xFF));
  }

  [[nodiscard]] constexpr int alpha() const { return static_cast<int>((value >> 24) & 0xFF); }
  [[nodiscard]] constexpr int red() const { return static_cast<int>((value >> 16) & 0xFF); }
  [[nodiscard]] constexpr int green() const { return static_cast<int>((value >> 8) & 0xFF); }
  [[nodiscard]] constexpr int blue() const { return static_cast<int>(value & 0xFF); }
  [[nodiscard]] double opacity() const { return alpha() / 255.0; }

  [[nodiscard]] constexpr Color withAlpha(int a) const { return fromArgb(a, red(), green(), blue()); }
  // Alpha becomes round(255 × opacity), halves away from zero.
  [[nodiscard]] Color withOpacity(double opacity) const;

  friend constexpr bool operator==(Color, Color) = default;
};

inline constexpr Color kWhite{0xFFFFFFFF};
inline constexpr Color kBlack{0xFF000000};

// WCAG relative luminance, 0 (black) to 1 (white); alpha is ignored.
[[nodiscard]] double relativeLuminance(Color color);

// (lighter + 0.05) / (darker + 0.05).
[[nodiscard]] double contrastRatio(double luminanceA, double luminanceB);

// The candidate with the highest contrast ratio against `luminance`; the earlier one wins a tie.
// Candidates must not be empty.
[[nodiscard]] Color bestContrast(double luminance, std::span<const Color> candidates);
[[nodiscard]] Color bestContrast(double luminance, std::initializer_list<Color> candidates);

// Each channel (alpha too) moves from a toward b by t; the fraction is dropped and the result clamped.
[[nodiscard]] Color blend(Color a, Color b, double t);

// Light when (luminance + 0.05)² > 0.15.
[[nodiscard]] Brightness estimateBrightness(double luminance);

// "#rrggbb" or "rgba(r,g,b,a)" for style sheets.
[[nodiscard]] std::string cssColor(Color color);

}  // namespace ulo
