// The real program under Xvfb against the fake service (MURMEL_SERVICE_URL) in a temporary home folder:
// without a session it opens the desktop sign-in page; the web-view sign-in, whose local "/login" page
// sets ct0 and an HttpOnly auth_token, signs in and opens home; the next start restores the session from
// the secret store and opens home at once. The client is driven with the pointer as a person would; its
// log (MURMEL_LOG=fine) tells where it went. Pictures go to test-artifacts/signin-client-*.png.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "murmel/testing/fake_service.h"
#include "murmel/testing/program.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/xvfb.h"
#include "recorded_cookies.h"

namespace murmel {
namespace {

namespace xvfb = testing::xvfb;
using testing::ClientProcess;
using testing::FakeService;
using testing::Reply;
using testing::readFile;
using testing::waitUntil;

// A picture once animations and fades have ended.
void picture(const std::string& name) {
  EXPECT_TRUE(xvfb::settledScreenshot("signin-client-" + name)) << name << " kept changing";
}

class SignInClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service.on("GET", "/", Reply::html(FakeService::fixture("web_root.html")));
    service.on("GET", "/home", Reply::html(FakeService::fixture("home.html")));
    // The service's own login page, as far as the sign-in sees it: it sets the session's cookies, the
    // authentication one HttpOnly (invisible to the page's scripts).
    service.on("GET", "/login",
               Reply::html("<!doctype html><html><body style=\"font-family:sans-serif\"><h1>Sign in to X</h1>"
                           "<p>Signed in.</p></body></html>")
                   .withCookie("ct0=e2ect0web; Path=/")
                   .withCookie("auth_token=e2e-web-token; Path=/; HttpOnly"));
  }
  std::vector<std::string> homeCookies() { return test::cookiesSentTo(service, "/home"); }

  ClientProcess::Options clientOptions(const std::string& name) {
    return {.home = home_.path(), .name = name, .serviceUrl = service.url()};
  }

  FakeService service;
  testing::TempDir home_{"murmel-signin"};
};

TEST_F(SignInClientTest, TheWebViewSignInReadsTheHttpOnlyCookieAndTheNextStartRestoresTheSession) {
  std::optional<ClientProcess> client;
  client.emplace(clientOptions("web"));
  ASSERT_TRUE(client->waitForLine("Router: location /a/desktop_login?transition=fade")) << client->log();
  const auto window = xvfb::focusWindow("^Murmel$");
  ASSERT_TRUE(window);
  // The notice that no keyring answered comes at the bottom, over the page; once it and the page stand
  // still the keys go to the page.
  ASSERT_TRUE(client->waitForLine("no Secret Service answers")) << client->log();
  ASSERT_TRUE(xvfb::waitForStillScreen());
  // The sign-in button comes just before the cookie picture, the page's last control (the rail's
  // destinations come first).
  testing::runProgram({"xdotool", "key", "--delay", "120", "shift+Tab", "shift+Tab", "Return"});
  std::vector<std::string> signInWindow;
  ASSERT_TRUE(waitUntil([&] {
    signInWindow = xvfb::findWindows("^twitter login$");
    return !signInWindow.empty();
  }));
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& request : service.requests())
      if (request.path == "/login") return true;
    return false;
  }));
  picture("webview-window");
  ASSERT_TRUE(client->waitForLine("Router: location /a?transition=fade")) << client->log();
  EXPECT_TRUE(waitUntil([] { return xvfb::findWindows("^twitter login$").empty(); })) << "the window stayed open";
  ASSERT_FALSE(homeCookies().empty());
  const std::string sent = homeCookies().back();
  EXPECT_NE(sent.find("auth_token=e2e-web-token"), std::string::npos) << sent;
  EXPECT_NE(sent.find("ct0="), std::string::npos) << sent;
  EXPECT_EQ(client->log().find("e2e-web-token"), std::string::npos) << "the cookie string reached the log";
  for (const auto& request : service.requests()) {
    if (request.path == "/login") {
      EXPECT_NE(request.header("user-agent").value_or("").find("Macintosh"), std::string::npos);
    }
  }
  picture("home-after-web-sign-in");
  client.reset();
  // Kept in the secret store (its file here), not in the preferences.
  EXPECT_EQ(readFile(home_ / ".murmel" / "preferences.json").find("e2e-web-token"), std::string::npos);

  service.clearRequests();
  ClientProcess again(clientOptions("again"));
  ASSERT_TRUE(again.waitForLine("Authentication: session restored")) << again.log();
  ASSERT_TRUE(again.waitForLine("Router: location /a?transition=fade")) << again.log();
  EXPECT_EQ(again.log().find("desktop_login"), std::string::npos) << "the sign-in page showed after all";
  ASSERT_FALSE(homeCookies().empty());
  EXPECT_NE(homeCookies().front().find("auth_token=e2e-web-token"), std::string::npos);
  picture("home-restored");
}

}  // namespace
}  // namespace murmel
