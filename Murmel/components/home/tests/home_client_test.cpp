// The real program under Xvfb against the fake service, which serves real captured pages, driven by the
// keyboard and the wheel as a person would: they sign in by typing their cookie string into the cookie
// sign-in page, the home page opens on its first tab, scrolling to the end asks for the next page with
// the first page's bottom cursor, scrolling back returns to the top, the Following tab shows its own
// timeline, and the drawer's followers and the rail's My Tweets, Bookmarks and Likes open their pages.
// The Trove edition opens its own home; with no theme stored the client follows the desktop portal's
// dark colour scheme. Pictures go to test-artifacts/home-client-*.png.

#include <boost/json.hpp>
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "murmel/testing/fake_portal.h"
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
using xvfb::keys;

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

// The path of a GraphQL operation as the client calls it: its query id comes from the operation table
// the client ships.
std::string operationPath(const std::string& name) {
  const char* source = std::getenv("MURMEL_SOURCE_DIR");
  const json::value table = json::parse(testing::readFile(
      std::filesystem::path(source != nullptr ? source : ".") / "Murmel/api/assets/config/placeholder.json"));
  return "/i/api/graphql/" + std::string(table.at(name).at("queryId").as_string()) + "/" + name;
}

// Clicks of the wheel over the middle of the window (the pages): "4" up, "5" down, "6" left and "7" right
// (a tilting wheel), as quick as a turn of the wheel gives them; returns once the page stands still.
void wheel(const std::string& window, const char* button, int clicks) {
  const auto geometry = xvfb::windowGeometry(window);
  ASSERT_TRUE(geometry);
  testing::runProgram({"xdotool", "mousemove", "--window", window, std::to_string(geometry->width / 2),
                       std::to_string(geometry->height / 2)});
  testing::runProgram({"xdotool", "click", "--repeat", std::to_string(clicks), "--delay", "15", button});
  EXPECT_TRUE(xvfb::waitForStillScreen()) << "the page kept moving after the wheel";
}

// A place in the window: the middle of the rail's first destination (the rail is 72 pixels wide, Home
// at its top).
struct Place {
  int x, y;
};
constexpr Place kRailHome{36, 28};

// A click of the pointer's first button there, as a person clicks.
void click(const std::string& window, Place at) {
  testing::runProgram({"xdotool", "mousemove", "--window", window, std::to_string(at.x), std::to_string(at.y)});
  testing::runProgram({"xdotool", "click", "1"});
  EXPECT_TRUE(xvfb::waitForStillScreen());
}

// A key pressed `times` times as quick as a held key repeats; returns once the page stands still.
void press(const char* key, int times) {
  testing::runProgram({"xdotool", "key", "--repeat", std::to_string(times), "--delay", "60", key});
  EXPECT_TRUE(xvfb::waitForStillScreen()) << "the page kept moving after " << key;
}

// The pointer out of the way (a tooltip would show in the pictures); the window keeps the keyboard.
void parkPointer(const std::string& window) {
  const auto geometry = xvfb::windowGeometry(window);
  if (geometry) testing::runProgram({"xdotool", "mousemove", "--window", window, std::to_string(geometry->width - 4), "4"});
}

// A picture of the screen once it has settled (what loads has arrived, fades have ended).
void picture(const std::string& name) {
  EXPECT_TRUE(xvfb::settledScreenshot("home-client-" + name)) << name << " kept changing";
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
      service.enqueue(method, operationPath("HomeTimeline"), Reply::json(homeReply("raw_list_timeline.json")));
      service.on(method, operationPath("HomeTimeline"), Reply::json(homeReply("raw_user_tweets.json")));
      service.on(method, operationPath("HomeLatestTimeline"), Reply::json(homeReply("raw_likes.json")));
      service.on(method, operationPath("Likes"), Reply::json(capture("raw_likes.json")));
      service.on(method, operationPath("Bookmarks"), Reply::json(bookmarksReply("raw_list_timeline.json")));
      service.on(method, operationPath("UserTweets"), Reply::json(capture("raw_user_tweets.json")));
      service.on(method, operationPath("Followers"), Reply::json(capture("raw_followers.json")));
    }
  }

  // A session as a person's earlier sign-in by cookie left it: the cookie string and its user.
  void storeSession(const std::string& packageFolder = ".murmel", const std::string& more = "") {
    std::filesystem::create_directories(home.path() / packageFolder);
    std::ofstream(home.path() / packageFolder / "preferences.json")
        << R"({"cookie":")" << kCookie << R"(","userId":"1500000000000000001","userName":"Home Tester",)" << more
        << R"("notice_seconds":1})";
  }

  FakeService service;
  testing::TempDir home;
};

TEST_F(HomeClientTest, APersonSignsInByCookieReadsTheHomeTabsAndOpensTheirOwnPages) {
  ClientProcess client({.home = home.path(), .serviceUrl = service.url()});
  ASSERT_TRUE(client.waitForLine("Router: location /a/desktop_login?transition=fade")) << client.log();
  const auto window = xvfb::focusWindow("^Murmel");
  ASSERT_TRUE(window);
  // The keyboard as a person uses it, once the page has settled: the cookie picture is the page's last
  // control (Shift+Tab from wherever the focus starts), it offers the cookie sign-in, which follows it.
  picture("sign-in");
  keys({"shift+Tab", "Return"});
  picture("sign-in-offered");
  keys({"Tab", "Return"});
  ASSERT_TRUE(client.waitForLine("Router: location /a/login_cookies")) << notable(client.log());
  // The form opened takes the focus at its first control, the back button; the field comes after the help
  // link (backwards the rail's destinations come first); Ctrl+Tab leaves the field for the sign-in button.
  picture("cookie-form");
  keys({"Tab", "Tab"});
  testing::runProgram({"xdotool", "type", "--delay", "20", kCookie});
  picture("cookie-typed");
  keys({"ctrl+Tab", "Return"});
  ASSERT_TRUE(client.waitForLine("Router: location /a?transition=fade")) << notable(client.log());
  ASSERT_TRUE(waitUntil([&] { return requested(service, "/HomeTimeline"); })) << "home shows its first tab";
  EXPECT_EQ(client.log().find("home-e2e-token"), std::string::npos) << "the cookie string reached the log";
  picture("for-you");

  // A turn of the wheel scrolls the timeline; Page Down goes on a page at a time, wherever the focus is,
  // until its end asks for the page after the first one's bottom cursor.
  wheel(*window, "5", 5);
  const std::string cursor = bottomCursor("raw_list_timeline.json");
  ASSERT_FALSE(cursor.empty());
  int pages = 0;
  const auto older = [&] { return requested(service, "/HomeTimeline", cursor); };
  for (; pages < 150 && !older(); pages += 3) {  // the list is 98 tweets, some 63 pages
    press("Page_Down", 3);
    (void)waitUntil(older, std::chrono::milliseconds(500));
  }
  EXPECT_TRUE(older()) << "no request carried the bottom cursor " << cursor << " after " << pages << " pages";
  picture("for-you-older");
  // And back to the top, as many pages up (and one for the wheel's turn).
  press("Page_Up", pages + 1);
  picture("for-you-top");

  // A click on the rail's first destination, Home, puts the focus there; Shift+Tab goes round to the
  // window's last control, which is on the home page, where Ctrl+Page Down shows the next tab, Following.
  click(*window, kRailHome);
  parkPointer(*window);
  keys({"shift+Tab", "ctrl+Page_Down"});
  ASSERT_TRUE(waitUntil([&] { return requested(service, "/HomeLatestTimeline"); })) << "the Following tab loads its own";
  picture("following");

  // A tilt of the wheel pages back past For You to the drawer. Shift+Tab from the rail's first
  // destination goes round to the drawer's last entry, Settings; the followers come before its twelve
  // entries.
  wheel(*window, "6", 1);
  wheel(*window, "6", 1);
  click(*window, kRailHome);
  parkPointer(*window);
  picture("drawer");
  press("shift+Tab", 13);
  keys({"Return"});
  ASSERT_TRUE(waitUntil([&] { return requested(service, operationPath("Followers")); })) << "the followers page asks for them";
  picture("followers");

  click(*window, kRailHome);
  parkPointer(*window);
  // My Tweets is five places after the rail's first destination, Bookmarks and Likes follow.
  keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Return"});
  ASSERT_TRUE(waitUntil([&] { return requested(service, operationPath("UserTweets")); })) << "my tweets";
  picture("my-tweets");
  keys({"Tab", "Return"});
  ASSERT_TRUE(waitUntil([&] { return requested(service, operationPath("Bookmarks")); })) << "bookmarks";
  picture("bookmarks");
  keys({"Tab", "Return"});
  ASSERT_TRUE(waitUntil([&] { return requested(service, operationPath("Likes")); })) << "likes";
  picture("likes");
}

// The screen's size, as the X server gives it.
std::optional<Place> screenSize() {
  gchar* out = nullptr;
  if (!g_spawn_command_line_sync("xdotool getdisplaygeometry", &out, nullptr, nullptr, nullptr)) return std::nullopt;
  Place size{};
  const bool read = out != nullptr && std::sscanf(out, "%d %d", &size.x, &size.y) == 2;
  g_free(out);
  if (!read) return std::nullopt;
  return size;
}

// The program started with the stored session, its keyring notice gone and its window placed: the window
// and where it stands; the test has failed when it does not fit the screen.
struct Fitted {
  std::string window;
  xvfb::WindowGeometry geometry;
  Place screen;
  // The window's height that shows on the screen.
  [[nodiscard]] int shownHeight() const { return std::min(geometry.height, screen.y - geometry.y); }
};
std::optional<Fitted> fittedWindow(ClientProcess& client) {
  EXPECT_TRUE(client.waitForLine("Router: location /a?transition=fade")) << client.log();
  const auto window = xvfb::focusWindow("^Murmel");
  EXPECT_TRUE(window);
  EXPECT_TRUE(client.waitForLine("FINE MurmelApp: program notice closed")) << "the keyring notice goes";
  const auto screen = screenSize();
  EXPECT_TRUE(screen);
  if (!window || !screen) return std::nullopt;
  // Sized and placed in steps one frame apart: wait for the program's width, then the fit.
  std::optional<xvfb::WindowGeometry> geometry;
  const bool fits = waitUntil([&] {
    geometry = xvfb::windowGeometry(*window);
    return geometry && geometry->width == 800 && geometry->y >= 0 && geometry->y + geometry->height <= screen->y;
  });
  EXPECT_TRUE(geometry);
  if (!geometry) return std::nullopt;
  EXPECT_TRUE(fits) << "window " << geometry->width << "x" << geometry->height << "+" << geometry->x << "+"
                    << geometry->y << " on a screen " << screen->y << " high";
  return Fitted{*window, *geometry, *screen};
}

// The wheel turned down over the rail (at the window's right edge in a right-to-left interface), to its end.
void wheelTheRailDown(const Fitted& fitted, bool rightToLeft = false) {
  const int x = rightToLeft ? fitted.geometry.width - kRailHome.x : kRailHome.x;
  testing::runProgram({"xdotool", "mousemove", "--window", fitted.window, std::to_string(x),
                       std::to_string(fitted.geometry.height / 2)});
  testing::runProgram({"xdotool", "click", "--repeat", "10", "--delay", "15", "5"});
  EXPECT_TRUE(xvfb::waitForStillScreen());
}

// On a netbook's 1024 x 600 screen (person_home_netbook_screen runs it there), lower than the rail's
// destinations: the window stays on the screen, and the rail scrolls under the wheel to its foot, where
// Settings opens by a click.
TEST_F(HomeClientTest, OnANetbooksScreenTheWindowFitsAndTheRailScrollsToSettings) {
  storeSession();
  ClientProcess client({.home = home.path(), .serviceUrl = service.url()});
  const auto fitted = fittedWindow(client);
  ASSERT_TRUE(fitted);
  parkPointer(fitted->window);
  picture("netbook-home");

  wheelTheRailDown(*fitted);
  picture("netbook-rail-scrolled");
  click(fitted->window, {kRailHome.x, fitted->shownHeight() - kRailHome.y});
  EXPECT_TRUE(client.waitForLine("Router: location /mysetting")) << notable(client.log());
  parkPointer(fitted->window);
  picture("netbook-settings");
}

// On the netbook's screen the rail's foot lies below the window: at rest, with the pointer away, its edge
// shades where destinations lie beyond, at the foot and, once the wheel has scrolled it to its end, at the
// head instead; in the light theme, and in a dark one with the Arabic interface, where the rail stands at
// the right. Read from pictures of the screen, in a strip of the rail beside its buttons.
TEST_F(HomeClientTest, OnANetbooksScreenTheRailShowsThatItContinues) {
  const char* binaryDir = std::getenv("MURMEL_BINARY_DIR");
  ASSERT_NE(binaryDir, nullptr);
  struct Case {
    std::string name;
    std::string stored;  // preferences beside the session
    bool rightToLeft;
  };
  for (const Case& c : {Case{"light", "", false},
                        Case{"dark-arabic", R"("1500000000000000001.lightThemeId":1,"localeLanguage":"SA",)", true}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(home.path() / ".murmel");
    storeSession(".murmel", c.stored);
    ClientProcess client({.home = home.path(), .name = c.name, .serviceUrl = service.url()});
    const auto fitted = fittedWindow(client);
    ASSERT_TRUE(fitted);
    // The strip beside the buttons, 30 pixels high, at the rail's head and at its foot as the screen shows it.
    struct Ends {
      double head, foot;
    };
    const auto ends = [&](const std::string& name) -> std::optional<Ends> {
      // Away from the rail, whose scroll indicator shows for a moment while the pointer moves over it.
      testing::runProgram({"xdotool", "mousemove", "--window", fitted->window,
                           std::to_string(fitted->geometry.width / 2), "4"});
      picture(name);
      const auto shot = std::filesystem::path(binaryDir) / ("test-artifacts/home-client-" + name + ".png");
      const int x = fitted->geometry.x + (c.rightToLeft ? fitted->geometry.width - 6 : 2), y = fitted->geometry.y;
      const auto head = xvfb::meanBrightness(shot, x, y + 4, 4, 30);
      const auto foot = xvfb::meanBrightness(shot, x, y + fitted->shownHeight() - 34, 4, 30);
      if (!head || !foot) return std::nullopt;
      return Ends{*head, *foot};
    };
    const auto atRest = ends("netbook-rail-at-rest-" + c.name);
    ASSERT_TRUE(atRest);
    wheelTheRailDown(*fitted, c.rightToLeft);
    const auto atEnd = ends("netbook-rail-at-end-" + c.name);
    ASSERT_TRUE(atEnd);
    EXPECT_GT(std::abs(atRest->foot - atEnd->foot), 0.03)
        << "nothing at the foot shows that more destinations lie below (" << atRest->foot << " against "
        << atEnd->foot << " with nothing below)";
    EXPECT_GT(std::abs(atEnd->head - atRest->head), 0.03)
        << "scrolled to its end, nothing at the head shows that destinations lie above";
    client.stop();
  }
}

TEST_F(HomeClientTest, TheTroveEditionOpensItsOwnHomeOnTheBookmarks) {
  storeSession();
  ClientProcess client({.home = home.path(), .name = "trove", .packageName = "murmelmarks", .serviceUrl = service.url()});
  ASSERT_TRUE(client.waitForLine("Router: location /a?transition=fade")) << client.log();
  const auto window = xvfb::focusWindow("^Murmel");
  ASSERT_TRUE(window);
  ASSERT_TRUE(waitUntil([&] { return requested(service, "/Bookmarks"); }))
      << "the Trove home opens on the bookmarks\n" << notable(client.log());
  EXPECT_FALSE(requested(service, "/HomeTimeline")) << "the full client's home stays shut";
  ASSERT_TRUE(client.waitForLine("FINE MurmelApp: program notice closed")) << "the keyring notice goes";
  picture("trove");
}

// The client takes the desktop's colour scheme: the portal on the session bus says dark, and home, the
// Following tab and the drawer come up in the account's dark theme (Dark Ocean here; an account that never
// chose one has Fresh Sky in the dark too).
TEST_F(HomeClientTest, WithNoThemeStoredTheClientFollowsTheDesktopsDarkColourScheme) {
  // The private bus takes the display away with the desktop's bus; the client and xdotool need it.
  const std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
  testing::PrivateSessionBus bus;
  setenv("DISPLAY", display.c_str(), 1);
  testing::PortalSettings dark;
  dark.colorScheme = 1;  // prefers dark
  testing::FakePortal portal(dark);
  storeSession(".murmel", R"("1500000000000000001.darkThemeId":1,)");
  ClientProcess client({.home = home.path(), .name = "dark", .serviceUrl = service.url(), .testSessionBus = true});
  ASSERT_TRUE(client.waitForLine("Router: location /a?transition=fade")) << client.log();
  const auto window = xvfb::focusWindow("^Murmel");
  ASSERT_TRUE(window);
  ASSERT_TRUE(waitUntil([&] { return requested(service, "/HomeTimeline"); })) << notable(client.log());
  EXPECT_EQ(testing::readFile(home.path() / ".murmel" / "preferences.json").find("theme"), std::string::npos)
      << "a theme setting was stored";
  parkPointer(*window);
  // The notice that no keyring answered stands over the tab bar until it goes (after a second here).
  ASSERT_TRUE(client.waitForLine("FINE MurmelApp: program notice closed")) << "the keyring notice goes";
  picture("dark-home");
  const auto geometry = xvfb::windowGeometry(*window);
  ASSERT_TRUE(geometry);
  const char* binaryDir = std::getenv("MURMEL_BINARY_DIR");
  ASSERT_NE(binaryDir, nullptr);
  const auto shot = std::filesystem::path(binaryDir) / "test-artifacts/home-client-dark-home.png";
  const auto brightness = xvfb::meanBrightness(shot, geometry->x, geometry->y, geometry->width, geometry->height);
  ASSERT_TRUE(brightness);
  EXPECT_LT(*brightness, 0.35) << "home is not dark";

  // A tilt of the wheel pages sideways, wherever the focus is: to Following, then back past For You to
  // the drawer.
  wheel(*window, "7", 1);
  ASSERT_TRUE(waitUntil([&] { return requested(service, "/HomeLatestTimeline"); })) << "the Following tab loads its own";
  parkPointer(*window);
  picture("dark-following");
  wheel(*window, "6", 1);
  wheel(*window, "6", 1);
  parkPointer(*window);
  picture("dark-drawer");
  for (const char* page : {"home-client-dark-following.png", "home-client-dark-drawer.png"}) {
    const auto mean = xvfb::meanBrightness(shot.parent_path() / page, geometry->x, geometry->y, geometry->width,
                                           geometry->height);
    ASSERT_TRUE(mean) << page;
    EXPECT_LT(*mean, 0.35) << page << " is not dark";
  }
}

}  // namespace
}  // namespace murmel
