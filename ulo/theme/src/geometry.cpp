/*
 * Blends radii, border sides and shapes part by part, without clamping t, so values outside 0 to 1
 * extrapolate the lengths.
 */
#include "ulo/theme/geometry.h"

namespace ulo {

BorderRadius BorderRadius::lerp(const BorderRadius& other, double t) const {
  return {lerpDouble(topLeft, other.topLeft, t), lerpDouble(topRight, other.topRight, t),
          lerpDouble(bottomLeft, other.bottomLeft, t), lerpDouble(bottomRight, other.bottomRight, t)};
}

// Width moves linearly: from 0 to 1 at t = 0.5 gives 0.5.
BorderSide BorderSide::lerp(const BorderSide& other, double t) const {
  return {blend(color, other.color, t), lerpDouble(width, other.width, t)};
}

RoundedRectangleBorder RoundedRectangleBorder::lerp(const RoundedRectangleBorder& other, double t) const {
  return {borderRadius.lerp(other.borderRadius, t), side.lerp(other.side, t)};
}

}  // namespace ulo
