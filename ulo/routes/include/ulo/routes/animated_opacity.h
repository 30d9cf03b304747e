#pragma once
// Opacity animations.
//
// AnimatedOpacity: a container whose opacity moves to the target given to setOpacity() over its duration
// along its curve, driven by the window's frame clock (no frames, no work).
//
// ImmediateOpacityAnimation: shows its child at `begin`, waits `delay` (on the injectable clock; a zero
// delay still waits for the next main-loop turn, so the first frame shows `begin`), then animates to
// `end`. What it was made with is what it plays; nothing restarts it. Removed before the delay ends, it
// does nothing.
//
//   auto* hint = Gtk::make_managed<ulo::ImmediateOpacityAnimation>(*label, ulo::ImmediateOpacityAnimation::Options());

#include <gtkmm/box.h>

#include <chrono>
#include <cstdint>

#include "murmel/async/clock.h"
#include "ulo/routes/curves.h"

namespace ulo {

class AnimatedOpacity : public Gtk::Box {
 public:
  AnimatedOpacity(Gtk::Widget& child, double opacity, std::chrono::milliseconds duration, Curve curve);
  ~AnimatedOpacity() override;

  // Animates from the opacity shown now to `target`.
  void setOpacity(double target);
  [[nodiscard]] double targetOpacity() const noexcept { return target_; }
  [[nodiscard]] bool animating() const noexcept { return tick_ != 0; }

 private:
  bool onTick(const Glib::RefPtr<Gdk::FrameClock>& clock);

  std::chrono::milliseconds duration_;
  Curve curve_;
  double from_ = 0;
  double target_ = 0;
  std::int64_t startUs_ = -1;  // frame time of the first frame of the running animation
  guint tick_ = 0;
};

struct ImmediateOpacityOptions {
  ImmediateOpacityOptions() = default;
  std::chrono::milliseconds duration{250};
  double begin = 0;
  double end = 1;
  Curve curve = Curve::easeInOut;
  std::chrono::milliseconds delay{0};
};

class ImmediateOpacityAnimation : public AnimatedOpacity {
 public:
  using Options = ImmediateOpacityOptions;
  ImmediateOpacityAnimation(Gtk::Widget& child, Options options,
                            murmel::async::Clock& clock = murmel::async::defaultClock());

 private:
  double end_;
  murmel::async::Timer timer_;
};

}  // namespace ulo
