#pragma once
// The dialog behind the "info" action of the rate-limit message.

namespace Gtk {
class Widget;
}

namespace murmel {

inline constexpr const char* kRateLimitDialogTitle = "rate limit reached";

// A managed widget: title, the explanation, and an "ok" button that closes the dialog holding it.
[[nodiscard]] Gtk::Widget* makeRateLimitReachedDialog();

}  // namespace murmel
