#include "murmel/services/twitter_error_handler.h"

#include <charconv>
#include <cstdlib>

#include <giomm/error.h>
#include <giomm/resolver.h>

#include "murmel/ascii/ascii.h"
#include "murmel/async/crash.h"
#include "murmel/http/error.h"
#include "murmel/http/response.h"
#include "murmel/log/logger.h"
#include "murmel/misc/text_helpers.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/services/dialog_service.h"
#include "murmel/services/message_service.h"
#include "rate_limit_dialog.h"
#include "tarvix/records/rate_limited.h"

namespace murmel {
namespace {

constexpr const char* kTryLater = "please try again later";
constexpr const char* kUnexpected = "an unexpected error occurred";
constexpr const char* kNoConnection = "unable to connect to the twitter servers\n";
// The calendar range a reset time may fall in (±100,000,000 days around the epoch), in seconds.
constexpr long long kMaxResetSeconds = 8'640'000'000'000LL;

std::optional<long long> parseSeconds(std::string_view text) {
  text = ascii::trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

TwitterErrorMessage fromReply(const http::Response& reply, async::WallTime now) {
  if (reply.statusCode == 429) {
    const auto left = limitResetDuration(*reply.headers, now);
    if (!left) return {std::string("rate limit reached\n") + kTryLater, true};
    if (*left >= std::chrono::seconds(1)) {
      return {"rate limit reached\nplease try again in " + prettyPrintDurationDifference(*left), false};
    }
    return {std::string("rate limit reached\n") + kTryLater, false};
  }
  return {std::string(kUnexpected) + " (" + std::to_string(reply.statusCode) + ")\n" + kTryLater, false};
}

// The socket failures of the network layer, as its own waits throw them.
bool isSocketFailure(int code) {
  switch (code) {
    case Gio::Error::CONNECTION_REFUSED:
    case Gio::Error::HOST_UNREACHABLE:
    case Gio::Error::NETWORK_UNREACHABLE:
    case Gio::Error::BROKEN_PIPE:
    case Gio::Error::NOT_CONNECTED:
    case Gio::Error::PROXY_FAILED:
      return true;
    default:
      return false;
  }
}

// Nobody is signed in: the session's cookie string is gone (a sign-out, "Log in to new account"). A
// container without stores has no session to speak of either way.
bool signedOut(state::ProviderContainer& container) {
  try {
    return container.read(authPreferencesProvider).cookie.empty();
  } catch (const NotImplementedError&) {
    return false;
  }
}

}  // namespace

std::optional<std::chrono::milliseconds> limitResetDuration(const http::Headers& headers,
                                                            async::WallTime now) {
  const auto value = headers.get("x-rate-limit-reset");
  if (!value) return std::nullopt;
  const auto seconds = parseSeconds(*value);
  if (!seconds || std::llabs(*seconds) > kMaxResetSeconds) return std::nullopt;
  const auto reset = std::chrono::milliseconds(*seconds * 1000);
  const auto current = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
  return reset - current;
}

TwitterErrorMessage twitterErrorMessage(const std::exception_ptr& error, async::WallTime now) {
  if (!error) return {kUnexpected, false};
  try {
    std::rethrow_exception(error);
  } catch (const tarvix::RateLimitedError& notice) {
    // A page that carried the service's notice instead of tweets: the rate limit, in the service's words.
    return {"rate limit reached\n" + notice.serviceText(), true};
  } catch (const http::RequestError& failure) {
    // The web-API client's failure carries a reply but is none: it is the unexpected error, save the
    // service's rate limit, which would otherwise hide when the person may try again.
    const auto& reply = failure.response();
    if (reply && reply->statusCode == 429) return fromReply(*reply, now);
    return {kUnexpected, false};
  } catch (const Gio::Error& failure) {
    if (failure.code() == Gio::Error::TIMED_OUT) return {std::string("request timed out\n") + kTryLater, false};
    if (isSocketFailure(failure.code())) return {kNoConnection + std::string(kTryLater), false};
    return {kUnexpected, false};
  } catch (const Gio::ResolverError&) {
    return {kNoConnection + std::string(kTryLater), false};
  } catch (const http::Response& reply) {
    return fromReply(reply, now);
  } catch (...) {
    return {kUnexpected, false};
  }
}

void twitterErrorHandler(state::ProviderContainer& container, const std::exception_ptr& error,
                         const std::string& stackTrace) {
  log::Logger& logger = log::Logger::get("error handler");
  logger.log(log::Level::info, "handling twitter error", error ? async::describe(error) : "null", stackTrace);
  // A request that fails while nobody is signed in comes from a page the sign-out left behind (it found no
  // session to go with): the person asked for nothing, and the sign-in page in front shows no error.
  if (signedOut(container)) {
    logger.fine("not shown: nobody is signed in");
    return;
  }
  try {
    const TwitterErrorMessage message = twitterErrorMessage(error, async::defaultClock().wallNow());
    auto messages = container.read(messageServiceProvider);
    if (!message.rateLimitInfoAction) {
      messages->showText(message.text);
      return;
    }
    auto dialogs = container.read(dialogServiceProvider);
    messages->showSnackbar(
        MessageBar(message.text, MessageBarAction{"info", [dialogs] {
                                                    try {
                                                      (void)dialogs->open(*makeRateLimitReachedDialog());
                                                    } catch (...) {
                                                      log::Logger::get("error handler")
                                                          .warning("cannot explain the rate limit",
                                                                   async::describe(std::current_exception()));
                                                    }
                                                  }}));
  } catch (...) {
    logger.warning("cannot show the error", async::describe(std::current_exception()));
  }
}

void twitterErrorHandler(state::Ref& ref, const std::exception_ptr& error, const std::string& stackTrace) {
  twitterErrorHandler(ref.container(), error, stackTrace);
}

}  // namespace murmel
