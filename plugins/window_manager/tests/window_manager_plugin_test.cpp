#include "plugins/window_manager.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/headerbar.h>
#include <gtkmm/window.h>

#include <stdexcept>

#include "engine/view.h"
#include "murmel/testing/main_loop.h"

namespace plugins {
namespace {

TEST(CenteredOrigin, CentresInsideTheAreaAndNeverAboveOrLeftOfIt) {
  struct Case {
    WindowPosition areaOrigin;
    WindowSize area;
    WindowSize window;
    WindowPosition expected;
  };
  const std::vector<Case> cases = {
      {{0, 0}, {1920, 1080}, {800, 980}, {560, 50}},      {{0, 0}, {1920, 1080}, {1280, 720}, {320, 180}},
      {{1920, 32}, {1280, 992}, {800, 600}, {2160, 228}},  // second monitor below a panel
      {{0, 0}, {1366, 768}, {800, 980}, {283, 0}},         // taller than the screen: title bar stays on it
      {{0, 0}, {801, 601}, {800, 600}, {0, 0}},
  };
  for (const auto& c : cases) {
    const WindowPosition got = centeredOrigin(c.areaOrigin, c.area, c.window);
    EXPECT_EQ(got, c.expected) << c.window.width << "x" << c.window.height << " in " << c.area.width << "x"
                               << c.area.height << " got " << got.x << "," << got.y;
  }
}

TEST(FittedSize, KeepsWhatFitsAndCutsWhatReachesPastTheArea) {
  struct Case {
    WindowSize area;
    WindowSize window;
    WindowSize expected;
  };
  const std::vector<Case> cases = {
      {{1920, 1053}, {800, 980}, {800, 980}},  // fits: unchanged
      {{1366, 768}, {800, 980}, {800, 768}},   // the small laptop screen: only the height is cut
      {{1366, 731}, {800, 980}, {800, 731}},   // less a panel and a title bar
      {{640, 480}, {800, 980}, {640, 480}},    // both
      {{800, 980}, {800, 980}, {800, 980}},    // exactly
      {{0, 0}, {800, 980}, {1, 1}},            // a degenerate area leaves a window still there
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fittedSize(c.area, c.window), c.expected)
        << c.window.width << "x" << c.window.height << " in " << c.area.width << "x" << c.area.height;
  }
}

class WindowManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gtk_init(nullptr, nullptr);
    engine::initToolkit();
  }
  void SetUp() override {
    window_ = std::make_unique<Gtk::Window>();
    window_->set_default_size(1280, 720);
    manager_ = createWindowManager([this] { return window_.get(); });
  }

  std::unique_ptr<Gtk::Window> window_;
  std::shared_ptr<WindowManager> manager_;
};

TEST_F(WindowManagerTest, SizeAndTitleRoundTrip) {
  window_->show();
  EXPECT_EQ(manager_->getSize(), (WindowSize{1280, 720}));
  manager_->setSize({640, 480});
  ASSERT_TRUE(murmel::testing::runUntil([&] { return manager_->getSize() == WindowSize{640, 480}; }));

  manager_->setTitle("Murmel");
  EXPECT_EQ(manager_->getTitle(), "Murmel");
  EXPECT_FALSE(manager_->isMinimized());
}

TEST_F(WindowManagerTest, AHeaderBarShowsTheNewTitle) {
  auto* bar = Gtk::make_managed<Gtk::HeaderBar>();
  bar->set_title("murmel");
  window_->set_titlebar(*bar);
  manager_->setTitle("Murmel");
  EXPECT_EQ(bar->get_title(), "Murmel");
}

TEST_F(WindowManagerTest, ReadyToShowAppliesTheOptionsThenCallsBackFromTheMainLoop) {
  window_->show();
  int calls = 0;
  std::string titleSeen;
  WindowOptions options;
  options.size = WindowSize{800, 980};
  options.center = true;
  options.title = "Murmel";
  options.skipTaskbar = true;
  manager_->waitUntilReadyToShow(options, [&] {
    ++calls;
    titleSeen = manager_->getTitle();
  });
  EXPECT_EQ(calls, 0) << "the caller goes on before the callback";

  ASSERT_TRUE(murmel::testing::runUntil([&] { return calls > 0; }));
  EXPECT_EQ(titleSeen, "Murmel");
  EXPECT_TRUE(window_->get_skip_taskbar_hint());
  // Centred for the new size, not the 1280 x 720 it had while the resize was on its way.
  GdkRectangle area;
  gdk_monitor_get_workarea(gdk_display_get_monitor(gdk_display_get_default(), 0), &area);
  const WindowPosition expected = centeredOrigin({area.x, area.y}, {area.width, area.height}, {800, 980});
  WindowPosition seen;
  ASSERT_TRUE(murmel::testing::runUntil([&] {
    window_->get_position(seen.x, seen.y);
    return manager_->getSize() == WindowSize{800, 980} && seen == expected;
  })) << "position "
      << seen.x << "," << seen.y << " expected " << expected.x << "," << expected.y;
  EXPECT_EQ(calls, 1);
}

TEST_F(WindowManagerTest, ReadyToShowFitsAWindowTallerThanTheScreenIntoItsWorkArea) {
  window_->show();
  GdkRectangle area;
  gdk_monitor_get_workarea(gdk_display_get_monitor(gdk_display_get_default(), 0), &area);
  bool ready = false;
  WindowOptions options;
  options.size = WindowSize{800, area.height + 300};
  options.center = true;
  manager_->waitUntilReadyToShow(options, [&] { ready = true; });
  ASSERT_TRUE(murmel::testing::runUntil([&] { return ready; }));
  WindowPosition seen;
  ASSERT_TRUE(murmel::testing::runUntil([&] {
    window_->get_position(seen.x, seen.y);
    return manager_->getSize() == WindowSize{800, area.height};
  })) << "size " << manager_->getSize().width << "x" << manager_->getSize().height << ", work area height "
      << area.height;
  EXPECT_EQ(seen, (WindowPosition{area.x + (area.width - 800) / 2, area.y})) << "centred across, top at the area's";
}

TEST_F(WindowManagerTest, ReadyToShowWaitsForAWindowThatIsNotRealisedYet) {
  int calls = 0;
  manager_->waitUntilReadyToShow({}, [&] { ++calls; });
  murmel::testing::runUntilIdle();
  EXPECT_EQ(calls, 0);
  window_->show();
  ASSERT_TRUE(murmel::testing::runUntil([&] { return calls > 0; }));
  EXPECT_EQ(calls, 1);
}

TEST_F(WindowManagerTest, WithoutAWindowEveryCallFailsClearly) {
  window_.reset();
  EXPECT_THROW((void)manager_->getSize(), std::runtime_error);
  EXPECT_THROW(manager_->setTitle("x"), std::runtime_error);
  EXPECT_THROW(manager_->waitUntilReadyToShow({}, [] {}), std::runtime_error);
}

TEST_F(WindowManagerTest, TheRegisteredPluginFollowsTheViewsWindowAndOutlivesIt) {
  auto* window = new Gtk::Window();
  engine::View* view = engine::View::create(engine::Project("/nonexistent/libapp_library.so", "assets"));
  window->add(*view);
  registerWindowManagerPlugin(view->registry().registrarFor(kWindowManagerPluginName));
  std::shared_ptr<WindowManager> manager = view->registry().get<WindowManager>();
  ASSERT_NE(manager, nullptr);
  manager->setTitle("through the view");
  EXPECT_EQ(window->get_title(), "through the view");

  delete window;  // takes the view and its registry with it
  EXPECT_THROW((void)manager->getTitle(), std::runtime_error);
}

}  // namespace
}  // namespace plugins
