// A whole sign-in and first load, logged at the finest level, never writes a cookie value, the csrf token
// or the bearer token; nor do the text forms of what it makes.

#include <gtest/gtest.h>

#include "client_test_support.h"
#include "murmel/log/logger.h"

namespace tarvix {
namespace {

using murmel::testing::Reply;
using testing::SessionFixture;

TEST(Secrets, SignInAndLoadLogNoCredentials) {
  murmel::log::Logger::root().setLevel(murmel::log::Level::all);
  murmel::log::Capture capture;
  SessionFixture fixture;
  // A renewed ct0 and a failing request on the way, so error paths log too.
  fixture.service.enqueue("GET", "/i/api/graphql/qid/Op",
                          Reply::json("{}").withCookie("ct0=renewedsecret0; Domain=" + fixture.settings().cookieDomain + "; Path=/"));
  fixture.service.on("GET", "/i/api/graphql/qid/Fails", Reply::code(403));

  auto client = fixture.signIn();
  auto state = murmel::testing::runSync(client.getInitialStateApi().getHome());
  fixture.read(client);
  fixture.read(client);
  EXPECT_THROW(fixture.read(client, "Fails"), murmel::http::RequestError);
  murmel::log::Logger::root().setLevel(murmel::log::Level::info);

  const std::vector<std::string> secrets{testing::kAuthToken, testing::kCt0, "renewedsecret0", "1720000000000000001",
                                         ServiceSettings::defaults().bearerToken};
  auto records = capture.records();
  EXPECT_GE(records.size(), 8u);  // the run did log
  for (const auto& record : records) {
    for (const auto& secret : secrets) {
      EXPECT_EQ(record.message.find(secret), std::string::npos) << record.message;
      EXPECT_EQ(record.error.find(secret), std::string::npos) << record.error;
      EXPECT_EQ(record.stackTrace.find(secret), std::string::npos);
    }
  }
  for (const auto& text : {client.toString(), state.toString()}) {
    for (const auto& secret : secrets) EXPECT_EQ(text.find(secret), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace tarvix
