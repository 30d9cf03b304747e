/*
 * Builds the dialog content that explains the rate limit, as one column of title, wrapped text and
 * an ok button.
 */
#include "rate_limit_dialog.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/buttonbox.h>
#include <gtkmm/label.h>

#include "murmel/services/overlay_host.h"

namespace murmel {

Gtk::Widget* makeRateLimitReachedDialog() {
  auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16));
  auto* title = Gtk::manage(new Gtk::Label(kRateLimitDialogTitle));
  title->get_style_context()->add_class("title-large");
  title->set_xalign(0);
  box->pack_start(*title, Gtk::PACK_SHRINK);

  auto* content = Gtk::manage(new Gtk::Label(kRateLimitDialogText));
  content->get_style_context()->add_class("body-medium");
  content->set_xalign(0);
  content->set_line_wrap(true);
  content->set_max_width_chars(48);
  box->pack_start(*content, Gtk::PACK_SHRINK);

  auto* actions = Gtk::manage(new Gtk::ButtonBox(Gtk::ORIENTATION_HORIZONTAL));
  actions->set_layout(Gtk::BUTTONBOX_END);
  auto* ok = Gtk::manage(new Gtk::Button("ok"));
  ok->set_relief(Gtk::RELIEF_NONE);
  // The route is looked up at the click, since the button belongs to no dialog while it is being
  // built.
  ok->signal_clicked().connect([ok] {
    if (auto route = DialogRoute::of(*ok)) route->close();
  });
  actions->add(*ok);
  box->pack_start(*actions, Gtk::PACK_SHRINK);
  // gtkmm widgets start hidden, so the whole tree is shown before the box is handed over.
  box->show_all();
  return box;
}

}  // namespace murmel
