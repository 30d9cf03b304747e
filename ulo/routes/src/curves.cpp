#include "ulo/routes/curves.h"

#include <algorithm>
#include <cmath>

namespace ulo {
namespace {

// y at x of the cubic Bézier from (0,0) to (1,1) with control points (x1,y1) and (x2,y2).
double cubic(double x1, double y1, double x2, double y2, double x) {
  const auto at = [](double a, double b, double s) {
    return 3 * a * (1 - s) * (1 - s) * s + 3 * b * (1 - s) * s * s + s * s * s;
  };
  double low = 0;
  double high = 1;
  for (int i = 0; i < 40; ++i) {  // bisection: x(s) rises monotonically for these curves
    const double mid = (low + high) / 2;
    (at(x1, x2, mid) < x ? low : high) = mid;
  }
  return at(y1, y2, (low + high) / 2);
}

}  // namespace

double transform(Curve curve, double t) {
  t = std::clamp(t, 0.0, 1.0);
  if (t == 0.0 || t == 1.0) return t;
  switch (curve) {
    case Curve::linear: return t;
    case Curve::easeIn: return cubic(0.42, 0, 1, 1, t);
    case Curve::easeOut: return cubic(0, 0, 0.58, 1, t);
    case Curve::easeInOut: return cubic(0.42, 0, 0.58, 1, t);
    case Curve::easeOutCubic: return cubic(0.215, 0.61, 0.355, 1, t);
    case Curve::fastOutSlowIn: return cubic(0.4, 0, 0.2, 1, t);
  }
  return t;
}

}  // namespace ulo
