#pragma once
// Small helpers the toolkit's view sources share.

#include <gtkmm/eventbox.h>
#include <gtkmm/gesturedrag.h>

#include <cmath>

#include "ulo/theme/theme_data.h"

namespace ulo::detail {

// Logical pixels as GTK's integer sizes.
[[nodiscard]] inline int px(double v) {
  return static_cast<int>(std::lround(v));
}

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

}  // namespace ulo::detail
