#pragma once
// How much of a widget is in view, and a watch that tells it whenever it may have changed. A list keeps
// rows mapped some way beyond its edges (its cache) and a page may be taller than its window: being
// mapped does not mean being seen.
//
//   ulo::VisibleHeightWatch watch(video, [](int height) { ... });  // 0: wholly out of view

#include <gdk/gdk.h>
#include <gtkmm/widget.h>

#include <functional>
#include <vector>

namespace ulo {

// The height of the part of `widget` that shows: its allocation cut by every window it is drawn in (a
// scrolled view's viewport among them) and by its toplevel. 0 when it is not mapped.
[[nodiscard]] int visibleHeight(Gtk::Widget& widget);

// Calls `report` with the widget's visible height after each frame in which it may have changed: the
// widget was mapped, moved or resized, or a view it scrolls in scrolled or resized; 0 at once when it is
// unmapped. Every report is given, changed or not.
class VisibleHeightWatch {
 public:
  VisibleHeightWatch(Gtk::Widget& widget, std::function<void(int visibleHeight)> report);
  ~VisibleHeightWatch();
  VisibleHeightWatch(const VisibleHeightWatch&) = delete;
  VisibleHeightWatch& operator=(const VisibleHeightWatch&) = delete;

  // A report after the next frame.
  void refresh();

 private:
  void followScrolling();
  void stop();
  void stopWaiting();
  void reportNow();

  Gtk::Widget& widget_;
  std::function<void(int)> report_;
  std::vector<sigc::connection> own_;        // the widget's map, unmap and size-allocate
  std::vector<sigc::connection> scrolling_;  // the adjustments of the views around it, while mapped
  GdkFrameClock* clock_ = nullptr;           // the clock whose next frame is awaited
  gulong afterPaint_ = 0;
};

}  // namespace ulo
