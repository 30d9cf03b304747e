#pragma once
// A row the user drags sideways to dismiss it, towards the start side only (left when the text runs left
// to right): the row follows the drag and uncovers a delete icon in the theme's primary colour at the end
// side. Released past 40 % of its width it slides out and `onSwiped` runs; the row stays out until
// `restore` (the caller asks first, and brings it back when the user changes their mind). Released
// earlier it slides back. A drag that is more vertical than sideways is left to the scrolling list.

#include <gtkmm/eventbox.h>
#include <gtkmm/gesturedrag.h>

#include <chrono>
#include <functional>

#include "ulo/theme/theme_data.h"
#include "ulo/widgets/value_animation.h"

namespace ulo {

class SwipeToDismiss : public Gtk::EventBox {
 public:
  // The theme of the moment: the icon uncovered behind the row is drawn in its primary colour.
  using ThemeSource = std::function<const ThemeData&()>;
  SwipeToDismiss(ThemeSource theme, Gtk::Widget& child, std::function<void()> onSwiped);

  // The child's horizontal offset now, in pixels (negative: moved left).
  [[nodiscard]] double offset() const { return offset_; }
  [[nodiscard]] bool swipedOut() const { return out_; }
  [[nodiscard]] bool sliding() const { return slide_.running(); }

  // The drag as the gesture reports it (tests feed it directly): `dx`, `dy` from the press point.
  void dragBegin();
  void dragUpdate(double dx, double dy);
  void dragEnd();
  // Slides a swiped-out row back.
  void restore();

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  [[nodiscard]] double width() const { return std::max(1, get_allocated_width()); }
  [[nodiscard]] bool rtl() const { return get_direction() == Gtk::TEXT_DIR_RTL; }
  void setOffset(double offset);
  void slideTo(double target, std::function<void()> done = {});

  ThemeSource theme_;
  std::chrono::milliseconds duration_;
  std::function<void()> onSwiped_;
  double offset_ = 0;
  double startOffset_ = 0;
  bool dragging_ = false;
  bool sideways_ = false;  // the drag has been taken as a swipe
  bool out_ = false;
  ValueAnimation slide_;
  Glib::RefPtr<Gtk::GestureDrag> drag_;
};

}  // namespace ulo
