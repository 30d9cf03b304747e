// The request logger writes method, URL, status and time, and nothing of headers or bodies.

#include <gtest/gtest.h>

#include "murmel/http/client.h"
#include "murmel/http/cookie_manager.h"
#include "murmel/http/request_logger.h"
#include "murmel/log/logger.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"

namespace murmel::http {
namespace {

using testing::FakeService;
using testing::Reply;

// Sends one request that succeeds and one that is refused through a client with a cookie manager
// and the logger, and captures what reaches the root logger. Every credential, cookie and body
// planted on the way contains the word "secret", so a single search over the captured records
// covers them all.
TEST(RequestLogger, WritesRequestAndReplyLinesWithoutSecrets) {
  log::Logger::root().setLevel(log::Level::all);
  log::Capture capture;
  testing::FakeClock clock;
  FakeService service;
  service.on("POST", "/api", Reply::json(R"({"token":"body-secret"})").withCookie("ct0=reply-secret; Path=/"));
  service.on("GET", "/denied", Reply::code(403));
  auto client = HttpClient::create({.baseUrl = service.url()});
  client->addInterceptor(std::make_shared<CookieManager>(std::make_shared<CookieJar>()));
  client->addInterceptor(std::make_shared<RequestLogger>("RequestLogger", &clock));

  Options options;
  options.headers = Headers{{"authorization", "Bearer header-secret"}, {"cookie", "auth_token=cookie-secret"}};
  testing::runSync(client->post("/api", Body::json(R"({"password":"request-secret"})"), options));
  EXPECT_THROW(testing::runSync(client->get("/denied", options)), RequestError);

  auto messages = capture.messages();
  // Two lines for each of the two requests; the one at index 2 announces the GET. The times read 0
  // ms because the fake clock is never advanced.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0], "--> POST " + service.url("/api"));
  EXPECT_EQ(messages[1], "<-- POST 200 OK (0 ms) " + service.url("/api"));
  EXPECT_EQ(messages[3], "<-- GET 403 Forbidden (0 ms) " + service.url("/denied"));
  for (const auto& record : capture.records()) {
    for (const char* secret : {"secret"}) {
      EXPECT_EQ(record.message.find(secret), std::string::npos) << record.message;
      EXPECT_EQ(record.error.find(secret), std::string::npos) << record.error;
    }
  }
  // The root's level is one switch for the whole process, so it must not stay at all for the tests
  // that follow.
  log::Logger::root().setLevel(log::Level::info);
}

}  // namespace
}  // namespace murmel::http
