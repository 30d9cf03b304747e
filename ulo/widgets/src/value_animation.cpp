/*
 * Moves a number from one value to another over time, in step with a GTK widget's frames. run()
 * stores the ends and the callbacks, tickWhenShown() adds a tick once the widget is mapped, and
 * step() hands each eased value to onValue and calls onDone after the last. Time counts only while
 * the widget is mapped, and stop() ends a run without calling onDone.
 */
#include "ulo/widgets/value_animation.h"

#include <gtkmm/settings.h>
#include <gtkmm/widget.h>

#include <algorithm>

#include "ulo/routes/curves.h"

namespace ulo {
namespace {

// Fast first, then slow: at t = 0.5 it has covered 1 - 0.125 = 0.875 of the way.
double easeOut(double t) { return 1 - (1 - t) * (1 - t) * (1 - t); }

}  // namespace

double switcherOutgoingCurve(double t) { return 1 - transform(Curve::easeOut, 1 - t); }

bool animationsEnabled() {
  auto settings = Gtk::Settings::get_default();
  return settings && settings->property_gtk_enable_animations();
}

ValueAnimation::~ValueAnimation() {
  stop();
  if (widget_ != nullptr) g_signal_handler_disconnect(widget_->gobj(), destroyHandler_);
}

void ValueAnimation::setWidget(Gtk::Widget* widget) {
  if (widget == widget_) return;
  // Must come before widget_ changes, as the tick and map handlers belong to the old widget. A run
  // under way keeps its elapsed time and goes on with the new one.
  stopTicking();
  if (widget_ != nullptr) g_signal_handler_disconnect(widget_->gobj(), destroyHandler_);
  destroyHandler_ = 0;
  widget_ = widget;
  if (widget_ == nullptr) {
    stop();
    return;
  }
  destroyHandler_ = g_signal_connect_swapped(widget_->gobj(), "destroy", G_CALLBACK(+[](ValueAnimation* self) {
                                               self->forgetWidget();
                                             }),
                                             this);
  if (running_) tickWhenShown();
}

void ValueAnimation::forgetWidget() {
  // Needs widget_ to remove its handlers, so the pointer is cleared last.
  stop();
  g_signal_handler_disconnect(widget_->gobj(), destroyHandler_);
  destroyHandler_ = 0;
  widget_ = nullptr;
}

void ValueAnimation::run(double from, double to, std::chrono::milliseconds duration,
                         std::function<void(double)> onValue, std::function<void()> onDone,
                         double (*curve)(double)) {
  stop();
  // With nothing to animate, both callbacks run before this call returns, so callers must have
  // their state ready first.
  if (!animationsEnabled() || duration.count() <= 0 || from == to || widget_ == nullptr) {
    callbacks_.reset();
    value_ = to;
    onValue(to);
    if (onDone) onDone();
    return;
  }
  callbacks_ = std::make_shared<const Callbacks>(Callbacks{std::move(onValue), std::move(onDone)});
  from_ = from;
  to_ = to;
  curve_ = curve != nullptr ? curve : &easeOut;
  value_ = from;
  durationUs_ = std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
  elapsedUs_ = 0;
  lastFrameUs_ = -1;
  running_ = true;
  tickWhenShown();
}

void ValueAnimation::stop() {
  running_ = false;
  // Tells a step() that is inside onValue that its run is over.
  ++generation_;
  stopTicking();
}

void ValueAnimation::stopTicking() {
  if (tick_ != 0) gtk_widget_remove_tick_callback(widget_->gobj(), tick_);
  tick_ = 0;
  if (mapHandler_ != 0) g_signal_handler_disconnect(widget_->gobj(), mapHandler_);
  mapHandler_ = 0;
}

void ValueAnimation::tickWhenShown() {
  GtkWidget* widget = widget_->gobj();
  if (!gtk_widget_get_mapped(widget)) {
    // A widget out of sight gets no frames worth stepping for; it goes on when it is shown.
    if (mapHandler_ == 0) {
      mapHandler_ = g_signal_connect_swapped(widget, "map", G_CALLBACK(+[](ValueAnimation* self) {
                                               g_signal_handler_disconnect(self->widget_->gobj(), self->mapHandler_);
                                               self->mapHandler_ = 0;
                                               self->tickWhenShown();
                                             }),
                                             this);
    }
    return;
  }
  if (tick_ != 0) return;
  lastFrameUs_ = -1;
  tick_ = gtk_widget_add_tick_callback(
      widget,
      [](GtkWidget*, GdkFrameClock* clock, gpointer data) -> gboolean {
        return static_cast<ValueAnimation*>(data)->step(gdk_frame_clock_get_frame_time(clock)) ? G_SOURCE_CONTINUE
                                                                                                : G_SOURCE_REMOVE;
      },
      this, nullptr);
}

bool ValueAnimation::step(gint64 frameTimeUs) {
  if (!gtk_widget_get_mapped(widget_->gobj())) {
    // Hidden since the last frame: no time passes until it is shown again.
    tick_ = 0;
    tickWhenShown();
    return false;
  }
  // The first frame after a start or a return to view only sets the time that the next ones count from.
  if (lastFrameUs_ >= 0) elapsedUs_ += std::max<gint64>(0, frameTimeUs - lastFrameUs_);
  lastFrameUs_ = frameTimeUs;
  // In a 200 ms run, 16 ms elapsed give t = 0.08; easeOut makes that about 0.22, so a run from 0
  // to 100 stands near 22.
  const double t = std::min(1.0, static_cast<double>(elapsedUs_) / static_cast<double>(durationUs_));
  value_ = from_ + (to_ - from_) * curve_(t);
  const unsigned generation = generation_;
  // This copy keeps the callbacks alive while they run, even if onValue starts a new run that
  // replaces callbacks_.
  const std::shared_ptr<const Callbacks> callbacks = callbacks_;
  callbacks->onValue(value_);
  // Stopped, or replaced by a new run, from within onValue: that run has its own tick.
  if (generation != generation_) return false;
  if (t < 1.0) return true;
  // Cleared before onDone, which may start the next run: clearing them afterwards would wipe that
  // run's state and lose its tick.
  running_ = false;
  tick_ = 0;
  if (callbacks->onDone) callbacks->onDone();
  return false;
}

}  // namespace ulo
