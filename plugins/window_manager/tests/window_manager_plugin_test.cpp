#include "plugins/window_manager.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/headerbar.h>
#include <gtkmm/window.h>

#include <csignal>
#include <stdexcept>

#include <sys/wait.h>

#include "engine/view.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/window_manager.h"
// Last: Xlib defines names as macros.
#include <gdk/gdkx.h>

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

// Without a window manager no frame will ever be stated: nothing waits for one, and a configure event
// (every move and resize) makes no request to the X server on its account.
TEST_F(WindowManagerTest, WithoutAWindowManagerNoConfigureEventAsksTheServerForAFrame) {
  window_->show();
  bool ready = false;
  WindowOptions options;
  options.size = WindowSize{800, 600};
  manager_->waitUntilReadyToShow(options, [&] { ready = true; });
  ASSERT_TRUE(murmel::testing::runUntil([&] { return ready; }));
  GdkWindow* gdkWindow = window_->get_window()->gobj();
  Display* display = GDK_WINDOW_XDISPLAY(gdkWindow);
  GdkEventConfigure configure{};
  configure.type = GDK_CONFIGURE;
  configure.window = gdkWindow;
  configure.send_event = TRUE;
  configure.width = gdk_window_get_width(gdkWindow);
  configure.height = gdk_window_get_height(gdkWindow);
  constexpr int kEvents = 8;
  const unsigned long before = XNextRequest(display);
  for (int i = 0; i < kEvents; ++i) {
    gboolean handled = FALSE;
    g_signal_emit_by_name(window_->gobj(), "configure-event", &configure, &handled);
  }
  EXPECT_LT(XNextRequest(display) - before, static_cast<unsigned long>(kEvents))
      << "the frame is asked for on every configure event";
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

// A window manager from the system (openbox), started for these tests on their display before anything
// asks the toolkit about one, with or without a panel that keeps a strip at the bottom of the screen for
// itself. The toolkit looks for a window manager at most every 15 s: the other tests of this program ask
// before it is there, so these run apart (window_manager_people_fit_tests).
class UnderAWindowManager : public WindowManagerTest, public ::testing::WithParamInterface<int> {
 protected:
  static void SetUpTestSuite() {
    WindowManagerTest::SetUpTestSuite();
    startError_ = murmel::testing::xvfb::startOpenbox(openbox_);
    if (!startError_.empty()) return;
    if (!murmel::testing::runUntil([] { return rootHas("_NET_SUPPORTING_WM_CHECK"); }))
      startError_ = "openbox never took the screen";
  }
  static void TearDownTestSuite() { murmel::testing::xvfb::stopOpenbox(openbox_); }
  void SetUp() override {
    ASSERT_EQ(startError_, "");
    WindowManagerTest::SetUp();
  }
  void TearDown() override {
    window_.reset();
    panel_.reset();
    murmel::testing::runUntilIdle();
  }

  static bool rootHas(const char* property) { return murmel::testing::xvfb::rootHas(property); }

  static GdkRectangle workArea() {
    GdkRectangle area;
    gdk_monitor_get_workarea(gdk_display_get_monitor(gdk_display_get_default(), 0), &area);
    return area;
  }

  // A dock window across the bottom `height` pixels of the screen that keeps them for itself.
  void addPanel(int height) {
    GdkRectangle screen;
    gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &screen);
    panel_ = std::make_unique<Gtk::Window>();
    panel_->set_type_hint(Gdk::WINDOW_TYPE_HINT_DOCK);
    panel_->set_decorated(false);
    panel_->set_default_size(screen.width, height);
    panel_->move(0, screen.height - height);
    gtk_widget_realize(GTK_WIDGET(panel_->gobj()));
    // left, right, top, bottom, then the start and end of each side's strip
    const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, screen.width - 1};
    GdkWindow* gdkPanel = panel_->get_window()->gobj();
    for (const char* name : {"_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"}) {
      gdk_property_change(gdkPanel, gdk_atom_intern(name, FALSE), gdk_atom_intern("CARDINAL", FALSE), 32,
                          GDK_PROP_MODE_REPLACE, reinterpret_cast<const guchar*>(strut),
                          std::string_view(name).ends_with("PARTIAL") ? 12 : 4);
    }
    panel_->show();
  }

  // The window's frame, title bar included, on the screen.
  GdkRectangle frame() {
    GdkRectangle out;
    gdk_window_get_frame_extents(window_->get_window()->gobj(), &out);
    return out;
  }

  static inline GPid openbox_ = 0;
  static inline std::string startError_;
  std::unique_ptr<Gtk::Window> panel_;
};

TEST_P(UnderAWindowManager, AWindowTallerThanTheScreenIsFittedFrameAndTitleBarIncluded) {
  const int panel = GetParam();
  GdkRectangle screen;
  gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &screen);
  if (panel > 0) {
    addPanel(panel);
    ASSERT_TRUE(murmel::testing::runUntil([&] { return workArea().height == screen.height - panel; }))
        << "the work area left the panel's strip in: " << workArea().height;
  }
  const GdkRectangle area = workArea();
  window_->set_title("Murmel");
  window_->show();
  bool ready = false;
  WindowOptions options;
  options.size = WindowSize{800, 980};
  options.center = true;
  manager_->waitUntilReadyToShow(options, [&] { ready = true; });
  ASSERT_TRUE(murmel::testing::runUntil([&] { return ready; }));
  // Framed, fitted and moved in steps the window manager confirms one after another (on the way the
  // window manager may fit the window's first size into the work area itself).
  GdkRectangle seen{};
  const bool fitted = murmel::testing::runUntil([&] {
    seen = frame();
    const WindowSize size = manager_->getSize();
    return size.width == 800 && seen.width > size.width && seen.height > size.height && seen.y == area.y &&
           seen.y + seen.height == area.y + area.height && seen.x == area.x + (area.width - seen.width) / 2;
  });
  EXPECT_TRUE(fitted) << "frame " << seen.width << "x" << seen.height << "+" << seen.x << "+" << seen.y << " (window "
                      << manager_->getSize().width << "x" << manager_->getSize().height << "), work area "
                      << area.width << "x" << area.height << "+" << area.x << "+" << area.y
                      << ": the frame, title bar included, fills the work area's height, centred across";
  EXPECT_LT(manager_->getSize().height, area.height) << "the title bar's height came off the window's";
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAPanel, UnderAWindowManager, ::testing::Values(0, 40),
                         [](const ::testing::TestParamInfo<int>& panel) {
                           return panel.param == 0 ? std::string("NoPanel") : "Panel" + std::to_string(panel.param);
                         });

}  // namespace
}  // namespace plugins
