/*
 * Takes a pasted cookie string through a length check and then the sign-in, and turns a refusal or
 * an exception alike into the login error.
 */
#include "murmel/login/cookie_entry.h"

#include "murmel/login/login.h"
#include "murmel/services/message_service.h"
#include "murmel/services/root_view_handle.h"
#include "murmel/services/toast_utils.h"

namespace murmel {
namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é" is the bytes C3 A9 and
// counts once.
std::size_t characters(const std::string& text) {
  std::size_t count = 0;
  for (const unsigned char byte : text) count += (byte & 0xC0) != 0x80;
  return count;
}

}  // namespace

async::Task<CookieEntryResult> submitCookieEntry(state::ProviderContainer& container, std::string cookie) {
  if (characters(cookie) < kShortestCookieEntry) {
    if (OverlayHost* host = rootViewHandle().overlay()) {
      if (auto current = host->currentMessageBar()) current->close();
    }
    container.read(messageServiceProvider)->showText("invalid Value");
    co_return CookieEntryResult::invalidValue;
  }
  ToastUtils::showLoading("");
  bool signedIn = false;
  try {
    auto signingIn = container.read(loginProvider)->loginByCookies(std::move(cookie));
    signedIn = co_await std::move(signingIn);
  } catch (...) {
    // The overlay is closed in every case; the failure shows as the toast below.
  }
  // Awaited after the try block, since a catch handler may not contain co_await; the overlay is
  // closed before the page changes or the toast shows.
  auto closing = ToastUtils::closeShowLoading();
  co_await std::move(closing);
  if (signedIn) {
    goNamedWithFade(container, "home");
    co_return CookieEntryResult::signedIn;
  }
  ToastUtils::showInfoToast("Login error, Please try again ");
  co_return CookieEntryResult::loginError;
}

}  // namespace murmel
