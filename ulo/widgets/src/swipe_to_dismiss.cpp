/*
 * Lets a row be dragged sideways and calls a callback once it has slid fully out. The drag sets
 * offset_, on_draw paints the child moved by it over a delete icon, and the release slides the row
 * either back to 0 or out by its whole width. From a release that dismisses the row, new drags are
 * ignored until restore() is called.
 */
#include "ulo/widgets/swipe_to_dismiss.h"

#include <gdkmm/general.h>
#include <gtkmm/icontheme.h>

#include <cmath>

#include "ulo/icons/icons.h"
#include "ulo/widgets/layout_rules.h"
#include "support.h"
#include "ulo/widgets/pointer_tap.h"

namespace ulo {
namespace {

constexpr int kIconSize = 24;

}  // namespace

SwipeToDismiss::SwipeToDismiss(ThemeSource theme, Gtk::Widget& child, std::function<void()> onSwiped)
    : theme_(std::move(theme)),
      duration_(std::chrono::duration_cast<std::chrono::milliseconds>(UloAnimationThemeExtension::animation(theme_()).short_)),
      onSwiped_(std::move(onSwiped)) {
  // Without a widget to take frames from, run() would jump straight to the target.
  slide_.setWidget(this);
  drag_ = detail::dragSurface(*this, child, "swipe-to-dismiss");
  drag_->signal_drag_begin().connect([this](double, double) { dragBegin(); });
  drag_->signal_drag_update().connect([this](double dx, double dy) {
    dragUpdate(dx, dy);
    if (sideways_) drag_->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
  });
  drag_->signal_drag_end().connect([this](double, double) { dragEnd(); });
}

void SwipeToDismiss::setOffset(double offset) {
  offset_ = offset;
  queue_draw();
}

void SwipeToDismiss::slideTo(double target, std::function<void()> done) {
  slide_.run(offset_, target, duration_, [this](double v) { setOffset(v); }, std::move(done));
}

void SwipeToDismiss::dragBegin() {
  if (out_) return;  // waiting for the caller's answer
  dragging_ = true;
  sideways_ = false;
  slide_.stop();  // caught while sliding back: carry on from where it is
  startOffset_ = offset_;
}

// Nothing moves until dx reaches kPointerSlop and outweighs dy: at dx 30 and dy 40 the row stays
// put. Once sideways, the drag ignores dy until it ends.
void SwipeToDismiss::dragUpdate(double dx, double dy) {
  if (!dragging_) return;
  if (!sideways_) {
    if (std::abs(dx) < kPointerSlop || std::abs(dx) <= std::abs(dy)) return;
    sideways_ = true;
  }
  setOffset(endToStartOffset(startOffset_ + dx, width(), rtl()));
}

void SwipeToDismiss::dragEnd() {
  if (!dragging_) return;
  dragging_ = false;
  // A row caught while sliding back and let go without a sideways move has an offset left, so it
  // still has to settle.
  if (!sideways_ && offset_ == 0) return;
  sideways_ = false;
  if (!swipeDismisses(offset_, width())) {
    slideTo(0);
    return;
  }
  // Set before the slide, which may finish within the call: onSwiped_ may then call restore(), and
  // setting this afterwards would block later drags.
  out_ = true;
  const double end = rtl() ? width() : -width();
  slideTo(end, [this] {
    if (onSwiped_) onSwiped_();
  });
}

// Called during the slide out, this replaces that slide, so its onSwiped_ is not called.
void SwipeToDismiss::restore() {
  out_ = false;
  slideTo(0);
}

bool SwipeToDismiss::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (offset_ != 0) {
    // The delete icon waits at the end side, uncovered as the row moves towards the start.
    const ThemeData& theme = theme_();
    const Color primary = theme.colorScheme.primary;
    Gdk::RGBA colour;
    colour.set_rgba(primary.red() / 255.0, primary.green() / 255.0, primary.blue() / 255.0, primary.opacity());
    const int scale = get_scale_factor();
    auto info = Gtk::IconTheme::get_default()->lookup_icon(std::string(iconName(UloIcon::delete_)), kIconSize, scale,
                                                           Gtk::ICON_LOOKUP_FORCE_SIZE);
    if (info) {
      bool symbolic = false;
      auto pixbuf = info.load_symbolic(colour, Gdk::RGBA(), Gdk::RGBA(), Gdk::RGBA(), symbolic);
      const double margin = detail::spacingOf(theme).base;
      const double x = rtl() ? margin : get_allocated_width() - margin - kIconSize;
      const double y = (get_allocated_height() - kIconSize) / 2.0;
      cr->save();
      cr->translate(x, y);
      // The icon is loaded at kIconSize times the scale: at scale 2 its 48 pixels are drawn at
      // half size to fill 24 units.
      cr->scale(1.0 / scale, 1.0 / scale);
      Gdk::Cairo::set_source_pixbuf(cr, pixbuf, 0, 0);
      cr->paint();
      cr->restore();
    }
  }
  // The child stays where it is laid out (its input too) and is drawn moved: a widget placed partly
  // outside its parent's window is drawn clipped to it rather than moved out.
  if (Gtk::Widget* child = get_child(); child && child->get_visible()) {
    cr->save();
    cr->translate(std::round(offset_), 0);
    propagate_draw(*child, cr);
    cr->restore();
  }
  return true;
}

}  // namespace ulo
