#pragma once
// The control the keyboard focused stands wholly in view: each scroll view around it scrolls so that it
// shows between what floats over that view's top and bottom edges (a floating tab bar, a pinned header).
// GTK scrolls only the row around the control into view, and counts nothing that floats above the list.

#include <gtkmm/widget.h>

namespace ulo {

void revealFocus(Gtk::Widget& focus);

}  // namespace ulo
