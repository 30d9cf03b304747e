// The fake service itself: scripted replies in order, what it records, and held replies.

#include <gtest/gtest.h>

#include "murmel/http/client.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"

namespace murmel::testing {
namespace {

// The first two GETs use up the queued replies in order; the POST then reaches the standing route,
// whose "*" takes whichever method is sent.
TEST(FakeService, AnswersQueuedRepliesFirstThenTheStandingOne) {
  FakeService service;
  service.enqueue("GET", "/x", Reply::errors(88, "Rate limit exceeded"));
  service.enqueue("GET", "/x", Reply::empty(204));
  service.on("*", "/x", Reply::json(R"({"ok":1})").withCookie("ct0=abc; Path=/").withHeader("x-rate-limit-remaining", "3"));
  auto client = http::HttpClient::create({.baseUrl = service.url()});

  auto errorsOnly = runSync(client->get("/x"));
  EXPECT_EQ(errorsOnly.body, R"({"errors":[{"message":"Rate limit exceeded","code":88}]})");
  // This reply set no rate-limit headers, so the 499 and the names below are what the service adds
  // by itself.
  EXPECT_EQ(errorsOnly.headers->get("x-rate-limit-remaining"), "499");
  for (const char* name : {"x-connection-hash", "x-content-type-options", "x-frame-options", "x-rate-limit-limit",
                           "x-rate-limit-reset", "x-response-time", "x-tfe-preserve-body", "x-transaction-id",
                           "x-twitter-response-tags", "x-xss-protection"}) {
    EXPECT_TRUE(errorsOnly.headers->contains(name)) << name;
  }
  auto empty = runSync(client->get("/x"));
  EXPECT_EQ(empty.statusCode, 204);
  EXPECT_TRUE(empty.body.empty());
  auto standing = runSync(client->post("/x", http::Body::json("{}")));
  EXPECT_EQ(standing.headers->values("set-cookie"), std::vector<std::string>{"ct0=abc; Path=/"});
  // values() lists each header of that name, so a single "3" shows that withHeader took the place
  // of the service's own value and did not add a second one beside it.
  EXPECT_EQ(standing.headers->values("x-rate-limit-remaining"), std::vector<std::string>{"3"});
  // With neither a queued nor a standing reply for the path, the request fails instead of getting
  // an empty answer.
  EXPECT_THROW(runSync(client->get("/elsewhere")), http::RequestError);
}

TEST(FakeService, APrefixRouteAnswersWhatNoExactRouteDoes) {
  FakeService service;
  service.onPrefix("GET", "/media/", Reply::media("picture", "image/png"));
  // "/media/exact.png" fits both routes, and the exact one is registered second, so it has to win
  // over a prefix that was there first.
  service.on("GET", "/media/exact.png", Reply::json("{}"));
  auto client = http::HttpClient::create({.baseUrl = service.url()});
  EXPECT_EQ(runSync(client->get("/media/a/b_400x400.jpg")).body, "picture");
  EXPECT_EQ(runSync(client->get("/media/exact.png")).body, "{}") << "an exact route comes first";
  EXPECT_THROW(runSync(client->post("/media/a.jpg", http::Body::json("{}"))), http::RequestError) << "another method";
  EXPECT_THROW(runSync(client->get("/mediax")), http::RequestError) << "not under the prefix";
}

TEST(FakeService, RecordsEveryRequest) {
  FakeService service;
  service.on("POST", "/i/api/1.1/friendships/create.json", Reply::json("{}"));
  // The base URL carries a path of its own; the service must record it joined to the request's
  // path.
  auto client = http::HttpClient::create({.baseUrl = service.url() + "/i/api"});
  http::Options options;
  options.headers.set("x-csrf-token", "t");
  runSync(client->post("/1.1/friendships/create.json", http::Body::form({{"user_id", "7"}}), options, {{"q", "a b"}}));
  // An ASSERT, since lastRequest() below is only meaningful once a request has been recorded.
  ASSERT_EQ(service.requestCount(), 1u);
  auto request = service.lastRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/i/api/1.1/friendships/create.json");
  // query keeps the encoded form as sent, while queryValue decodes it: "a%20b" becomes "a b".
  EXPECT_EQ(request.query, "q=a%20b");
  EXPECT_EQ(request.queryValue("q"), "a b");
  // Set as "x-csrf-token" and read in another case, so the lookup must ignore case.
  EXPECT_EQ(request.header("X-CSRF-Token"), "t");
  EXPECT_EQ(request.body, "user_id=7");
  service.clearRequests();
  EXPECT_EQ(service.requestCount(), 0u);
}

TEST(FakeService, HeldRepliesWaitUntilReleased) {
  FakeService service;
  service.on("GET", "/slow", Reply::held(Reply::rateLimited(1704070000)));
  auto client = http::HttpClient::create({.baseUrl = service.url()});
  std::optional<async::Outcome<http::Response>> outcome;
  // Started without runSync, which would turn the loop until its limit, because the reply cannot
  // come before releaseHeld(). The callback writes to outcome by reference, so outcome has to
  // outlive the request.
  async::start(client->get("/slow"), std::function<void(async::Outcome<http::Response>)>(
                                         [&](async::Outcome<http::Response> o) { outcome.emplace(std::move(o)); }));
  // Waits until the request has reached the service; without this, the check for a missing outcome
  // would pass merely because nothing had been sent yet.
  ASSERT_TRUE(runUntil([&] { return service.heldCount() == 1; }));
  runUntilIdle();
  EXPECT_FALSE(outcome);
  service.releaseHeld();
  ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }));
  try {
    // A 429 reaches the caller as an error and not as a value, so the response is read from the
    // exception.
    std::rethrow_exception(outcome->error());
  } catch (const http::RequestError& error) {
    EXPECT_EQ(error.response()->statusCode, 429);
    EXPECT_EQ(error.response()->headers->get("x-rate-limit-reset"), "1704070000");
    EXPECT_EQ(error.response()->headers->get("x-rate-limit-remaining"), "0");
  }
}

}  // namespace
}  // namespace murmel::testing
