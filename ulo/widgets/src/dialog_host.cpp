#include "ulo/widgets/dialog_host.h"

#include <gtkmm/container.h>

#include "ulo/widgets/controls.h"

namespace ulo {
namespace {

UloDialogHost* firstBelow(Gtk::Widget& widget) {
  if (auto* host = dynamic_cast<UloDialogHost*>(&widget)) return host;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (UloDialogHost* host = firstBelow(*child)) return host;
    }
  }
  return nullptr;
}

}  // namespace

UloDialogHost* UloDialogHost::of(Gtk::Widget& widget) {
  for (Gtk::Widget* at = &widget; at != nullptr; at = at->get_parent()) {
    if (auto* host = dynamic_cast<UloDialogHost*>(at)) return host;
  }
  // A popover's content has the window as its parent, not the page it opened from.
  Gtk::Widget* top = widget.get_toplevel();
  return top != nullptr ? firstBelow(*top) : nullptr;
}

std::shared_ptr<UloOpenDialog> showUloDialog(Gtk::Widget& from, UloDialog& dialog, std::function<void()> onClosed) {
  UloDialogHost* host = UloDialogHost::of(from);
  if (host == nullptr) {
    // Owned by no one yet: a managed widget without a parent is ours to destroy.
    delete &dialog;
    return nullptr;
  }
  // Centred at its natural size, which never exceeds 600 × 800.
  dialog.set_halign(Gtk::ALIGN_CENTER);
  dialog.set_valign(Gtk::ALIGN_CENTER);
  return host->openUloDialog(dialog, std::move(onClosed));
}

}  // namespace ulo
