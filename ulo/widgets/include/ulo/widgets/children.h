#pragma once
// Taking children out of containers for good. gtkmm's Container::remove() keeps a managed child alive,
// floating, so that it can be added elsewhere; a child that is done with goes through these instead and
// is destroyed with everything it listens to (a child gtkmm holds itself, one that is not managed, is
// only taken out).
//
//   ulo::destroyChildren(column_);         // before building the column anew
//   ulo::destroyChild(grid, *tile);        // a tile scrolled far out of view

#include <gtkmm/container.h>

namespace ulo {

void destroyChild(Gtk::Container& parent, Gtk::Widget& child);
void destroyChildren(Gtk::Container& parent);
// A managed widget that Container::remove() took out and that will not be added again.
void destroyRemoved(Gtk::Widget& widget);

}  // namespace ulo
