#pragma once
// A click of the primary button that counts only as a tap: released within a slop of where it was
// pressed. A drag that starts at the same place (a swipe, a drag that closes a gallery) is no tap.
//
//   bool on_button_press_event(GdkEventButton* e) override { tap_.press(e); return true; }
//   bool on_button_release_event(GdkEventButton* e) override { if (tap_.release(e)) close(); return true; }

#include <gdk/gdk.h>

#include <cmath>
#include <optional>
#include <utility>

namespace ulo {

// Travel before a press counts as a drag, so that a click with a shaking hand stays a click.
inline constexpr double kPointerSlop = 8;

class PointerTap {
 public:
  // A press of the primary button arms the tap; any other forgets it.
  void press(const GdkEventButton* event) {
    from_.reset();
    if (event->button == 1 && event->type == GDK_BUTTON_PRESS) from_ = std::pair{event->x_root, event->y_root};
  }
  void forget() { from_.reset(); }
  [[nodiscard]] bool armed() const { return from_.has_value(); }
  // True when this release ends an armed tap within the slop.
  bool release(const GdkEventButton* event) {
    if (event->button != 1 || !from_) return false;
    const auto [x, y] = *std::exchange(from_, std::nullopt);
    return std::hypot(event->x_root - x, event->y_root - y) <= kPointerSlop;
  }

 private:
  std::optional<std::pair<double, double>> from_;  // where the press was, on the screen
};

}  // namespace ulo
