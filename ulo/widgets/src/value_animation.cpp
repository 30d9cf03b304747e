#include "ulo/widgets/value_animation.h"

#include <gtkmm/settings.h>

#include <algorithm>

namespace ulo {
namespace {

constexpr std::chrono::milliseconds kFrame{16};

double easeOut(double t) { return 1 - (1 - t) * (1 - t) * (1 - t); }

}  // namespace

bool animationsEnabled() {
  auto settings = Gtk::Settings::get_default();
  return settings && settings->property_gtk_enable_animations();
}

void ValueAnimation::run(double from, double to, std::chrono::milliseconds duration,
                         std::function<void(double)> onValue, std::function<void()> onDone) {
  timer_.cancel();
  onValue_ = std::move(onValue);
  onDone_ = std::move(onDone);
  if (!animationsEnabled() || duration.count() <= 0 || from == to) {
    value_ = to;
    onValue_(to);
    if (onDone_) onDone_();
    return;
  }
  from_ = from;
  to_ = to;
  value_ = from;
  duration_ = duration;
  start_ = murmel::async::defaultClock().now();
  timer_ = murmel::async::defaultClock().schedule(kFrame, [this] { step(); });
}

void ValueAnimation::step() {
  const auto elapsed = murmel::async::defaultClock().now() - start_;
  const double t = std::min(1.0, std::chrono::duration<double>(elapsed) / std::chrono::duration<double>(duration_));
  value_ = from_ + (to_ - from_) * easeOut(t);
  onValue_(value_);
  if (t < 1.0) {
    timer_ = murmel::async::defaultClock().schedule(kFrame, [this] { step(); });
  } else if (onDone_) {
    onDone_();
  }
}

}  // namespace ulo
