#include "ulo/widgets/wrappers.h"

#include <gtkmm/window.h>

#include "ulo/routes/curves.h"

namespace ulo {

Unfocus::Unfocus(Gtk::Widget& child) {
  // Below its children and drawing nothing: it only hears the presses they leave.
  set_visible_window(false);
  set_above_child(false);
  add_events(Gdk::BUTTON_PRESS_MASK);
  child.show();
  add(child);
}

bool Unfocus::on_button_press_event(GdkEventButton* event) {
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return false;
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  Gtk::Widget* focus = window != nullptr ? window->get_focus() : nullptr;
  if (focus == nullptr) return false;
  // A press on the focused control (its padding and frame too, where no window of its own takes it)
  // keeps the focus there.
  int windowX = 0, windowY = 0, focusX = 0, focusY = 0;
  if (window->get_window() && focus->translate_coordinates(*window, 0, 0, focusX, focusY)) {
    window->get_window()->get_origin(windowX, windowY);
    const double x = event->x_root - windowX - focusX;
    const double y = event->y_root - windowY - focusY;
    if (x >= 0 && y >= 0 && x < focus->get_allocated_width() && y < focus->get_allocated_height()) return false;
  }
  window->unset_focus();
  return false;  // the press goes on to whatever holds the wrapper
}

UloAnimatedSwitcher::UloAnimatedSwitcher(const ThemeData& theme, std::optional<std::chrono::milliseconds> duration)
    : duration_(duration.value_or(
          std::chrono::duration_cast<std::chrono::milliseconds>(UloAnimationThemeExtension::animation(theme).short_))) {
  get_style_context()->add_class("animated-switcher");
}

UloAnimatedSwitcher::~UloAnimatedSwitcher() {
  for (Face& f : faces_) f.fade->stop();
}

UloAnimatedSwitcher::Face* UloAnimatedSwitcher::face(Gtk::Widget* widget) {
  for (Face& f : faces_) {
    if (f.widget == widget) return &f;
  }
  return nullptr;
}

UloAnimatedSwitcher::Face& UloAnimatedSwitcher::take(Gtk::Widget& widget) {
  // Every child stands in the one cell, centred: the cell is as large as the largest shown. Only the
  // switcher shows and hides them (a show_all() around it shows none).
  widget.hide();
  widget.set_no_show_all(true);
  widget.set_halign(Gtk::ALIGN_CENTER);
  widget.set_valign(Gtk::ALIGN_CENTER);
  widget.set_opacity(0);
  attach(widget, 0, 0);
  faces_.push_back({&widget, std::make_unique<ValueAnimation>(widget)});
  return faces_.back();
}

void UloAnimatedSwitcher::keep(Gtk::Widget& child) {
  if (face(&child) == nullptr) take(child);
}

bool UloAnimatedSwitcher::switching() const {
  for (const Face& f : faces_) {
    if (f.fade->running()) return true;
  }
  return false;
}

void UloAnimatedSwitcher::setChild(Gtk::Widget* child) {
  if (child == current_) return;
  if (Face* leaving = face(current_)) {
    Gtk::Widget* widget = leaving->widget;
    leaving->fade->run(
        widget->get_opacity(), 0, duration_, [widget](double o) { widget->set_opacity(o); },
        [widget] { widget->hide(); }, switcherOutgoingCurve);
  }
  current_ = child;
  if (child == nullptr) return;
  Face* coming = face(child);
  if (coming == nullptr) coming = &take(*child);
  child->show();
  coming->fade->run(
      child->get_opacity(), 1, duration_, [child](double o) { child->set_opacity(o); }, {},
      [](double t) { return transform(Curve::easeIn, t); });
}

}  // namespace ulo
