#pragma once
// The desktop web-view sign-in: the service's own login page in a separate window, whose cookies are read
// every few seconds until they sign in.
//
//   WebviewSignIn flow(container);
//   bool signedIn = co_await flow.run();   // false once the person closed the window (or stop() was called)
//
// Timing: 5 s after the page was opened the first check follows 2 s later, then one about every 4 s
// while no sign-in succeeds, and 2 s after a check that failed with an error. Checks run one after the
// other: a new one starts only when the sign-in of the last has answered. The polling ends when the window
// closes or the flow is stopped (the page was left), so that the page can offer the sign-in again.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "murmel/async/clock.h"
#include "murmel/async/promise.h"
#include "murmel/async/task.h"
#include "murmel/state/container.h"
#include "plugins/webview_window.h"

namespace murmel {

// "name=value" for each cookie, in the order given, joined by "; ".
[[nodiscard]] std::string cookieStringOf(const std::vector<plugins::WebCookie>& cookies);

// The cookies the session client would send to `webHost` (host[:port]): those of that host and of the
// domains above it. A sign-in page passes through other hosts (identity providers, captchas) whose
// cookies must not end up in the secret store beside the session.
[[nodiscard]] std::vector<plugins::WebCookie> serviceCookiesOf(const std::vector<plugins::WebCookie>& cookies,
                                                               std::string_view webHost);

// The options of the sign-in window and the user agent its page is loaded with.
[[nodiscard]] plugins::WebviewOptions signInWindowOptions();
inline constexpr const char* kSignInUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/100.0.4896.75 Safari/537.36";

class WebviewSignIn {
 public:
  static constexpr std::chrono::seconds kFirstWait{5};
  static constexpr std::chrono::seconds kPassWait{2};

  explicit WebviewSignIn(state::ProviderContainer& container, async::Clock& clock = async::defaultClock());
  ~WebviewSignIn();
  WebviewSignIn(const WebviewSignIn&) = delete;
  WebviewSignIn& operator=(const WebviewSignIn&) = delete;

  // Opens the window and polls. True after a sign-in (the window is closed by then); false when the window
  // was closed or stop() was called first. Throws when no window can be opened.
  async::Task<bool> run();
  // Ends the polling and closes the window.
  void stop();

 private:
  struct Shared;
  // Waits `duration`; returns early, with false, once the window is gone or the flow was stopped.
  async::Task<bool> wait(async::Duration duration);
  async::Task<std::vector<plugins::WebCookie>> readCookies();

  state::ProviderContainer& container_;
  async::Clock& clock_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace murmel
