#pragma once
// CAM16 under the standard viewing conditions, forward (colour → appearance) and inverse
// (appearance → linear RGB). Internal to the colour library.

#include <array>

#include "ulo/color/color.h"

namespace ulo::cam16 {

using Vec3 = std::array<double, 3>;

// sRGB channel (0..255) to linear light (0..100) and back (the result rounded and clamped).
[[nodiscard]] double linearize(int channel);
[[nodiscard]] int delinearize(double linear);

[[nodiscard]] Vec3 xyzFromLinearRgb(const Vec3& rgb);
[[nodiscard]] Vec3 linearRgbFromXyz(const Vec3& xyz);

struct Appearance {
  double hue = 0;
  double chroma = 0;
  double j = 0;
};

[[nodiscard]] Appearance fromXyz(const Vec3& xyz);
// XYZ (Y on the 0..100 scale) of the colour with lightness j, chroma and hue (degrees).
[[nodiscard]] Vec3 xyzFromJch(double j, double chroma, double hue);

}  // namespace ulo::cam16
