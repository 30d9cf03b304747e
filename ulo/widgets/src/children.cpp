#include "ulo/widgets/children.h"

namespace ulo {

void destroyChild(Gtk::Container& parent, Gtk::Widget& child) {
  // The C call drops the container's reference without gtkmm's extra one.
  gtk_container_remove(parent.gobj(), child.gobj());
}

void destroyChildren(Gtk::Container& parent) {
  for (Gtk::Widget* child : parent.get_children()) destroyChild(parent, *child);
}

void destroyRemoved(Gtk::Widget& widget) {
  GObject* object = G_OBJECT(widget.gobj());
  g_object_ref_sink(object);
  g_object_unref(object);
}

}  // namespace ulo
