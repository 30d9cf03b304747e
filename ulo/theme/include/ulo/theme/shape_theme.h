#pragma once
// The one corner radius of the toolkit, with the border radius and shape made from it.

#include <optional>

#include "ulo/theme/geometry.h"

namespace ulo {

class UloShapeTheme {
 public:
  // Without a border radius every corner gets `radius`; without a shape it is a rounded rectangle
  // (no side) with `radius` at every corner.
  explicit UloShapeTheme(double radius, std::optional<BorderRadius> borderRadius = std::nullopt,
                         std::optional<RoundedRectangleBorder> shape = std::nullopt)
      : radius_(radius),
        borderRadius_(borderRadius.value_or(BorderRadius::circular(radius))),
        shape_(shape.value_or(RoundedRectangleBorder{BorderRadius::circular(radius), BorderSide::none()})) {}

  [[nodiscard]] double radius() const { return radius_; }
  [[nodiscard]] const BorderRadius& borderRadius() const { return borderRadius_; }
  [[nodiscard]] const RoundedRectangleBorder& shape() const { return shape_; }

  [[nodiscard]] UloShapeTheme lerp(const UloShapeTheme* other, double t) const {
    if (!other) return *this;
    return UloShapeTheme(lerpDouble(radius_, other->radius_, t), borderRadius_.lerp(other->borderRadius_, t),
                         shape_.lerp(other->shape_, t));
  }
  friend bool operator==(const UloShapeTheme&, const UloShapeTheme&) = default;

 private:
  double radius_;
  BorderRadius borderRadius_;
  RoundedRectangleBorder shape_;
};

}  // namespace ulo
