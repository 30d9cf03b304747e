#include "ulo/routes/animated_opacity.h"

#include <gdkmm/frameclock.h>

#include <algorithm>

namespace ulo {

AnimatedOpacity::AnimatedOpacity(Gtk::Widget& child, double opacity, std::chrono::milliseconds duration, Curve curve)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), duration_(duration), curve_(curve), from_(opacity), target_(opacity) {
  pack_start(child, Gtk::PACK_EXPAND_WIDGET);
  child.show();
  Gtk::Widget::set_opacity(opacity);
}

// GTK drops a widget's tick callbacks when it destroys the widget, and the slot is bound to this
// (trackable) object, so a pending tick never reaches a destroyed one.
AnimatedOpacity::~AnimatedOpacity() = default;

void AnimatedOpacity::setOpacity(double target) {
  if (target == target_ && tick_ == 0) return;
  from_ = get_opacity();
  target_ = target;
  startUs_ = -1;
  if (duration_.count() <= 0) {
    Gtk::Widget::set_opacity(target_);
    return;
  }
  if (tick_ == 0) tick_ = add_tick_callback(sigc::mem_fun(*this, &AnimatedOpacity::onTick));
}

bool AnimatedOpacity::onTick(const Glib::RefPtr<Gdk::FrameClock>& clock) {
  const std::int64_t now = clock->get_frame_time();
  if (startUs_ < 0) startUs_ = now;
  const double t = std::min(1.0, static_cast<double>(now - startUs_) /
                                     static_cast<double>(std::chrono::microseconds(duration_).count()));
  Gtk::Widget::set_opacity(Tween{from_, target_, curve_}.at(t));
  if (t < 1.0) return true;
  tick_ = 0;
  return false;
}

ImmediateOpacityAnimation::ImmediateOpacityAnimation(Gtk::Widget& child, Options options,
                                                     murmel::async::Clock& clock)
    : AnimatedOpacity(child, options.begin, options.duration, options.curve), end_(options.end) {
  // The timer goes with this widget, so a view removed before the delay ends never animates.
  timer_ = clock.schedule(options.delay, [this] { setOpacity(end_); });
}

}  // namespace ulo
