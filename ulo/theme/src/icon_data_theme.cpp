#include "ulo/theme/icon_data_theme.h"

#include <gtkmm/image.h>

#include <cmath>

#include "ulo/theme/theme_data.h"

namespace ulo {
namespace {

Gtk::Image* symbolicIcon(const char* name, const ThemeData& theme) {
  auto* image = Gtk::manage(new Gtk::Image());
  image->set_from_icon_name(name, Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(static_cast<int>(std::lround(theme.iconTheme.size)));
  return image;
}

}  // namespace

UloIconDataTheme UloIconDataTheme::standard() {
  return UloIconDataTheme{
      .close = [](const ThemeData& theme) -> Gtk::Widget* {
        return symbolicIcon("window-close-symbolic", theme);
      },
      .back = [](const ThemeData& theme) -> Gtk::Widget* {
        // The chevron's weight sits right of its box centre; two pixels of end margin move the
        // centred icon one pixel to the left.
        Gtk::Image* image = symbolicIcon("go-previous-symbolic", theme);
        image->set_margin_end(2);
        return image;
      },
      .expand = [](const ThemeData& theme) -> Gtk::Widget* {
        return symbolicIcon("pan-down-symbolic", theme);
      },
  };
}

}  // namespace ulo
