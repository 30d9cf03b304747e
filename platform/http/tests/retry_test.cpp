// The retry interceptor on the fake clock: which failures are retried, the 1 s / 2 s / 3 s waits, and
// that a cancelled request is never sent again.

#include <gtest/gtest.h>

#include "murmel/http/client.h"
#include "murmel/http/retry_interceptor.h"
#include "murmel/http/shared_client.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"

namespace murmel::http {
namespace {

using namespace std::chrono_literals;
using testing::FakeService;
using testing::Reply;

// Starts requests without blocking, so that a test can move the fake clock while they run and read
// the stored outcome afterwards. The fixture connects one client to a FakeService and the clock
// and installs the retry interceptor. Tests alternate two steps: run the main loop until the
// request has reached a known point, then advance the clock. Advancing too early would pass over a
// timer that is not set yet, and the retry would then wait for time that never comes.
struct Pending {
  std::optional<async::Outcome<Response>> outcome;
  void start(async::Task<Response> task) {
    async::start(std::move(task),
                 std::function<void(async::Outcome<Response>)>([this](async::Outcome<Response> o) { outcome.emplace(std::move(o)); }));
  }
  [[nodiscard]] bool done() const { return outcome.has_value(); }
};

class RetryTest : public ::testing::Test {
 protected:
  RetryTest() {
    client->options().baseUrl = service.url();
    client->setClock(&clock);
    client->addInterceptor(std::make_shared<RetryInterceptor>(client));
  }

  // Waits until the service has seen `count` requests, then checks nothing more arrives by itself.
  void expectRequests(std::size_t count) {
    // Waiting for at least the count and then letting the loop run idle catches a surplus request,
    // which an immediate check for equality could miss.
    ASSERT_TRUE(testing::runUntil([&] { return service.requestCount() >= count; })) << count;
    testing::runUntilIdle();
    EXPECT_EQ(service.requestCount(), count);
  }

  testing::FakeClock clock;
  FakeService service;
  std::shared_ptr<HttpClient> client = HttpClient::create();
};

TEST_F(RetryTest, RetriesAfterOneTwoAndThreeSeconds) {
  // The queued replies are used up first, one per request; after that the standing reply answers.
  // The fourth request is therefore the first to succeed.
  for (int i = 0; i < 3; ++i) service.enqueue("GET", "/busy", Reply::code(503));
  service.on("GET", "/busy", Reply::json(R"({"ok":true})"));
  Pending pending;
  pending.start(client->get("/busy"));

  expectRequests(1);
  // Each wait is checked from both sides. For the first, 999 ms bring no new request and the total
  // stays 1; one more millisecond makes it 2.
  for (auto [wait, total] : {std::pair{1s, 2u}, std::pair{2s, 3u}, std::pair{3s, 4u}}) {
    clock.advance(wait - 1ms);
    expectRequests(total - 1);
    clock.advance(1ms);
    expectRequests(total);
  }
  ASSERT_TRUE(testing::runUntil([&] { return pending.done(); }));
  EXPECT_EQ(pending.outcome->value().statusCode, 200);
}

TEST_F(RetryTest, GivesUpAfterThreeRetriesWithTheLastReply) {
  service.on("GET", "/down", Reply::code(500));
  Pending pending;
  pending.start(client->get("/down"));
  for (auto wait : {1s, 2s, 3s}) {
    // A pending timer is the sign that the next wait has begun.
    ASSERT_TRUE(testing::runUntil([&] { return clock.pendingTimers() > 0 || pending.done(); }));
    clock.advance(wait);
  }
  ASSERT_TRUE(testing::runUntil([&] { return pending.done(); }));
  // The first try and three retries.
  EXPECT_EQ(service.requestCount(), 4u);
  try {
    std::rethrow_exception(pending.outcome->error());
  } catch (const RequestError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::status);
    EXPECT_EQ(error.response()->statusCode, 500);
  }
}

TEST_F(RetryTest, RetriesOnlyListedStatusesAndFailuresWithoutReply) {
  // This interceptor is not added to the client; it is only asked for its verdict on errors built
  // by hand.
  RetryInterceptor retry(client);
  auto options = client->prepare("/");
  auto withStatus = [&](int status) {
    auto reply = std::make_shared<Response>();
    reply->statusCode = status;
    return RequestError(ErrorKind::status, options, "status", reply);
  };
  // The list is not simply all of 5xx: 501 and 526 are refused below. Status 0 is retried as well.
  for (int status : {408, 429, 440, 460, 499, 500, 502, 503, 504, 520, 521, 522, 523, 524, 525, 527, 598, 599, 0}) {
    EXPECT_TRUE(retry.shouldRetry(withStatus(status))) << status;
  }
  for (int status : {400, 401, 403, 404, 501, 526}) EXPECT_FALSE(retry.shouldRetry(withStatus(status))) << status;
  EXPECT_TRUE(retry.shouldRetry(RequestError(ErrorKind::timeout, options, "slow")));
  EXPECT_TRUE(retry.shouldRetry(RequestError(ErrorKind::connection, options, "refused")));
  EXPECT_TRUE(retry.shouldRetry(RequestError(ErrorKind::tls, options, "handshake failed")));
  EXPECT_TRUE(retry.shouldRetry(RequestError(ErrorKind::unknown, options, "reply larger than allowed")));
  EXPECT_FALSE(retry.shouldRetry(RequestError(ErrorKind::cancel, options, "cancelled")));
}

TEST_F(RetryTest, NotFoundIsNotRetried) {
  service.on("GET", "/missing", Reply::code(404));
  Pending pending;
  pending.start(client->get("/missing"));
  ASSERT_TRUE(testing::runUntil([&] { return pending.done(); }));
  EXPECT_EQ(service.requestCount(), 1u);
  // No timer left means that no retry is waiting to be sent later.
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(RetryTest, CancelledRequestIsNeverRetried) {
  service.on("GET", "/slow", Reply::held());
  auto token = CancelToken::create();
  Pending pending;
  pending.start(client->get("/slow", {}, {}, token));
  // The request has to be at the service before it is cancelled, so that the cancellation meets it
  // in flight.
  ASSERT_TRUE(testing::runUntil([&] { return service.heldCount() == 1; }));
  token->cancel();
  ASSERT_TRUE(testing::runUntil([&] { return pending.done(); }));
  // Longer than all three waits together, 1 + 2 + 3 = 6 s, so any retry still planned would have
  // gone out by now.
  clock.advance(10s);
  testing::runUntilIdle();
  EXPECT_EQ(service.requestCount(), 1u);
}

TEST_F(RetryTest, CancellingDuringTheWaitStopsTheRetry) {
  service.on("GET", "/busy", Reply::code(503));
  auto token = CancelToken::create();
  Pending pending;
  pending.start(client->get("/busy", {}, {}, token));
  ASSERT_TRUE(testing::runUntil([&] { return clock.pendingTimers() > 0; }));
  token->cancel();
  // This is the whole first wait; if it had survived the cancellation, a second request would be
  // sent now.
  clock.advance(1s);
  ASSERT_TRUE(testing::runUntil([&] { return pending.done(); }));
  EXPECT_EQ(service.requestCount(), 1u);
}

TEST_F(RetryTest, TimedOutRequestIsRetried) {
  client->options().receiveTimeout = 30s;
  // Only the first request is held without an answer; the retry gets the standing reply.
  service.enqueue("GET", "/slow", Reply::held());
  service.on("GET", "/slow", Reply::json("{}"));
  Pending pending;
  pending.start(client->get("/slow"));
  ASSERT_TRUE(testing::runUntil([&] { return service.heldCount() == 1; }));
  clock.advance(30s);  // time-out
  // The time-out has to be handled and the retry's wait set up before the clock moves again, or
  // the next second would be lost.
  ASSERT_TRUE(testing::runUntil([&] { return clock.pendingTimers() > 0; }));
  clock.advance(1s);  // first retry wait
  ASSERT_TRUE(testing::runUntil([&] { return pending.done(); }));
  EXPECT_EQ(pending.outcome->value().statusCode, 200);
  EXPECT_EQ(service.requestCount(), 2u);
}

}  // namespace
}  // namespace murmel::http
