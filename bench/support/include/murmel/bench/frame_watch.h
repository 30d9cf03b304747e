#pragma once

// Paints one frame of a window at a time and keeps how long the frame's layout and paint took, so the
// scrolling benchmarks measure the work of a frame without the wait for frame pacing.

#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <chrono>

namespace murmel::bench {

class FrameWatch {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FrameWatch(Gtk::Window& window) : window_(window) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
    g_signal_connect_swapped(clock, "before-paint", G_CALLBACK(+[](FrameWatch* w) { w->before_ = Clock::now(); }),
                             this);
    g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](FrameWatch* w) {
                               w->paintWork_ = Clock::now() - w->before_;
                               w->painted_ = true;
                             }),
                             this);
  }
  FrameWatch(const FrameWatch&) = delete;
  FrameWatch& operator=(const FrameWatch&) = delete;

  // Asks for a frame and runs the main loop until it is painted.
  void waitFrame() {
    painted_ = false;
    window_.queue_draw();
    while (!painted_) Gtk::Main::iteration(true);
  }

  // Layout and paint of the last frame.
  [[nodiscard]] Clock::duration paintWork() const { return paintWork_; }

 private:
  Gtk::Window& window_;
  bool painted_ = false;
  Clock::time_point before_;
  Clock::duration paintWork_{};
};

}  // namespace murmel::bench
