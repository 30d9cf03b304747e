/*
 * Pins how a thrown failure becomes the message shown to the user, how the rate-limit reset header
 * becomes a time left, and what the handler logs. Small helpers build replies and errors as
 * exception pointers, and the current time is passed in as a fixed value, so the durations in the
 * texts are exact. A message is compared whole, its text together with its flag.
 */
#include "murmel/services/twitter_error_handler.h"

#include <gtest/gtest.h>

#include <giomm/error.h>
#include <giomm/resolver.h>

#include <stdexcept>

#include "murmel/http/error.h"
#include "murmel/http/response.h"
#include "murmel/log/logger.h"
#include "murmel/services/message_service.h"
#include "murmel/state/providers.h"
#include "murmel/testing/fake_clock.h"
#include "tarvix/records/rate_limited.h"

namespace murmel {
namespace {

using namespace std::chrono_literals;
using http::ErrorKind;

// 2024-01-01T00:00:00Z, the fake clock's calendar start.
constexpr long long kNow = 1704067200;

// Filled while still mutable, then handed out as const. Without headers the reply holds an empty
// set, not a null pointer.
std::shared_ptr<const http::Response> reply(int status, http::Headers headers = {}) {
  auto response = std::make_shared<http::Response>();
  response->statusCode = status;
  response->headers = std::make_shared<const http::Headers>(std::move(headers));
  return response;
}

// Kind and reply are independent: a time-out can carry a 200, and the default null reply fits a
// failure that came before any answer.
std::exception_ptr requestError(ErrorKind kind, std::shared_ptr<const http::Response> response = nullptr) {
  return std::make_exception_ptr(
      http::RequestError(kind, http::RequestOptions{}, "failed", std::move(response)));
}

// The header holds an absolute time in whole seconds, so resetIn(90) writes 1704067200 + 90 =
// 1704067290. A negative argument gives a reset already past.
http::Headers resetIn(long long seconds) {
  return {{"x-rate-limit-reset", std::to_string(kNow + seconds)}};
}

// Shared by the rows that name no waiting time. The flag beside it tells them apart: true when the
// reset is missing or unreadable, false when it was read but has been reached.
const std::string kLimitLater = "rate limit reached\nplease try again later";

// The kind of the error as it is thrown chooses the row: the web-API client's failures carry a reply
// but are none, so they fall to the unexpected error, all but a 429 (the rate limit stays readable).
TEST(TwitterErrorMessage, ChoosesByTheKindOfTheErrorAsThrown) {
  struct Case {
    const char* name;
    std::exception_ptr error;
    TwitterErrorMessage message;
  };
  // Rows with make_exception_ptr(*reply(...)) throw a copy of the Response itself, not a
  // RequestError around it. That type alone makes the two 503 rows differ: the bare Response names
  // the status, the RequestError does not. For a 429 both types lead to the same text, where 90 s
  // left reads as 1:30 minutes and 30 s as plain seconds.
  const std::vector<Case> cases = {
      {"429 without reset", requestError(ErrorKind::status, reply(429)), {kLimitLater, true}},
      {"429 with reset in 90 s",
       requestError(ErrorKind::status, reply(429, resetIn(90))),
       {"rate limit reached\nplease try again in 1:30 minutes", false}},
      {"429 with reset in 30 s",
       requestError(ErrorKind::status, reply(429, resetIn(30))),
       {"rate limit reached\nplease try again in 30 seconds", false}},
      {"429 with reset now", requestError(ErrorKind::status, reply(429, resetIn(0))), {kLimitLater, false}},
      {"429 with reset past",
       requestError(ErrorKind::status, reply(429, resetIn(-60))),
       {kLimitLater, false}},
      {"429 with a reset that is no number",
       requestError(ErrorKind::status, reply(429, {{"x-rate-limit-reset", "soon"}})),
       {kLimitLater, true}},
      {"429 of the plain request facility",
       std::make_exception_ptr(*reply(429, resetIn(90))),
       {"rate limit reached\nplease try again in 1:30 minutes", false}},
      {"503 of the web-API client", requestError(ErrorKind::status, reply(503)), {"an unexpected error occurred", false}},
      {"503 of the plain request facility",
       std::make_exception_ptr(*reply(503)),
       {"an unexpected error occurred (503)\nplease try again later", false}},
      {"time-out of the web-API client", requestError(ErrorKind::timeout), {"an unexpected error occurred", false}},
      {"time-out while reading a good reply", requestError(ErrorKind::timeout, reply(200)), {"an unexpected error occurred", false}},
      {"connection failure of the web-API client",
       requestError(ErrorKind::connection),
       {"an unexpected error occurred", false}},
      {"time-out of a wait",
       std::make_exception_ptr(Gio::Error(Gio::Error::TIMED_OUT, "timed out")),
       {"request timed out\nplease try again later", false}},
      {"socket refused",
       std::make_exception_ptr(Gio::Error(Gio::Error::CONNECTION_REFUSED, "refused")),
       {"unable to connect to the twitter servers\nplease try again later", false}},
      {"host unknown",
       std::make_exception_ptr(Gio::ResolverError(Gio::ResolverError::NOT_FOUND, "no such host")),
       {"unable to connect to the twitter servers\nplease try again later", false}},
      {"another failure of the network layer",
       std::make_exception_ptr(Gio::Error(Gio::Error::PERMISSION_DENIED, "denied")),
       {"an unexpected error occurred", false}},
      {"a reply that did not decode",
       requestError(ErrorKind::unknown, reply(200)),
       {"an unexpected error occurred", false}},
      {"a 429 in an unknown failure",
       requestError(ErrorKind::unknown, reply(429)),
       {kLimitLater, true}},
      {"cancelled", requestError(ErrorKind::cancel), {"an unexpected error occurred", false}},
      {"other", std::make_exception_ptr(std::runtime_error("boom")), {"an unexpected error occurred", false}},
      {"no error object", nullptr, {"an unexpected error occurred", false}},
  };
  const auto now = async::WallTime(std::chrono::seconds(kNow));
  for (const auto& c : cases) EXPECT_EQ(twitterErrorMessage(c.error, now), c.message) << c.name;
}

// A timeline page that carried the service's rate-limit notice in place of its tweets: the rate-limit
// bar, in the service's words, with the action that explains rate limits.
TEST(TwitterErrorMessage, ARateLimitNoticePageShowsTheServicesWords) {
  // The reply has status 200, so the type of the error and not its status must select the
  // rate-limit text. The notice's own words become the second line.
  const auto notice = std::make_exception_ptr(tarvix::RateLimitedError(reply(200), "Rate limit exceeded Please wait."));
  EXPECT_EQ(twitterErrorMessage(notice, async::WallTime(std::chrono::seconds(kNow))),
            (TwitterErrorMessage{"rate limit reached\nRate limit exceeded Please wait.", true}));
}

TEST(LimitResetDuration, ReadsWholeSecondsSinceTheEpoch) {
  // A quarter of a second past kNow, to show that the time left keeps its fraction: a reset at
  // kNow + 90 leaves 90000 - 250 = 89750 ms. One at kNow - 1 gives -1000 - 250 = -1250 ms, kept
  // negative so that a past reset differs from an unreadable one.
  const auto now = async::WallTime(std::chrono::seconds(kNow)) + 250ms;
  struct Case {
    std::string value;
    std::optional<std::chrono::milliseconds> left;
  };
  // Spaces around the number are allowed, but the rest must be digits to the end: "12.5" is
  // refused whole, not read as 12, and "0x10" is not read as 0 or 16.
  const std::vector<Case> cases = {
      {std::to_string(kNow + 90), 89750ms},
      {" " + std::to_string(kNow + 1) + " ", 750ms},
      {std::to_string(kNow - 1), -1250ms},
      {"", std::nullopt},
      {"12.5", std::nullopt},
      {"0x10", std::nullopt},
      {"99999999999999999999", std::nullopt},  // beyond 64 bits
      {"8640000000001", std::nullopt},         // beyond the calendar
  };
  for (const auto& c : cases) {
    // The header name is written in capitals here and in lower case in resetIn, so the lookup must
    // ignore case.
    EXPECT_EQ(limitResetDuration({{"X-Rate-Limit-Reset", c.value}}, now), c.left) << '"' << c.value << '"';
  }
  EXPECT_EQ(limitResetDuration({}, now), std::nullopt);
}

TEST(TwitterErrorHandler, LogsAndDropsTheMessageWhenThereIsNoWindow) {
  testing::InstalledFakeClock clock;
  log::Capture capture("error handler");
  state::ProviderContainer container;
  twitterErrorHandler(container, requestError(ErrorKind::status, reply(429)), "#0 somewhere");
  // A null error and a missing stack trace must still leave a record, not fail.
  twitterErrorHandler(container, nullptr);
  const auto records = capture.records();
  // ASSERT stops the test here if a record is missing, before the indexing below would run past
  // the end.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].message, "handling twitter error");
  EXPECT_EQ(records[0].level, log::Level::info);
  EXPECT_EQ(records[0].error, "RequestError [status]: failed");
  EXPECT_EQ(records[0].stackTrace, "#0 somewhere");
  EXPECT_EQ(records[1].message, "handling twitter error");
}

}  // namespace
}  // namespace murmel
