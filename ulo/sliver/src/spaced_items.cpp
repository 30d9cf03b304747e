/*
 * Builds the small pieces around list entries: fixed-height gaps that assistive technology sees as
 * separators, and boxes that inset an entry at both sides.
 */
#include "ulo/sliver/spaced_items.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>

namespace ulo {

void markAsGap(Gtk::Widget& gap) {
  if (auto accessible = gap.get_accessible()) accessible->set_role(Atk::ROLE_SEPARATOR);
}

std::unique_ptr<Gtk::Widget> gapItem(int height) {
  auto gap = std::make_unique<Gtk::Box>();
  // A width of -1 sets no minimum.
  gap->set_size_request(-1, height);
  markAsGap(*gap);
  return gap;
}

std::unique_ptr<Gtk::Widget> insetItem(Gtk::Widget& entry, int margin) {
  auto box = std::make_unique<Gtk::Box>();
  box->pack_start(entry, Gtk::PACK_EXPAND_WIDGET);
  box->set_margin_start(margin);
  box->set_margin_end(margin);
  box->show_all();
  return box;
}

}  // namespace ulo
