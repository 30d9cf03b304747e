// The real program on a 1366 × 768 screen under Xvfb, in temporary home folders: the window fits the
// screen, and a second start on a data folder in use leaves that folder to the first. Pictures go to
// test-artifacts/.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "murmel/testing/program.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/xvfb.h"

namespace {

namespace xvfb = murmel::testing::xvfb;
using murmel::testing::ClientProcess;

constexpr const char* kSignInPage = "Router: location /a/desktop_login?transition=fade";

// The window's geometry once `done` holds for it (the new size reaches the X server with GTK's next
// frame), or the last one seen.
std::optional<xvfb::WindowGeometry> geometryWhen(const std::string& window,
                                                 const std::function<bool(const xvfb::WindowGeometry&)>& done) {
  std::optional<xvfb::WindowGeometry> geometry;
  (void)murmel::testing::waitUntil([&] {
    geometry = xvfb::windowGeometry(window);
    return geometry && done(*geometry);
  });
  return geometry;
}

TEST(ClientDesktop, OnAScreenLowerThanTheWindowTheWindowTakesTheScreensHeightCentredAcross) {
  murmel::testing::TempDir home{"murmel-home"};
  ClientProcess client({.home = home.path()});
  ASSERT_TRUE(client.waitForLine(kSignInPage)) << client.log();
  const auto window = xvfb::waitForWindow("^Murmel$");
  ASSERT_TRUE(window.has_value()) << "no window named Murmel";
  // The window is made at the toolkit's default size first and then sized and placed by the program, in
  // steps that reach the X server one frame apart under load: wait for the final place, or report the last.
  const auto geometry = geometryWhen(
      *window, [](const auto& g) { return g.width == 800 && g.height == 768 && g.x == 283 && g.y == 0; });
  ASSERT_TRUE(geometry.has_value());
  // No window manager under Xvfb: the work area is the whole 1366 × 768 screen.
  EXPECT_EQ(geometry->width, 800);
  EXPECT_EQ(geometry->height, 768) << "980 would leave the bottom 212 pixels below the screen";
  EXPECT_EQ(geometry->x, 283);
  EXPECT_EQ(geometry->y, 0);
  EXPECT_TRUE(xvfb::settledScreenshot("desktop-small-screen-sign-in"));
}

TEST(ClientDesktop, ASecondStartOnADataFolderInUseSaysSoAndLeavesTheFolderToTheFirst) {
  murmel::testing::TempDir home{"murmel-home"};
  ClientProcess first({.home = home.path(), .name = "first"});
  ASSERT_TRUE(first.waitForLine(kSignInPage)) << first.log();

  ClientProcess second({.home = home.path(), .name = "second"});
  ASSERT_TRUE(second.waitForLine("Murmel is already running with the data folder " + (home / ".murmel").string()))
      << second.log();
  EXPECT_TRUE(second.running()) << "its window says why it stops";
  EXPECT_NE(second.log().find("the start was refused"), std::string::npos) << second.log();
  EXPECT_EQ(second.log().find("uncaught error"), std::string::npos) << "a refusal is no crash:\n" << second.log();
  EXPECT_EQ(second.printed().find("Running on"), std::string::npos) << "it went on with the set-up";
  EXPECT_EQ(second.log().find("Router: location"), std::string::npos) << "it started the interface";
  EXPECT_TRUE(xvfb::settledScreenshot("desktop-second-start"));
  EXPECT_TRUE(first.running());
  second.stop();

  // The folder is free again once the first has ended, however it ended.
  first.stop();
  ClientProcess third({.home = home.path(), .name = "third"});
  EXPECT_TRUE(third.waitForLine(kSignInPage)) << third.log();
}

TEST(ClientDesktop, StartsOnSeparateDataFoldersRunSideBySide) {
  murmel::testing::TempDir one{"murmel-home"}, two{"murmel-home"};
  ClientProcess first({.home = one.path()});
  ClientProcess second({.home = two.path()});
  EXPECT_TRUE(first.waitForLine(kSignInPage)) << first.log();
  EXPECT_TRUE(second.waitForLine(kSignInPage)) << second.log();
}

}  // namespace
