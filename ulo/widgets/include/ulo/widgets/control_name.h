#pragma once
// A control that shows no text of its own (an icon button, a picture that opens something) says what it
// does: as its tooltip, and as the name a screen reader reads (GTK names a button after its label only,
// and gives the tooltip as a mere description).

#include <atkmm/object.h>
#include <gtkmm/widget.h>

namespace ulo {

inline void nameControl(Gtk::Widget& control, const Glib::ustring& name) {
  control.set_tooltip_text(name);
  if (auto accessible = control.get_accessible()) accessible->set_name(name);
}

// The name alone, for what shows no tooltip (a picture, a row).
inline void nameForScreenReader(Gtk::Widget& widget, const Glib::ustring& name) {
  if (auto accessible = widget.get_accessible()) accessible->set_name(name);
}

}  // namespace ulo
