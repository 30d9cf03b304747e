#pragma once
// Insets, corner radii, border sides and the rounded-rectangle shape the themes describe, each with
// linear interpolation for theme changes.

#include <cmath>

#include "ulo/color/color.h"

namespace ulo {

// A theme length in whole pixels, as GTK's margins and sizes take them (halves round away from zero).
[[nodiscard]] inline int px(double v) { return static_cast<int>(std::lround(v)); }

[[nodiscard]] inline double lerpDouble(double a, double b, double t) {
  return a + (b - a) * t;
}

// Start and end follow the reading direction.
struct EdgeInsetsDirectional {
  double start = 0;
  double top = 0;
  double end = 0;
  double bottom = 0;

  [[nodiscard]] static EdgeInsetsDirectional all(double value) { return {value, value, value, value}; }
  [[nodiscard]] static EdgeInsetsDirectional symmetric(double horizontal, double vertical) {
    return {horizontal, vertical, horizontal, vertical};
  }
  friend bool operator==(const EdgeInsetsDirectional&, const EdgeInsetsDirectional&) = default;
};

struct BorderRadius {
  double topLeft = 0;
  double topRight = 0;
  double bottomLeft = 0;
  double bottomRight = 0;

  [[nodiscard]] static BorderRadius circular(double radius) { return {radius, radius, radius, radius}; }
  [[nodiscard]] BorderRadius lerp(const BorderRadius& other, double t) const;
  friend bool operator==(const BorderRadius&, const BorderRadius&) = default;
};

// A width of 0 means no side is drawn.
struct BorderSide {
  Color color = kBlack;
  double width = 0;

  [[nodiscard]] static BorderSide none() { return {}; }
  [[nodiscard]] BorderSide lerp(const BorderSide& other, double t) const;
  friend bool operator==(const BorderSide&, const BorderSide&) = default;
};

struct RoundedRectangleBorder {
  BorderRadius borderRadius;
  BorderSide side;

  [[nodiscard]] RoundedRectangleBorder lerp(const RoundedRectangleBorder& other, double t) const;
  friend bool operator==(const RoundedRectangleBorder&, const RoundedRectangleBorder&) = default;
};

}  // namespace ulo
