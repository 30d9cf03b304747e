#pragma once
// A view that acts as a control without being one of GTK's (a card that opens its tweet, a picture that
// opens the gallery, a theme card, a tab that is a button) is read by a screen reader as one: a role, a
// name, the states it shows (chosen, expanded) and one action ("click") that does what a click does.
// GTK reads an event box or a drawing area as a panel that offers nothing to press, so the class of such
// a view takes the accessible made here (its widgets without readAsControl() read as before):
//
//   class Card : public Glib::ExtraClassInit, public Gtk::EventBox {
//     Card() : Glib::ObjectBase("Card"),
//              Glib::ExtraClassInit(ulo::controlClassInit, ulo::controlClassData(ulo::AccessibleBase::container)) {
//       ulo::readAsControl(*this, name, {ATK_ROLE_PUSH_BUTTON, [this] { open(); }});
//     }
//   };

#include <atk/atk.h>
#include <glibmm/ustring.h>
#include <gtkmm/widget.h>

#include <functional>
#include <vector>

namespace ulo {

struct ScreenReaderControl {
  AtkRole role = ATK_ROLE_PUSH_BUTTON;
  std::function<void()> activate = nullptr;                     // what a click does; none: nothing to press
  std::function<std::vector<AtkStateType>()> states = nullptr;  // what it says of itself now, beyond GTK's own
  // What it shows inside is all said by its name and states (a card's label and marks): a screen reader
  // finds nothing further inside, as inside GTK's own buttons.
  bool hidesContents = false;
};

// The accessible the widget's class had: an event box or a box, a drawing area, a button (which has its
// action already: only its role, name and states change), a scale. Whichever it was, it is described
// only by what is set as its description (GTK's own describe a scale by its drawn value, a widget by
// its hover text).
enum class AccessibleBase { container, widget, button, scale };

// For Glib::ExtraClassInit, with the class data from controlClassData().
void controlClassInit(void* klass, void* data);
[[nodiscard]] void* controlClassData(AccessibleBase base);

// How a screen reader reads `widget` (of a class set up as above): `name` without its direction marks.
// The action runs on a later turn of the main loop, never inside the screen reader's call.
void readAsControl(Gtk::Widget& widget, const Glib::ustring& name, ScreenReaderControl control);
// A sheet or dialog: read as a dialog named `name` (its header or title, or what opened it).
void readAsDialog(Gtk::Widget& widget, const Glib::ustring& name);
// Tells a screen reader that a state `states` reports has changed.
void notifyControlState(Gtk::Widget& widget, AtkStateType state, bool on);

}  // namespace ulo
