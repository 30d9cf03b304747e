#pragma once
// The two animation durations: `short_` for nearly every animation, `long_` for the few slow ones.

#include <chrono>
#include <cmath>

namespace ulo {

struct UloAnimationTheme {
  std::chrono::microseconds short_{std::chrono::milliseconds(250)};
  std::chrono::microseconds long_{std::chrono::milliseconds(500)};

  [[nodiscard]] UloAnimationTheme lerp(const UloAnimationTheme* other, double t) const {
    if (!other) return *this;
    const auto mix = [t](std::chrono::microseconds a, std::chrono::microseconds b) {
      const double us = static_cast<double>(a.count()) + static_cast<double>((b - a).count()) * t;
      return std::chrono::microseconds(std::llround(us));
    };
    return {mix(short_, other->short_), mix(long_, other->long_)};
  }
  friend bool operator==(const UloAnimationTheme&, const UloAnimationTheme&) = default;
};

}  // namespace ulo
