/*
 * Builds a confirmation dialog and opens it through the container's dialog service. The title, the
 * text and a row with cancel and confirm go into one box, and the route that opening it returns is
 * what both buttons act on and the caller gets back. Cancel closes that route without a value,
 * while confirm leaves closing to the caller's callback.
 */
#include "murmel/services/alert_dialog.h"

#include <gtkmm/button.h>
#include <gtkmm/buttonbox.h>
#include <gtkmm/label.h>

#include "murmel/l10n/s.h"
#include "murmel/services/dialog_service.h"

namespace murmel {
namespace {

Gtk::Label* alertLabel(const std::string& text, const char* cssClass) {
  auto* out = Gtk::make_managed<Gtk::Label>(text);
  out->get_style_context()->add_class(cssClass);
  // GTK centres a label's text by default; 0 moves it to the start.
  out->set_xalign(0);
  out->set_line_wrap(true);
  return out;
}

Gtk::Button* textButton(const std::string& text) {
  auto* button = Gtk::make_managed<Gtk::Button>(text);
  button->set_relief(Gtk::RELIEF_NONE);
  return button;
}

}  // namespace

std::shared_ptr<DialogRoute> showAlertDialog(state::ProviderContainer& container, const std::string& title,
                                             const std::string& text, const std::string& confirmLabel,
                                             bool destructive,
                                             std::function<void(const std::shared_ptr<DialogRoute>&)> onConfirm) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  box->set_name("alert-dialog");
  // At least 360 pixels wide; -1 leaves the height to the wrapped text.
  box->set_size_request(360, -1);
  box->pack_start(*alertLabel(title, "title-large"), Gtk::PACK_SHRINK);
  box->pack_start(*alertLabel(text, "body-medium"), Gtk::PACK_SHRINK);
  auto* actions = Gtk::make_managed<Gtk::ButtonBox>(Gtk::ORIENTATION_HORIZONTAL);
  actions->set_layout(Gtk::BUTTONBOX_END);
  actions->set_spacing(8);
  auto* cancel = textButton(S().cancel());
  auto* confirm = textButton(confirmLabel);
  if (destructive) confirm->get_style_context()->add_class("error-text");
  actions->add(*cancel);
  actions->add(*confirm);
  box->pack_start(*actions, Gtk::PACK_SHRINK);
  box->show_all();
  std::shared_ptr<DialogRoute> route = container.read(dialogServiceProvider)->open(*box);
  // The click handlers hold the route weakly, so they don't keep it alive, and a click after it is
  // gone does nothing.
  std::weak_ptr<DialogRoute> weak = route;
  cancel->signal_clicked().connect([weak] {
    if (auto open = weak.lock()) open->close();
  });
  confirm->signal_clicked().connect([weak, onConfirm = std::move(onConfirm)] {
    // onConfirm must not be empty, and runs again on each click until it closes the route.
    if (auto open = weak.lock()) onConfirm(open);
  });
  return route;
}

}  // namespace murmel
