#pragma once
// The frame of the search pages whose content is a short column (the filter page): the
// app bar fixed above, the column scrolling vertically under it, on the scaffold's background.

#include <gtkmm/scrolledwindow.h>

#include "ulo/widgets/page_frame.h"

namespace murmel::search {

// `content` and `appBar`: new managed widgets; the result is one too.
inline Gtk::Widget* scrolledScaffold(Gtk::Widget& content, Gtk::Widget* appBar) {
  auto* scroller = Gtk::manage(new Gtk::ScrolledWindow());
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(content);
  return Gtk::manage(new ulo::BrindleScaffold(*scroller, appBar));
}

}  // namespace murmel::search
