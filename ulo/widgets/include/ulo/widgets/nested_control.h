#pragma once
// A control inside a view that answers a click itself (a button on a card, the chevron in a card's title
// row): the control's press and release come on to the view around it, which must leave them alone, or
// one click makes two changes, often the second undoing the first.
//
//   bool Card::on_button_release_event(GdkEventButton* event) {
//     if (ulo::onNestedControl(event, *this)) return false;  // the control's own click
//     open();
//     return true;
//   }

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

namespace ulo {

// Whether the widget the event came to is `control` or lies inside it.
[[nodiscard]] inline bool cameFrom(const GdkEventButton* event, const Gtk::Widget& control) {
  GtkWidget* target = gtk_get_event_widget(reinterpret_cast<GdkEvent*>(const_cast<GdkEventButton*>(event)));
  GtkWidget* own = GTK_WIDGET(const_cast<Gtk::Widget&>(control).gobj());
  return target != nullptr && (target == own || gtk_widget_is_ancestor(target, own));
}

// Whether the event came to a control that answers a click of its own (a button, a switch, a slider, a
// text field, a choice box) lying inside `outer`, below it.
[[nodiscard]] inline bool onNestedControl(const GdkEventButton* event, const Gtk::Widget& outer) {
  const GtkWidget* own = GTK_WIDGET(const_cast<Gtk::Widget&>(outer).gobj());
  for (GtkWidget* w = gtk_get_event_widget(reinterpret_cast<GdkEvent*>(const_cast<GdkEventButton*>(event)));
       w != nullptr && w != own; w = gtk_widget_get_parent(w)) {
    if (GTK_IS_BUTTON(w) || GTK_IS_SWITCH(w) || GTK_IS_RANGE(w) || GTK_IS_ENTRY(w) || GTK_IS_TEXT_VIEW(w) ||
        GTK_IS_COMBO_BOX(w)) {
      return true;
    }
  }
  return false;
}

}  // namespace ulo
