#pragma once
// A held press of the primary button, told from a click by how long it lasted in event time: the times
// the display server stamped on the press and on its release. Which of a timer and the release the main
// loop handles first decides nothing, so a busy loop turns neither a click into a long press (the timer
// handled before a release that waits behind other work) nor a long press into a click (a press and its
// release handled together).
//
//   ulo::LongPress& held = ulo::LongPress::attach(card, [](double x, double y) { openSheet(); });
//   card.signal_button_release_event().connect([&](GdkEventButton* e) {
//     if (held.endedHeld()) return true;   // the release that ends a long press is no click
//     ...the click...
//   });
//
// Once the long-press time has passed with the button down, the display server is asked whether the
// button is still down: there it is the press's own clock, which has sent every event before it. Still
// down, the long press counts at once (the sheet opens under the held button); up, the release is on its
// way and its time decides when it comes. A release at least the long-press time after its press is a
// long press whenever it is handled. A move past the drag threshold, the widget leaving the screen or
// cancel() ends the press as neither. The helper watches the widget's events before the widget's own
// handlers (and any connected after it), so endedHeld() already speaks for the release they see.

#include <gdk/gdk.h>
#include <gtkmm/widget.h>
#include <sigc++/trackable.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace ulo {

class LongPress : public sigc::trackable {
 public:
  // Where the press was, in the widget's own coordinates.
  using Handler = std::function<void(double x, double y)>;

  LongPress(Gtk::Widget& widget, Handler onLongPress);
  ~LongPress();
  LongPress(const LongPress&) = delete;
  LongPress& operator=(const LongPress&) = delete;

  // One for `widget`, living as long as the widget does.
  static LongPress& attach(Gtk::Widget& widget, Handler onLongPress);

  // Whether the last release of the primary button ended a long press (and is therefore no click).
  [[nodiscard]] bool endedHeld() const { return endedHeld_; }
  // Whether a press is down whose long-press time has not yet run out on this main loop.
  [[nodiscard]] bool timing() const { return timer_.connected(); }
  // Ends the press under way as neither (a drag took it over).
  void cancel();

  // The desktop's long-press time.
  [[nodiscard]] static std::chrono::milliseconds duration(Gtk::Widget& widget);
  // Whether a press and a release stamped `press` and `release` (milliseconds of the display server's
  // clock, which wraps) lasted `duration`; an unstamped event (time 0, made by the program itself) tells
  // nothing, and is no long press.
  [[nodiscard]] static bool lastedFor(std::uint32_t press, std::uint32_t release, std::chrono::milliseconds duration);

 private:
  enum class Phase { idle, down, held };

  bool pressed(GdkEventButton* event);
  bool released(GdkEventButton* event);
  bool moved(GdkEventMotion* event);
  bool timeUp();
  [[nodiscard]] bool buttonStillDown() const;
  void fire();
  void forgetDevice();

  Gtk::Widget& widget_;
  Handler onLongPress_;
  Phase phase_ = Phase::idle;
  bool endedHeld_ = false;
  std::uint32_t pressTime_ = 0;
  double rootX_ = 0, rootY_ = 0;  // where the press was, on the screen
  double x_ = 0, y_ = 0;          // and in the widget
  GdkDevice* device_ = nullptr;   // the pointer that pressed (a reference is held while it is down)
  sigc::connection timer_;
};

}  // namespace ulo
