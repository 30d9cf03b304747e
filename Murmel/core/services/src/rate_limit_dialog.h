#pragma once
// The dialog behind the "info" action of the rate-limit message.

namespace Gtk {
class Widget;
}

namespace murmel {

inline constexpr const char* kRateLimitDialogTitle = "rate limit reached";
inline constexpr const char* kRateLimitDialogText =
    "Due to limitations from Twitter, Murmel runs into rate limits (e.g. when liking a Tweet).\n\n"
    "Unfortunately you'll have to wait a bit and try again later.";

// A managed widget: title, the explanation, and an "ok" button that closes the dialog holding it.
[[nodiscard]] Gtk::Widget* makeRateLimitReachedDialog();

}  // namespace murmel
