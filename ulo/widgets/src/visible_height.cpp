#include "ulo/widgets/visible_height.h"

#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>

#include <algorithm>

namespace ulo {

int visibleHeight(Gtk::Widget& widget) {
  if (!widget.get_mapped()) return 0;
  Gtk::Widget* top = widget.get_toplevel();
  if (top == nullptr || !top->get_is_toplevel()) return 0;
  int x = 0, y = 0;
  if (!widget.translate_coordinates(*top, 0, 0, x, y)) return 0;
  int left = x, right = x + widget.get_allocated_width();
  int upper = y, lower = y + widget.get_allocated_height();
  // A widget is drawn only inside the windows of the widgets around it; those without a window of their
  // own cut nothing (a viewport's content is as tall as the content, its window as tall as the view).
  for (Gtk::Widget* at = widget.get_parent(); at != nullptr; at = at->get_parent()) {
    if (!at->get_has_window()) continue;
    int ax = 0, ay = 0;
    if (!at->translate_coordinates(*top, 0, 0, ax, ay)) return 0;
    left = std::max(left, ax);
    right = std::min(right, ax + at->get_allocated_width());
    upper = std::max(upper, ay);
    lower = std::min(lower, ay + at->get_allocated_height());
  }
  return right > left && lower > upper ? lower - upper : 0;
}

VisibleHeightWatch::VisibleHeightWatch(Gtk::Widget& widget, std::function<void(int)> report)
    : widget_(widget), report_(std::move(report)) {
  own_.push_back(widget_.signal_map().connect([this] {
    followScrolling();
    refresh();
  }));
  own_.push_back(widget_.signal_unmap().connect([this] {
    stop();
    report_(0);
  }));
  own_.push_back(widget_.signal_size_allocate().connect([this](Gtk::Allocation&) { refresh(); }));
  if (widget_.get_mapped()) {
    followScrolling();
    refresh();
  }
}

VisibleHeightWatch::~VisibleHeightWatch() {
  stop();
  for (auto& c : own_) c.disconnect();
}

void VisibleHeightWatch::refresh() {
  if (clock_ != nullptr || !widget_.get_mapped()) return;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget_.gobj());
  if (clock == nullptr) return;
  // After the frame's layout and paint: a scroll and the layout it brings are seen together.
  clock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
  afterPaint_ = g_signal_connect_swapped(clock_, "after-paint", G_CALLBACK(+[](VisibleHeightWatch* watch) {
                                           watch->reportNow();
                                         }),
                                         this);
  gdk_frame_clock_request_phase(clock_, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
}

void VisibleHeightWatch::followScrolling() {
  for (auto& c : scrolling_) c.disconnect();
  scrolling_.clear();
  for (Gtk::Widget* at = widget_.get_parent(); at != nullptr; at = at->get_parent()) {
    if (!GTK_IS_SCROLLABLE(at->gobj())) continue;
    auto* scrollable = GTK_SCROLLABLE(at->gobj());
    for (GtkAdjustment* adjustment : {gtk_scrollable_get_vadjustment(scrollable), gtk_scrollable_get_hadjustment(scrollable)}) {
      if (adjustment == nullptr) continue;
      Glib::RefPtr<Gtk::Adjustment> wrapped = Glib::wrap(adjustment, true);
      scrolling_.push_back(wrapped->signal_value_changed().connect([this] { refresh(); }));
      scrolling_.push_back(wrapped->signal_changed().connect([this] { refresh(); }));
    }
  }
}

void VisibleHeightWatch::stop() {
  for (auto& c : scrolling_) c.disconnect();
  scrolling_.clear();
  stopWaiting();
}

void VisibleHeightWatch::stopWaiting() {
  if (clock_ == nullptr) return;
  g_signal_handler_disconnect(clock_, afterPaint_);
  g_object_unref(clock_);
  clock_ = nullptr;
  afterPaint_ = 0;
}

void VisibleHeightWatch::reportNow() {
  stopWaiting();
  // The last thing done: the report may free the widget, and this watch with it.
  report_(visibleHeight(widget_));
}

}  // namespace ulo
