#pragma once
// One colour for the text and icons of one widget, above every theme sheet: the marks of a theme card
// in the card's own theme, the texts on a colour of the theme editor. Tinting again replaces the colour.

#include <gtkmm/widget.h>

#include "ulo/color/color.h"

namespace murmel {

void tint(Gtk::Widget& widget, ulo::Color color);

}  // namespace murmel
