#pragma once
// The three spacing lengths every view pads and gaps with.

#include "ulo/theme/geometry.h"

namespace ulo {

struct UloSpacingTheme {
  double small = 8;
  double base = 16;
  double large = 32;

  // `base` on all four sides.
  [[nodiscard]] EdgeInsetsDirectional edgeInsets() const { return EdgeInsetsDirectional::all(base); }
  // `small` on all four sides.
  [[nodiscard]] EdgeInsetsDirectional smallEdgeInsets() const { return EdgeInsetsDirectional::all(small); }
  // `base` at start and end, nothing at top and bottom.
  [[nodiscard]] EdgeInsetsDirectional symmetric() const { return {base, 0, base, 0}; }

  struct Sides {
    bool start = false;
    bool end = false;
    bool top = false;
    bool bottom = false;
  };
  // `base` on every flagged side, 0 on the others: spacing.only({.start = true, .top = true}).
  [[nodiscard]] EdgeInsetsDirectional only(Sides sides) const {
    return {sides.start ? base : 0, sides.top ? base : 0, sides.end ? base : 0, sides.bottom ? base : 0};
  }

  [[nodiscard]] UloSpacingTheme lerp(const UloSpacingTheme* other, double t) const {
    if (!other) return *this;
    return {lerpDouble(small, other->small, t), lerpDouble(base, other->base, t),
            lerpDouble(large, other->large, t)};
  }
  friend bool operator==(const UloSpacingTheme&, const UloSpacingTheme&) = default;
};

}  // namespace ulo
