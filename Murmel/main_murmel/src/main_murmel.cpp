#include <gtkmm/label.h>

#include "engine/entry_point.h"
#include "engine/view.h"

extern "C" void murmel_app_entry(engine::Context& context) {
  auto* root = Gtk::make_managed<Gtk::Label>("Murmel");
  root->show();
  context.view.setRoot(*root);
}
