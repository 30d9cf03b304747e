// The real program under Xvfb against the fake service, which serves real captured timeline pages: a
// person signs in with their cookie string, the home page opens on its first tab, the Following tab
// shows its own timeline, scrolling to the end asks for the next page with the first page's bottom
// cursor, and scrolling back to the top returns there. The Trove edition opens its own home. Pictures go
// to test-artifacts/home-client-*.png.

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "murmel/testing/fake_service.h"
#include "murmel/testing/program.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/xvfb.h"

namespace murmel {
namespace {

namespace json = boost::json;
namespace xvfb = testing::xvfb;
using testing::ClientProcess;
using testing::FakeService;
using testing::Reply;
using testing::waitUntil;

constexpr const char* kCookie = "auth_token=home-e2e-token; ct0=home-e2e-ct0";

std::string capture(const std::string& name) {
  const char* source = std::getenv("MURMEL_SOURCE_DIR");
  return testing::readFile(std::filesystem::path(source != nullptr ? source : ".") / "testing/fixtures/real/twscrape" /
                           name);
}

// The timeline object of a captured reply, wherever it sits ("instructions" is its mark).
const json::value* findTimeline(const json::value& value) {
  if (value.is_object()) {
    const auto& object = value.get_object();
    if (object.contains("instructions")) return &value;
    for (const auto& [key, child] : object)
      if (const json::value* found = findTimeline(child)) return found;
  }
  return nullptr;
}

std::string timelineOf(const std::string& captureName) {
  const json::value root = json::parse(capture(captureName));
  return json::serialize(*findTimeline(root));
}

// A captured timeline page as the home timelines' reply carries it, and as the bookmarks' one does.
std::string homeReply(const std::string& captureName) {
  return R"({"data":{"home":{"home_timeline_urt":)" + timelineOf(captureName) + "}}}";
}
std::string bookmarksReply(const std::string& captureName) {
  return R"({"data":{"bookmark_timeline_v2":{"timeline":)" + timelineOf(captureName) + "}}}";
}

std::string bottomCursor(const std::string& captureName) {
  const std::string text = capture(captureName);
  const json::value root = json::parse(text);
  std::string found;
  std::function<void(const json::value&)> walk = [&](const json::value& v) {
    if (v.is_object()) {
      const auto& o = v.get_object();
      if (o.contains("cursorType") && o.at("cursorType") == "Bottom" && o.contains("value")) {
        found = std::string(o.at("value").as_string());
      }
      for (const auto& [k, child] : o) walk(child);
    } else if (v.is_array()) {
      for (const auto& child : v.get_array()) walk(child);
    }
  };
  walk(root);
  return found;
}

// The log lines worth reading when a step fails.
std::string notable(const std::string& log) {
  std::string out;
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    if (line.rfind("SEVERE", 0) == 0 || line.rfind("WARNING", 0) == 0 || line.find("Router:") != std::string::npos ||
        line.find("Timeline") != std::string::npos) {
      out += line + "\n";
    }
    start = end + 1;
  }
  return out;
}

void scroll(const std::string& window, int x, int y, bool down, int clicks) {
  testing::runProgram({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y)});
  testing::runProgram({"xdotool", "click", "--repeat", std::to_string(clicks), "--delay", "15", down ? "5" : "4"});
  testing::pump(std::chrono::milliseconds(300));
}

void picture(const std::string& name) {
  testing::pump(std::chrono::milliseconds(1200));
  EXPECT_TRUE(xvfb::stableScreenshot("home-client-" + name)) << name;
}

bool requested(const FakeService& service, const std::string& operation, const std::string& bodyPart = "") {
  for (const auto& request : service.requests()) {
    if (request.path.find(operation) != std::string::npos &&
        (bodyPart.empty() || request.body.find(bodyPart) != std::string::npos ||
         request.query.find(bodyPart) != std::string::npos)) {
      return true;
    }
  }
  return false;
}

class HomeClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service.on("GET", "/", Reply::html(FakeService::fixture("web_root.html")));
    service.on("GET", "/home", Reply::html(FakeService::fixture("home.html")));
    service.setFallback(Reply::json(R"({"data":{}})"));
    for (const char* method : {"GET", "POST"}) {
      // The first page, then older pages.
      service.enqueue(method, "/i/api/graphql/HCosKfLNW1AcOo3la3mMgg/HomeTimeline", Reply::json(homeReply("raw_list_timeline.json")));
      service.on(method, "/i/api/graphql/HCosKfLNW1AcOo3la3mMgg/HomeTimeline", Reply::json(homeReply("raw_user_tweets.json")));
      service.on(method, "/i/api/graphql/zhX91JE87mWvfprhYE97xA/HomeLatestTimeline", Reply::json(homeReply("raw_likes.json")));
    }
  }

  // A session as a person's earlier sign-in by cookie left it: the cookie string and its user.
  void storeSession(const std::string& packageFolder = ".murmel") {
    std::filesystem::create_directories(home.path() / packageFolder);
    std::ofstream(home.path() / packageFolder / "preferences.json")
        << R"({"cookie":")" << kCookie << R"(","userId":"1500000000000000001","userName":"Home Tester"})";
  }

  FakeService service;
  testing::TempDir home;
};

TEST_F(HomeClientTest, TheHomeTabsShowTheirTimelinesAndPageOlderTweets) {
  storeSession();
  ClientProcess client({.home = home.path(), .serviceUrl = service.url()});
  ASSERT_TRUE(client.waitForLine("Router: location /a?transition=fade")) << client.log();
  const auto window = xvfb::focusWindow("^Murmel");
  ASSERT_TRUE(window);
  ASSERT_TRUE(waitUntil([&] { return requested(service, "/HomeTimeline"); })) << "home shows its first tab";
  EXPECT_EQ(client.log().find("home-e2e-token"), std::string::npos) << "the cookie string reached the log";
  // The notice that no keyring answered stands over the tab bar for 10 s.
  testing::pump(std::chrono::seconds(9));
  picture("for-you");

  // Scrolling to the end asks for the page after the first one's bottom cursor.
  const std::string cursor = bottomCursor("raw_list_timeline.json");
  ASSERT_FALSE(cursor.empty());
  for (int i = 0; i < 40 && !requested(service, "/HomeTimeline", cursor); ++i) scroll(*window, 450, 400, true, 15);
  EXPECT_TRUE(requested(service, "/HomeTimeline", cursor)) << "no request carried the bottom cursor " << cursor;
  picture("for-you-older");
  // And back to the top.
  scroll(*window, 450, 400, false, 400);
  picture("for-you-top");

  xvfb::click(*window, 514, 936, std::chrono::milliseconds(400));
  ASSERT_TRUE(waitUntil([&] { return requested(service, "/HomeLatestTimeline"); })) << "the Following tab loads its own";
  picture("following");

  // The drawer, the first page.
  xvfb::click(*window, 300, 936, std::chrono::milliseconds(400));
  picture("drawer");
}

TEST_F(HomeClientTest, TheTroveEditionOpensItsOwnHomeOnTheBookmarks) {
  for (const char* method : {"GET", "POST"}) {
    service.on(method, "/i/api/graphql/UyNF_BgJ5d5MbtuVukyl7A/Bookmarks", Reply::json(bookmarksReply("raw_list_timeline.json")));
  }
  storeSession();
  ClientProcess client({.home = home.path(), .name = "trove", .packageName = "murmelmarks", .serviceUrl = service.url()});
  ASSERT_TRUE(client.waitForLine("Router: location /a?transition=fade")) << client.log();
  const auto window = xvfb::focusWindow("^Murmel");
  ASSERT_TRUE(window);
  ASSERT_TRUE(waitUntil([&] { return requested(service, "/Bookmarks"); }))
      << "the Trove home opens on the bookmarks\n" << notable(client.log());
  EXPECT_FALSE(requested(service, "/HomeTimeline")) << "the full client's home stays shut";
  testing::pump(std::chrono::seconds(9));
  picture("trove");
}

}  // namespace
}  // namespace murmel
