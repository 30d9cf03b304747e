// The real program under Xvfb against the fake service: a signed-in person opens the compose page from
// the rail, writes a tweet and posts it; the service sees one create-tweet request with the text. Pictures
// go to test-artifacts/compose-client-*.png.

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "murmel/data_test/tweet_json.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/program.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/xvfb.h"

namespace murmel {
namespace {

namespace xvfb = testing::xvfb;
using testing::ClientProcess;
using testing::FakeService;
using testing::Reply;
using testing::waitUntil;
using xvfb::keys;

constexpr const char* kCookie = "auth_token=compose-e2e-token; ct0=compose-e2e-ct0";
constexpr const char* kCreate = "/i/api/graphql/q88fRuxEq8t_M95MIQ53vw/CreateTweet";

std::size_t count(const FakeService& service, const std::string& path) {
  std::size_t n = 0;
  for (const auto& r : service.requests()) n += r.path == path ? 1 : 0;
  return n;
}

TEST(ComposeClientTest, APersonWritesATweetAndPostsIt) {
  FakeService service;
  testing::TempDir home;
  service.on("GET", "/", Reply::html(FakeService::fixture("web_root.html")));
  service.on("GET", "/home", Reply::html(FakeService::fixture("home.html")));
  service.setFallback(Reply::json(R"({"data":{}})"));
  const boost::json::object created{
      {"data", {{"create_tweet", {{"tweet_results", {{"result", data_test::tweetJson("9100", "Hello from the desk")}}}}}}}};
  service.on("POST", kCreate, Reply::json(boost::json::serialize(created)));
  std::filesystem::create_directories(home.path() / ".murmel");
  std::ofstream(home.path() / ".murmel" / "preferences.json")
      << R"({"cookie":")" << kCookie << R"(","userId":"1500000000000000001","userName":"Compose Tester",)"
      << R"("notice_seconds":1})";

  ClientProcess client({.home = home.path(), .serviceUrl = service.url()});
  ASSERT_TRUE(client.waitForLine("Router: location /a?transition=fade")) << client.log();
  const auto window = xvfb::focusWindow("^Murmel");
  ASSERT_TRUE(window) << client.log();
  // The notice that no keyring answered stands over the rail until it goes (after a second here).
  ASSERT_TRUE(client.waitForLine("FINE MurmelApp: program notice closed")) << client.log();

  // Nothing has the focus yet: Tab starts at the rail's first destination, Home; "Tweet" is the third.
  keys({"Tab", "Tab", "Tab", "Return"});
  ASSERT_TRUE(client.waitForLine("Router: location /compose/tweet")) << client.log();
  // A click on the card puts the focus in its text (the page leaves it on the rail until then).
  ASSERT_TRUE(testing::runProgram({"xdotool", "mousemove", "--window", *window, "430", "220", "click", "1"}));
  testing::runProgram({"xdotool", "type", "--delay", "20", "Hello from the desk #murmel"});
  EXPECT_TRUE(xvfb::settledScreenshot("compose-client-written"));
  EXPECT_EQ(count(service, kCreate), 0u);

  // The text leaves the Tab key to the page: the picture, mention and hashtag buttons, then post.
  keys({"Tab", "Tab", "Tab", "Tab", "Return"});
  ASSERT_TRUE(waitUntil([&] { return count(service, kCreate) == 1; })) << client.log();
  // The posting dialog shows the answer once the post's state has become a success.
  ASSERT_TRUE(client.waitForLine("PostTweetSuccess")) << client.log();
  EXPECT_TRUE(xvfb::settledScreenshot("compose-client-posted"));
  EXPECT_TRUE(client.waitForLine("FINE PostTweetNotifier: posting tweet")) << client.log();
  EXPECT_NE(client.log().find("PostTweetSuccess"), std::string::npos) << "the post succeeded";
  for (const auto& r : service.requests()) {
    if (r.path != kCreate) continue;
    const auto variables = boost::json::parse(r.body).at("variables");
    EXPECT_EQ(std::string(variables.at("tweet_text").as_string()), "Hello from the desk #murmel");
    EXPECT_FALSE(variables.as_object().contains("media"));
  }
  keys({"Return"});  // "ok" has the focus once the post is over
  EXPECT_TRUE(xvfb::settledScreenshot("compose-client-after"));
  EXPECT_EQ(count(service, kCreate), 1u) << "posted once";
}

}  // namespace
}  // namespace murmel
