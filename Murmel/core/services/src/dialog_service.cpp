#include "murmel/services/dialog_service.h"

#include <stdexcept>

namespace murmel {

std::shared_ptr<DialogRoute> DialogService::open(Gtk::Widget& child, DialogOptions options) {
  OverlayHost* host = root_.overlay();
  if (host == nullptr) {
    // The caller handed over a managed widget that nothing will hold now.
    if (child.get_parent() == nullptr) delete &child;
    throw std::logic_error("a dialog was opened before the window's root view exists");
  }
  return host->pushDialog(child, options);
}

const state::Provider<std::shared_ptr<DialogService>> dialogServiceProvider(
    [](state::Ref&) { return std::make_shared<DialogService>(); }, {.name = "DialogServiceProvider"});

}  // namespace murmel
