/*
 * Signs a user in through a web-view window: run() opens the service's login page, then keeps
 * reading the window's cookies and tries a login with those that belong to the service's host,
 * until one succeeds or the flow ends. The close callback, the timer and the coroutine meet in
 * Shared, whose end() turns a pending wait into false. Callbacks hold Shared weakly, so a late one
 * finds either live state or nothing.
 */
#include "murmel/login/webview_sign_in.h"

#include <glib.h>

#include "murmel/ascii/ascii.h"
#include "murmel/authentication/authentication.h"
#include "murmel/log/debug_print.h"
#include "murmel/login/login.h"
#include "tarvix/generated/api/service_settings.h"

namespace murmel {

// What the window's callbacks reach; it outlives the flow when they come late.
struct WebviewSignIn::Shared {
  // Null until run() has created the window, which is why stop() tests it.
  std::shared_ptr<plugins::Webview> webview;
  bool ended = false;  // the window closed, or the flow was stopped
  std::optional<async::Promise<bool>> waking;  // the wait in progress
  async::Timer timer;
  async::Promise<void> closed;

  // The flag is set before the wait is woken, so code resumed by it already sees the flow as
  // ended. Emptying `waking` before setValue means a promise is settled once, even when stop() and
  // the close callback both get here.
  void end() {
    ended = true;
    timer.cancel();
    if (waking) std::exchange(waking, std::nullopt)->setValue(false);
  }
};

std::string cookieStringOf(const std::vector<plugins::WebCookie>& cookies) {
  std::string out;
  for (const plugins::WebCookie& cookie : cookies) {
    if (!out.empty()) out += "; ";
    out += cookie.name + "=" + cookie.value;
  }
  return out;
}

// Keeps the cookies a browser would send to webHost, compared in lower case without port or
// brackets: "X.com:443" becomes "x.com" and "[::1]:8080" becomes "::1".
std::vector<plugins::WebCookie> serviceCookiesOf(const std::vector<plugins::WebCookie>& cookies,
                                                std::string_view webHost) {
  std::string host = ascii::toLower(webHost);
  if (host.starts_with('[')) {
    host = host.substr(1, host.find(']') - 1);
  } else if (const auto colon = host.rfind(':'); colon != std::string::npos) {
    host.erase(colon);
  }
  const bool address = g_hostname_is_ip_address(host.c_str());
  std::vector<plugins::WebCookie> kept;
  for (const plugins::WebCookie& cookie : cookies) {
    std::string domain = ascii::toLower(cookie.domain);
    if (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
    const bool covers = domain == host || (!address && domain.find('.') != std::string::npos &&
                                          host.size() > domain.size() && host.ends_with("." + domain));
    if (covers) kept.push_back(cookie);
  }
  return kept;
}

plugins::WebviewOptions signInWindowOptions() {
  plugins::WebviewOptions options;
  options.width = 1280;
  options.height = 720;
  options.x = 0;
  options.y = 0;
  options.title = "twitter login";
  options.titleBarHeight = 5;
  return options;
}

WebviewSignIn::WebviewSignIn(state::ProviderContainer& container, async::Clock& clock)
    : container_(container), clock_(clock), shared_(std::make_shared<Shared>()) {}

WebviewSignIn::~WebviewSignIn() { stop(); }

void WebviewSignIn::stop() {
  // Read before end() sets the flag; a window that has already closed is not closed again.
  const bool wasEnded = shared_->ended;
  shared_->end();
  if (!wasEnded && shared_->webview) shared_->webview->close();
}

// Gives true when the time has passed and false when the flow ended before or during the wait.
// There is one `waking` slot, so waits must follow one another, as they do in run().
async::Task<bool> WebviewSignIn::wait(async::Duration duration) {
  if (shared_->ended) co_return false;
  async::Promise<bool> waking;
  shared_->waking = waking;
  // Shared owns the timer, so a strong pointer in its callback would form a cycle.
  std::weak_ptr<Shared> weak = shared_;
  shared_->timer = clock_.schedule(duration, [weak] {
    if (auto shared = weak.lock(); shared && shared->waking) std::exchange(shared->waking, std::nullopt)->setValue(true);
  });
  const async::Future<bool> woken = waking.future();
  co_return co_await woken;
}

async::Task<std::vector<plugins::WebCookie>> WebviewSignIn::readCookies() {
  async::Promise<std::vector<plugins::WebCookie>> read;
  shared_->webview->getAllCookies([read](std::vector<plugins::WebCookie> cookies, std::exception_ptr error) mutable {
    error ? read.setError(error) : read.setValue(std::move(cookies));
  });
  const auto reading = read.future();
  co_return co_await reading;
}

async::Task<bool> WebviewSignIn::run() {
  std::shared_ptr<plugins::WebviewWindow> window = container_.read(webviewWindowProvider);
  if (!window) throw plugins::UnavailableError("no web-view window");
  std::shared_ptr<Shared> shared = shared_;
  shared->webview = window->create(signInWindowOptions());
  std::weak_ptr<Shared> weak = shared;
  // Ending first makes a pending wait return false; `closed` then releases a run() that is waiting
  // for its own close.
  shared->webview->onClose([weak] {
    if (auto alive = weak.lock()) {
      alive->end();
      alive->closed.setValue();
    }
  });
  shared->webview->setApplicationNameForUserAgent(kSignInUserAgent);
  shared->webview->launch(tarvix::ServiceSettings::fromEnvironment().webOrigin() + "/login");

  auto first = wait(kFirstWait);
  if (!co_await std::move(first)) co_return false;
  while (true) {
    // A refused login waits here and again at the bottom, two kPassWait between attempts; a pass
    // that throws skips the bottom one and waits once.
    auto pause = wait(kPassWait);
    if (!co_await std::move(pause)) co_return false;
    try {
      auto reading = readCookies();
      const std::vector<plugins::WebCookie> cookies = co_await std::move(reading);
      auto signingIn = container_.read(loginProvider)->loginDesktop(
          cookieStringOf(serviceCookiesOf(cookies, tarvix::ServiceSettings::fromEnvironment().webHost)));
      if (co_await std::move(signingIn)) {
        // Closing the window also sets `ended`, but the result is already decided: a login that
        // succeeds after the user closed the window still counts. Otherwise run() returns once the
        // close callback has come.
        if (!shared->ended) {
          const async::Future<void> closing = shared->closed.future();
          shared->webview->close();
          co_await closing;
        }
        co_return true;
      }
    } catch (const async::Cancelled&) {
      // Cancellation leaves the loop instead of being logged and retried like a failed pass.
      throw;
    } catch (const std::exception& error) {
      // The error of reading the page, never the cookies themselves.
      log::debugPrint(std::string("evaluateJavaScript error: ") + error.what() + " ");
      continue;
    }
    auto after = wait(kPassWait);
    if (!co_await std::move(after)) co_return false;
  }
}

}  // namespace murmel
