#pragma once
// Animation curves: progress in [0, 1] to eased progress. The cubic ones are the usual CSS timing curves.

namespace ulo {

// fastOutSlowIn: leaves quickly and settles slowly (moving things, such as a flying picture).
enum class Curve { linear, easeIn, easeOut, easeInOut, easeOutCubic, fastOutSlowIn };

[[nodiscard]] double transform(Curve curve, double t);

// A value moving from `begin` to `end` over a duration along a curve; `at(elapsed fraction)`.
struct Tween {
  double begin = 0;
  double end = 1;
  Curve curve = Curve::linear;
  [[nodiscard]] double at(double t) const { return begin + (end - begin) * transform(curve, t); }
};

}  // namespace ulo
