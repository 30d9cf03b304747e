/*
 * Builds the question as a plain box of title, text and two buttons, and leaves showing it to the
 * dialog service. The buttons report back through the dialog route found from the button itself,
 * so the box needs no reference to whoever waits for the answer.
 */
#include "murmel/authentication/retry_authentication_dialog.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/buttonbox.h>
#include <gtkmm/label.h>

#include "murmel/services/overlay_host.h"

namespace murmel {

Gtk::Widget* makeRetryAuthenticationDialog() {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  box->set_name("retry-authentication-dialog");
  auto* title = Gtk::make_managed<Gtk::Label>("login");
  title->get_style_context()->add_class("title-large");
  title->set_xalign(0);
  box->pack_start(*title, Gtk::PACK_SHRINK);

  auto* content =
      Gtk::make_managed<Gtk::Label>("unable to initialize user\n\nplease check your connection and try again");
  content->get_style_context()->add_class("body-medium");
  content->set_xalign(0);
  // Wrapping and the limit of 48 characters keep the long line from stretching the dialog.
  content->set_line_wrap(true);
  content->set_max_width_chars(48);
  box->pack_start(*content, Gtk::PACK_SHRINK);

  auto* actions = Gtk::make_managed<Gtk::ButtonBox>(Gtk::ORIENTATION_HORIZONTAL);
  actions->set_layout(Gtk::BUTTONBOX_END);
  actions->set_spacing(8);
  auto* logout = Gtk::make_managed<Gtk::Button>("logout");
  logout->signal_clicked().connect([logout] {
    // The route is looked up at the click, since the box is not yet in a dialog while it is built.
    // Closing without a value reaches the retry prompt as an empty optional, which it reads as
    // false.
    if (auto route = DialogRoute::of(*logout)) route->close();
  });
  auto* retry = Gtk::make_managed<Gtk::Button>("retry");
  retry->get_style_context()->add_class("elevated");
  retry->signal_clicked().connect([retry] {
    if (auto route = DialogRoute::of(*retry)) route->close(true);
  });
  actions->add(*logout);
  actions->add(*retry);
  box->pack_start(*actions, Gtk::PACK_SHRINK);
  // Shows the children as well; GTK 3 widgets start hidden.
  box->show_all();
  return box;
}

}  // namespace murmel
