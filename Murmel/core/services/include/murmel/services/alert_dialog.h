#pragma once
// A standard alert above all pages: a title, a text and two text buttons, "Cancel" and the confirming
// one. Cancel, Escape or a click outside only close it; the confirming button hands `onConfirm` the
// alert's own route, to close it when the action allows.
//
//   showAlertDialog(container, S().ConfirmAccountDeletion(), text, S().delete_(), true,
//                   [](const std::shared_ptr<DialogRoute>& self) { ...; self->close(); });

#include <functional>
#include <memory>
#include <string>

#include "murmel/services/overlay_host.h"
#include "murmel/state/container.h"

namespace murmel {

std::shared_ptr<DialogRoute> showAlertDialog(state::ProviderContainer& container, const std::string& title,
                                             const std::string& text, const std::string& confirmLabel,
                                             bool destructive,
                                             std::function<void(const std::shared_ptr<DialogRoute>&)> onConfirm);

}  // namespace murmel
