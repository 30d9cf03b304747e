#pragma once
// The three shared icons (close, back, expand), as builders so that each view gets its own widget.

#include <functional>

namespace Gtk {
class Widget;
}

namespace ulo {

struct ThemeData;

// Returns a new managed widget showing the icon in the theme's icon size.
using IconBuilder = std::function<Gtk::Widget*(const ThemeData&)>;

struct UloIconDataTheme {
  IconBuilder close;
  IconBuilder back;
  IconBuilder expand;

  // Cross, left chevron (nudged a pixel to the left so it sits optically centred) and down chevron.
  [[nodiscard]] static UloIconDataTheme standard();

  // Icons are not blended: the other theme's builders apply at once.
  [[nodiscard]] UloIconDataTheme lerp(const UloIconDataTheme* other, double /*t*/) const {
    return other ? *other : *this;
  }
};

}  // namespace ulo
