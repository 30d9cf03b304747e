// The real program under Xvfb against the fake service (MURMEL_SERVICE_URL) in a temporary home folder:
// without a session it opens the desktop sign-in page; the web-view sign-in, whose local "/login" page
// sets ct0 and an HttpOnly auth_token, signs in and opens home; the next start restores the session from
// the secret store and opens home at once. The client is driven with the pointer as a person would; its
// log (MURMEL_LOG=fine) tells where it went. Pictures go to test-artifacts/signin-client-*.png.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "murmel/testing/fake_service.h"
#include "recorded_cookies.h"
#include "murmel/testing/xvfb.h"

namespace murmel {
namespace {

namespace xvfb = testing::xvfb;
using testing::FakeService;
using testing::Reply;

std::string read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Lets the fake service answer while the test waits.
void pump(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool waitUntil(const std::function<bool()>& done, std::chrono::seconds timeout = std::chrono::seconds(40)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    pump(std::chrono::milliseconds(50));
  }
  return done();
}

// Runs a program to its end (no shell), letting the fake service answer meanwhile.
void run(std::vector<std::string> argv) {
  std::vector<const char*> args;
  for (const auto& arg : argv) args.push_back(arg.c_str());
  args.push_back(nullptr);
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_newv(args.data(), G_SUBPROCESS_FLAGS_NONE, &error);
  ASSERT_NE(process, nullptr) << (error ? error->message : "");
  bool done = false;
  g_subprocess_wait_async(process, nullptr, +[](GObject*, GAsyncResult*, gpointer flag) { *static_cast<bool*>(flag) = true; },
                          &done);
  EXPECT_TRUE(waitUntil([&] { return done; }));
  g_object_unref(process);
}

class Client {
 public:
  Client(const std::filesystem::path& home, const std::string& serviceUrl, const std::string& name)
      : log_(home / (name + ".log")) {
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
    g_subprocess_launcher_setenv(launcher, "HOME", home.c_str(), TRUE);
    g_subprocess_launcher_unsetenv(launcher, "USERPROFILE");
    g_subprocess_launcher_setenv(launcher, "MURMEL_LOG", "fine", TRUE);
    g_subprocess_launcher_setenv(launcher, "MURMEL_PACKAGE_NAME", "murmel", TRUE);
    g_subprocess_launcher_setenv(launcher, "MURMEL_SERVICE_URL", serviceUrl.c_str(), TRUE);
    // No session bus: the secret store is its file in the temporary data folder.
    g_subprocess_launcher_setenv(launcher, "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/murmel-test-bus", TRUE);
    g_subprocess_launcher_set_stderr_file_path(launcher, log_.c_str());
    g_subprocess_launcher_set_stdout_file_path(launcher, (home / (name + ".out")).c_str());
    const char* argv[] = {std::getenv("MURMEL_LAUNCHER"), nullptr};
    GError* error = nullptr;
    process_ = g_subprocess_launcher_spawnv(launcher, argv, &error);
    g_object_unref(launcher);
    if (error != nullptr) {
      ADD_FAILURE() << "cannot start the client: " << error->message;
      g_error_free(error);
    }
  }
  ~Client() { stop(); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  void stop() {
    if (process_ == nullptr) return;
    g_subprocess_send_signal(process_, SIGTERM);
    bool done = false;
    g_subprocess_wait_async(process_, nullptr,
                            +[](GObject*, GAsyncResult*, gpointer flag) { *static_cast<bool*>(flag) = true; }, &done);
    (void)waitUntil([&] { return done; }, std::chrono::seconds(10));
    g_object_unref(process_);
    process_ = nullptr;
  }

  [[nodiscard]] std::string log() const { return read(log_); }
  [[nodiscard]] bool waitForLine(const std::string& line) const {
    return waitUntil([&] { return log().find(line) != std::string::npos; });
  }
  // The client's window, focused for keyboard input.
  [[nodiscard]] std::optional<std::string> focusWindow() const {
    std::optional<std::string> id;
    (void)waitUntil([&] {
      auto found = xvfb::findWindows("^Murmel$");
      if (!found.empty()) id = found.front();
      return id.has_value();
    });
    if (id) {
      // Without a window manager the keyboard follows the pointer.
      run({"xdotool", "mousemove", "--window", *id, "400", "60"});
      run({"xdotool", "windowfocus", *id});
    }
    return id;
  }

 private:
  std::filesystem::path log_;
  GSubprocess* process_ = nullptr;
};


// A click at a point of the client's window (its layout at 800 × 980).
void click(const std::string& window, int x, int y) {
  run({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
  pump(std::chrono::milliseconds(300));
}

void picture(const std::string& name) {
  pump(std::chrono::milliseconds(1500));  // animations and fades settle
  EXPECT_TRUE(xvfb::screenshot("signin-client-" + name).has_value()) << name;
}

class SignInClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gchar* dir = g_dir_make_tmp("murmel-signin-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    home_ = dir;
    g_free(dir);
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
  void TearDown() override { std::filesystem::remove_all(home_); }

  std::vector<std::string> homeCookies() { return test::cookiesSentTo(service, "/home"); }

  FakeService service;
  std::filesystem::path home_;
};

TEST_F(SignInClientTest, TheWebViewSignInReadsTheHttpOnlyCookieAndTheNextStartRestoresTheSession) {
  std::optional<Client> client;
  client.emplace(home_, service.url(), "web");
  ASSERT_TRUE(client->waitForLine("Router: location /a/desktop_login?transition=fade")) << client->log();
  const auto window = client->focusWindow();
  ASSERT_TRUE(window);
  pump(std::chrono::milliseconds(2500));
  click(*window, 400, 580);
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
  EXPECT_EQ(read(home_ / ".murmel" / "preferences.json").find("e2e-web-token"), std::string::npos);

  service.clearRequests();
  Client again(home_, service.url(), "again");
  ASSERT_TRUE(again.waitForLine("Authentication: session restored")) << again.log();
  ASSERT_TRUE(again.waitForLine("Router: location /a?transition=fade")) << again.log();
  EXPECT_EQ(again.log().find("desktop_login"), std::string::npos) << "the sign-in page showed after all";
  ASSERT_FALSE(homeCookies().empty());
  EXPECT_NE(homeCookies().front().find("auth_token=e2e-web-token"), std::string::npos);
  picture("home-restored");
}

}  // namespace
}  // namespace murmel
