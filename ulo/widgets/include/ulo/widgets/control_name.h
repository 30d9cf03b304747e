#pragma once
// A control that shows no text of its own (an icon button, a picture that opens something) says what it
// does as the name a screen reader reads (GTK names a button after its label only). It shows no tooltip:
// hover texts are only where the screens call for them (a shortened count's exact number).

#include <atkmm/object.h>
#include <gtkmm/widget.h>

namespace ulo {

// A text without its invisible direction marks and isolates: they keep a handle or a time in its place
// among right-to-left words where the text is drawn, and a screen reader would only stumble over them.
inline Glib::ustring withoutDirectionMarks(const Glib::ustring& text) {
  Glib::ustring out;
  for (gunichar c : text) {
    const bool mark = c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) ||
                      (c >= 0x2066 && c <= 0x2069);
    if (!mark) out += c;
  }
  return out;
}

inline void nameControl(Gtk::Widget& control, const Glib::ustring& name) {
  if (auto accessible = control.get_accessible()) accessible->set_name(withoutDirectionMarks(name));
}

// The same for what is not a control (a picture, a row).
inline void nameForScreenReader(Gtk::Widget& widget, const Glib::ustring& name) {
  if (auto accessible = widget.get_accessible()) accessible->set_name(withoutDirectionMarks(name));
}

}  // namespace ulo
