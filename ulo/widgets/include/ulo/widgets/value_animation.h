#pragma once
// A number gliding from one value to another, for the toolkit's hand-made animations (tab moves,
// scrolling a tab into view, springing a dismissible view back). Steps run on
// murmel::async::defaultClock(), so tests drive them with a fake clock; with the desktop's animations
// off the value lands at once.

#include <chrono>
#include <functional>

#include "murmel/async/clock.h"

namespace ulo {

[[nodiscard]] bool animationsEnabled();

// A value that moves from `from` to `to` over `duration` along an ease-out curve, on the default clock.
// Each step calls `onValue`; a new run replaces the running one.
class ValueAnimation {
 public:
  void run(double from, double to, std::chrono::milliseconds duration, std::function<void(double)> onValue,
           std::function<void()> onDone = {});
  void stop() { timer_.cancel(); }
  [[nodiscard]] bool running() const { return timer_.pending(); }
  // The value last reported.
  [[nodiscard]] double value() const { return value_; }

 private:
  void step();
  double from_ = 0, to_ = 0, value_ = 0;
  std::chrono::milliseconds duration_{0};
  murmel::async::TimePoint start_;
  std::function<void(double)> onValue_;
  std::function<void()> onDone_;
  murmel::async::Timer timer_;
};

}  // namespace ulo
