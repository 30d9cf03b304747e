#include "ulo/sliver/scroll_helpers.h"

#include <gtkmm/box.h>
#include <gdkmm/frameclock.h>
#include <gtkmm/image.h>

#include <cmath>

namespace ulo {

ScrollDirectionListener::ScrollDirectionListener(LazySliverView& view) {
  scrolled_ = view.signalScrolled().connect([this](const ScrollMetrics& m) {
    if (tracker_.onScroll(m.pixels, m.maxScrollExtent)) changed_.emit(tracker_.published());
  });
}

ScrollDirectionListener::~ScrollDirectionListener() {
  scrolled_.disconnect();
}

void ScrollDirectionListener::set(ScrollDirection direction) {
  if (tracker_.set(direction)) changed_.emit(direction);
}

ScrollToTop::ScrollToTop(LazySliverView& view, ScrollDirectionListener* direction, int margin, int iconSize,
                         Gtk::Widget* number)
    : view_(view), direction_(direction) {
  get_style_context()->add_class("scroll-to-top");
  add(view_);
  auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, margin / 2));
  auto* arrow = Gtk::manage(new Gtk::Image());
  arrow->set_from_icon_name("go-up-symbolic", Gtk::ICON_SIZE_BUTTON);
  arrow->set_pixel_size(iconSize);
  row->pack_start(*arrow, Gtk::PACK_SHRINK);
  if (number) row->pack_start(*number, Gtk::PACK_SHRINK);
  row->show_all();
  button_.add(*row);
  button_.get_style_context()->add_class("card-button");
  button_.get_style_context()->add_class("alternate-card");
  button_.signal_clicked().connect([this] { scrollToTop(); });
  button_.show();
  revealer_.add(button_);
  revealer_.set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_UP);
  revealer_.set_halign(Gtk::ALIGN_CENTER);
  revealer_.set_valign(Gtk::ALIGN_END);
  revealer_.set_margin_bottom(margin);
  revealer_.set_reveal_child(false);
  revealer_.show();
  add_overlay(revealer_);
  scrolled_ = view_.signalScrolled().connect([this](const ScrollMetrics&) { update(); });
  if (direction_) directionChanged_ = direction_->signalChanged().connect([this](ScrollDirection) { update(); });
}

ScrollToTop::~ScrollToTop() {
  scrolled_.disconnect();
  directionChanged_.disconnect();
  if (tick_) view_.remove_tick_callback(tick_);
}

void ScrollToTop::update() {
  const ScrollMetrics m = view_.metrics();
  const bool show = direction_ && m.pixels > m.viewport && direction_->direction() == ScrollDirection::forward;
  if (show != revealer_.get_reveal_child()) revealer_.set_reveal_child(show);
}

void ScrollToTop::scrollToTop() {
  const ScrollMetrics m = view_.metrics();
  if (tick_) {
    view_.remove_tick_callback(tick_);
    tick_ = 0;
  }
  if (m.pixels > 5 * m.viewport) {
    view_.jumpTo(0);
    return;
  }
  const double from = m.pixels;
  auto start = std::make_shared<gint64>(-1);
  tick_ = view_.add_tick_callback([this, from, start](const Glib::RefPtr<Gdk::FrameClock>& clock) {
    if (*start < 0) *start = clock->get_frame_time();
    const double t = std::min(1.0, static_cast<double>(clock->get_frame_time() - *start) / (kAnimationMs * 1000.0));
    const double eased = 1 - std::pow(1 - t, 3);  // ease out
    view_.jumpTo(from * (1 - eased));
    if (t >= 1.0) {
      tick_ = 0;
      return false;
    }
    return true;
  });
}

}  // namespace ulo
