#pragma once
// Keyboard focus for a row that takes the focus itself (Enter opens what it shows) and holds controls of
// its own (buttons, links). GTK 3 never moves the focus into the children of a container that can take
// the focus, so such a row's controls would be out of the keyboard's reach. Call it from the row's focus
// handler: going forward the focus lands on the row, then on its controls in turn, then leaves; going
// back it runs the other way, the row last.
//
//   bool Card::on_focus(Gtk::DirectionType direction) { return ulo::focusRow(*this, direction); }
//   // or, for a plain event box: box.signal_focus().connect([&box](auto d) { return ulo::focusRow(box, d); }, false);

#include <gtkmm/bin.h>

namespace ulo {

[[nodiscard]] inline bool focusRow(Gtk::Bin& row, Gtk::DirectionType direction) {
  Gtk::Widget* content = row.get_child();
  const bool back = direction == Gtk::DIR_TAB_BACKWARD || direction == Gtk::DIR_UP || direction == Gtk::DIR_LEFT;
  const auto intoContent = [&] { return content != nullptr && content->get_visible() && content->child_focus(direction); };
  if (row.is_focus()) return back ? false : intoContent();
  if (row.get_focus_child() != nullptr) {  // on one of its controls
    if (intoContent()) return true;
    if (!back) return false;
    row.grab_focus();
    return true;
  }
  if (back && intoContent()) return true;
  row.grab_focus();
  return true;
}

}  // namespace ulo
