#include "ulo/sliver/spaced_items.h"

#include <gtkmm/box.h>

namespace ulo {

std::unique_ptr<Gtk::Widget> gapItem(int height) {
  auto gap = std::make_unique<Gtk::Box>();
  gap->set_size_request(-1, height);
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
