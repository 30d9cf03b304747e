#pragma once
// Small helpers the toolkit's view sources share.

#include <cairomm/context.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/gesturedrag.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ulo/theme/theme_data.h"

namespace ulo::detail {

[[nodiscard]] inline const UloSpacingTheme& spacingOf(const ThemeData& theme) {
  return UloSpacingThemeExtension::spacing(theme);
}

// Makes `box` the moving surface of `child` (its own window clips the child as it moves, nothing of the
// box itself is painted) and returns the drag gesture that moves it.
inline Glib::RefPtr<Gtk::GestureDrag> dragSurface(Gtk::EventBox& box, Gtk::Widget& child, const char* styleClass) {
  box.get_style_context()->add_class(styleClass);
  box.set_visible_window(true);
  box.set_app_paintable(true);
  box.add(child);
  child.show();
  return Gtk::GestureDrag::create(box);
}

// Adds a rectangle with corners of radius r (cut to half the shorter side) to the path.
inline void roundedRect(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h, double r) {
  constexpr double pi = std::numbers::pi;
  r = std::clamp(r, 0.0, std::min(w, h) / 2);
  cr->begin_new_sub_path();
  cr->arc(x + w - r, y + r, r, -pi / 2, 0);
  cr->arc(x + w - r, y + h - r, r, 0, pi / 2);
  cr->arc(x + r, y + h - r, r, pi / 2, pi);
  cr->arc(x + r, y + r, r, pi, 3 * pi / 2);
  cr->close_path();
}

}  // namespace ulo::detail
