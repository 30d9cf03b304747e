#pragma once
// twitterErrorHandler: turns a failed request to the service into one of a fixed set of one-line
// messages and shows it. Notifiers call it after their request failed:
//
//   } catch (...) { twitterErrorHandler(ref, std::current_exception()); }
//
// The message is chosen by the kind of the error as it is thrown: a bare http::Response (a status), a
// time-out or socket failure of the network layer (Gio::Error, Gio::ResolverError). A failure of the
// web-API client (http::RequestError) is the unexpected error, save a 429 it carries, which shows the
// rate limit and the time until its reset; a page that carried the service's rate-limit notice
// (tarvix::RateLimitedError) shows it in its words.

#include <chrono>
#include <exception>
#include <optional>
#include <string>

#include "murmel/async/clock.h"
#include "murmel/http/headers.h"
#include "murmel/state/container.h"

namespace murmel {

struct TwitterErrorMessage {
  std::string text;
  // Shown as a bar with an "info" action that explains rate limits.
  bool rateLimitInfoAction = false;

  bool operator==(const TwitterErrorMessage&) const = default;
};

// The time from `now` until the reset named by "x-rate-limit-reset" (seconds since the epoch); none when
// the header is missing, not an integer, or out of range.
[[nodiscard]] std::optional<std::chrono::milliseconds> limitResetDuration(const http::Headers& headers,
                                                                          async::WallTime now);

// The message for `error` (which may be empty).
[[nodiscard]] TwitterErrorMessage twitterErrorMessage(const std::exception_ptr& error, async::WallTime now);

// Logs "handling twitter error" (info, logger "error handler"), then shows the message through the
// MessageService of `container`, on the default clock's time. Never throws.
void twitterErrorHandler(state::ProviderContainer& container, const std::exception_ptr& error,
                         const std::string& stackTrace = {});
void twitterErrorHandler(state::Ref& ref, const std::exception_ptr& error,
                         const std::string& stackTrace = {});

}  // namespace murmel
