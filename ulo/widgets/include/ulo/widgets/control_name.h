#pragma once
// A control that shows no text of its own (an icon button, a picture that opens something) says what it
// does as the name a screen reader reads (GTK names a button after its label only). It shows no tooltip:
// hover texts are only where the screens call for them (a shortened count's exact number).

#include <atkmm/object.h>
#include <gtkmm/widget.h>

namespace ulo {

inline void nameControl(Gtk::Widget& control, const Glib::ustring& name) {
  if (auto accessible = control.get_accessible()) accessible->set_name(name);
}

// The same for what is not a control (a picture, a row).
inline void nameForScreenReader(Gtk::Widget& widget, const Glib::ustring& name) {
  if (auto accessible = widget.get_accessible()) accessible->set_name(name);
}

}  // namespace ulo
