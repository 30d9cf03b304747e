#pragma once
// A number gliding from one value to another, for the toolkit's hand-made animations (tab moves,
// scrolling a tab into view, springing a dismissible view back). It steps on the frame clock of the
// widget it moves, as the toolkit's own animations do: once a frame, at the frame's time, and not at all
// while that widget is not shown (it goes on from where it stood when the widget shows again). With the
// desktop's animations off, or with no widget to step on, the value lands at once.

#include <glib.h>

#include <chrono>
#include <functional>
#include <memory>

namespace Gtk {
class Widget;
}

namespace ulo {

[[nodiscard]] bool animationsEnabled();

// The curve of a view leaving an animated switcher (a cover lifted): the travelled share at elapsed share
// `t`, for an opacity that runs from 1 to 0 along the ease-out curve played backwards.
[[nodiscard]] double switcherOutgoingCurve(double t);

// A value that moves from `from` to `to` over `duration` along an ease-out curve (or `curve`, a map of the
// elapsed share 0 … 1 to the travelled share). Each step calls `onValue`; a new run replaces the running one.
class ValueAnimation {
 public:
  ValueAnimation() = default;
  explicit ValueAnimation(Gtk::Widget& widget) { setWidget(&widget); }
  ~ValueAnimation();
  ValueAnimation(const ValueAnimation&) = delete;
  ValueAnimation& operator=(const ValueAnimation&) = delete;

  // The widget whose frame clock steps the value (null: none). A run in progress goes on on the new one
  // (and stops without one). The animation lets go of the widget when the widget is destroyed.
  void setWidget(Gtk::Widget* widget);
  [[nodiscard]] Gtk::Widget* widget() const { return widget_; }

  void run(double from, double to, std::chrono::milliseconds duration, std::function<void(double)> onValue,
           std::function<void()> onDone = {}, double (*curve)(double) = nullptr);
  void stop();
  [[nodiscard]] bool running() const { return running_; }
  // The value last reported.
  [[nodiscard]] double value() const { return value_; }

 private:
  void tickWhenShown();
  void stopTicking();
  bool step(gint64 frameTimeUs);
  void forgetWidget();

  double from_ = 0, to_ = 0, value_ = 0;
  double (*curve_)(double) = nullptr;
  gint64 durationUs_ = 0;
  gint64 elapsedUs_ = 0;     // frame time that passed while the widget was shown
  gint64 lastFrameUs_ = -1;  // the frame time of the last step; -1 before the first after (re)starting
  bool running_ = false;
  unsigned generation_ = 0;  // counts runs and stops, so that a step knows when its run was replaced
  struct Callbacks {
    std::function<void(double)> onValue;
    std::function<void()> onDone;
  };
  // Shared with the step that calls them: a new run made from within one must not free it while it runs.
  std::shared_ptr<const Callbacks> callbacks_;
  Gtk::Widget* widget_ = nullptr;
  guint tick_ = 0;
  gulong mapHandler_ = 0;
  gulong destroyHandler_ = 0;
};

}  // namespace ulo
