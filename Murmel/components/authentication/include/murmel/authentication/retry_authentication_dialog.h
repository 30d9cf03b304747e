#pragma once
// The "login" dialog shown when the signed-in user cannot be loaded: "logout" closes it without a value,
// "retry" closes it with true.

#include <gtkmm/widget.h>

namespace murmel {

// A managed widget for DialogService::show<bool>.
[[nodiscard]] Gtk::Widget* makeRetryAuthenticationDialog();

}  // namespace murmel
