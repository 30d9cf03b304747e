// The real program under Xvfb, in a temporary home folder with no stored session: the window becomes
// "Murmel" at 800 × 980, the splash page runs the initialisation, and the client lands on the desktop
// sign-in page. The log (MURMEL_LOG=fine) tells where the router went; a picture goes to
// test-artifacts/.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "murmel/testing/program.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/xvfb.h"

namespace {

namespace xvfb = murmel::testing::xvfb;

class ClientStartTest : public ::testing::Test {
 protected:
  murmel::testing::TempDir home_{"murmel-home"};
};

TEST_F(ClientStartTest, WithoutAStoredSessionTheClientGoesFromTheSplashToTheSignInPage) {
  murmel::testing::ClientProcess client({.home = home_.path()});
  ASSERT_TRUE(client.waitForLine("Router: location /a/splash?transition=fade&redirect=null")) << client.log();
  ASSERT_TRUE(client.waitForLine("Application: not authenticated after initialization")) << client.log();
  ASSERT_TRUE(client.waitForLine("Router: location /a/desktop_login?transition=fade")) << client.log();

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
  EXPECT_TRUE(xvfb::settledScreenshot("core-nav-client-login"));

  const std::string folder = (home_ / ".murmel").string();
  const std::string printed = client.printed();
  EXPECT_EQ(printed.rfind("packageName: murmel\n隐藏目录已创建：" + folder + "\n隐藏目录已存在：" + folder + "\n" + folder +
                              "/downloads\n隐藏目录已存在：" + folder + "\nRunning on ",
                          0),
            0u)
      << printed;
  EXPECT_TRUE(std::filesystem::is_directory(home_ / ".murmel" / "downloads"));
  // The toolkit's own warnings go to standard error too (its log file here).
  EXPECT_EQ(client.log().find("CRITICAL"), std::string::npos) << client.log();
}

}  // namespace
