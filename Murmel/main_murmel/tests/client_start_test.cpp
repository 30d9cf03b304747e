// The real program under Xvfb, in a temporary home folder with no stored session: the window becomes
// "Murmel" at 800 × 980, the splash page runs the initialisation, and the client lands on the desktop
// sign-in page. The log (MURMEL_LOG=fine) tells where the router went; a picture goes to
// test-artifacts/.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "murmel/testing/xvfb.h"

namespace {

namespace xvfb = murmel::testing::xvfb;

class Client {
 public:
  Client(const std::filesystem::path& home, const std::filesystem::path& log, const std::filesystem::path& out,
         const std::string& packageName) {
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
    g_subprocess_launcher_setenv(launcher, "HOME", home.c_str(), TRUE);
    g_subprocess_launcher_unsetenv(launcher, "USERPROFILE");
    g_subprocess_launcher_setenv(launcher, "MURMEL_LOG", "fine", TRUE);
    g_subprocess_launcher_setenv(launcher, "MURMEL_PACKAGE_NAME", packageName.c_str(), TRUE);
    // No session bus: the secret store falls back to its file in the temporary data folder.
    g_subprocess_launcher_setenv(launcher, "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/murmel-test-bus", TRUE);
    g_subprocess_launcher_set_stderr_file_path(launcher, log.c_str());
    g_subprocess_launcher_set_stdout_file_path(launcher, out.c_str());
    const char* executable = std::getenv("MURMEL_LAUNCHER");
    const char* argv[] = {executable, nullptr};
    GError* error = nullptr;
    process_ = g_subprocess_launcher_spawnv(launcher, argv, &error);
    g_object_unref(launcher);
    if (error != nullptr) {
      ADD_FAILURE() << "cannot start the client: " << error->message;
      g_error_free(error);
    }
  }
  ~Client() {
    if (process_ == nullptr) return;
    g_subprocess_send_signal(process_, SIGTERM);
    g_subprocess_wait(process_, nullptr, nullptr);
    g_object_unref(process_);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

 private:
  GSubprocess* process_ = nullptr;
};

std::string read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits (bounded) until the log holds `line`.
bool waitForLine(const std::filesystem::path& log, const std::string& line) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (read(log).find(line) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A picture once the screen has stopped changing (the page fades in), at most a few tries.
bool stableScreenshot(const std::string& name) {
  std::string previous;
  for (int attempt = 0; attempt < 20; ++attempt) {
    const auto file = xvfb::screenshot(name);
    if (!file) return false;
    std::string now = read(*file);
    if (now == previous) return true;
    previous = std::move(now);
  }
  return true;
}

class ClientStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gchar* dir = g_dir_make_tmp("murmel-home-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    home_ = dir;
    g_free(dir);
  }
  void TearDown() override { std::filesystem::remove_all(home_); }
  std::filesystem::path home_;
};

TEST_F(ClientStartTest, WithoutAStoredSessionTheClientGoesFromTheSplashToTheSignInPage) {
  const auto log = home_ / "client.log";
  const auto out = home_ / "client.out";
  Client client(home_, log, out, "murmel");
  ASSERT_TRUE(waitForLine(log, "Router: location /a/splash?transition=fade&redirect=null")) << read(log);
  ASSERT_TRUE(waitForLine(log, "Application: not authenticated after initialization")) << read(log);
  ASSERT_TRUE(waitForLine(log, "Router: location /a/desktop_login?transition=fade")) << read(log);

  const auto window = xvfb::waitForWindow("^Murmel$");
  ASSERT_TRUE(window.has_value()) << "no window named Murmel";
  // The new size reaches the X server with GTK's next frame.
  std::optional<xvfb::WindowGeometry> geometry;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    geometry = xvfb::windowGeometry(*window);
  } while (geometry && (geometry->width != 800 || geometry->height != 980) &&
           std::chrono::steady_clock::now() < deadline);
  ASSERT_TRUE(geometry.has_value());
  EXPECT_EQ(geometry->width, 800);
  EXPECT_EQ(geometry->height, 980);
  EXPECT_TRUE(stableScreenshot("core-nav-client-login"));

  const std::string folder = (home_ / ".murmel").string();
  const std::string printed = read(out);
  EXPECT_EQ(printed.rfind("packageName: murmel\n隐藏目录已创建：" + folder + "\n隐藏目录已存在：" + folder + "\n" + folder +
                              "/downloads\n隐藏目录已存在：" + folder + "\nRunning on ",
                          0),
            0u)
      << printed;
  EXPECT_TRUE(std::filesystem::is_directory(home_ / ".murmel" / "downloads"));
}

}  // namespace
