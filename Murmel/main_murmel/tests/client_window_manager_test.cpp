// The real program started as a person starts it (the launcher, a fresh home) under a window manager
// (openbox), with no panel, a panel's strip at the bottom of the screen or one at its top: the window's
// frame, title bar included, lies inside the work area and fills its height, the window asking for more
// than the screen has. Run on a laptop's 1366 × 768 screen and on a netbook's 1024 × 600 one. Pictures go
// to test-artifacts/client-window-manager-*.png.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string>

#include <sys/wait.h>

#include "murmel/testing/program.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/window_manager.h"
#include "murmel/testing/xvfb.h"

// Xlib's macros (None) break GoogleTest's headers, so it comes after them.
#include <gdk/gdkx.h>

namespace {

namespace xvfb = murmel::testing::xvfb;
using murmel::testing::ClientProcess;
using murmel::testing::waitUntil;

constexpr const char* kSignInPage = "Router: location /a/desktop_login?transition=fade";

enum class Panel { none, bottom, top };
constexpr int kPanelHeight = 40;

using xvfb::rootHas;

GdkRectangle screenArea() {
  GdkRectangle screen;
  gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &screen);
  return screen;
}

GdkRectangle workArea() {
  GdkRectangle area;
  gdk_monitor_get_workarea(gdk_display_get_monitor(gdk_display_get_default(), 0), &area);
  return area;
}

// The frame, title bar included, of another program's window on the screen.
std::optional<GdkRectangle> frameOf(const std::string& windowId) {
  GdkWindow* foreign =
      gdk_x11_window_foreign_new_for_display(gdk_display_get_default(), static_cast<Window>(std::stoul(windowId)));
  if (foreign == nullptr) return std::nullopt;
  GdkRectangle frame;
  gdk_window_get_frame_extents(foreign, &frame);
  g_object_unref(foreign);
  return frame;
}

// openbox, started before this process asks the toolkit about a window manager (it asks at most every
// 15 s, and then believes the answer), and ended with the test program.
class ClientUnderAWindowManager : public ::testing::TestWithParam<Panel> {
 protected:
  static void SetUpTestSuite() {
    gtk_init(nullptr, nullptr);
    startError_ = xvfb::startOpenbox(openbox_);
    if (!startError_.empty()) return;
    if (!waitUntil([] { return rootHas("_NET_SUPPORTING_WM_CHECK"); })) startError_ = "openbox never took the screen";
  }
  static void TearDownTestSuite() { xvfb::stopOpenbox(openbox_); }
  void SetUp() override { ASSERT_EQ(startError_, ""); }
  void TearDown() override {
    if (panel_ != nullptr) gtk_widget_destroy(panel_);
    panel_ = nullptr;
    (void)waitUntil([] { return workArea().height == screenArea().height; });
  }

  // A dock window across the bottom or the top of the screen that keeps its strip for itself, as a
  // desktop's panel does.
  void addPanel(Panel where) {
    const GdkRectangle screen = screenArea();
    panel_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_type_hint(GTK_WINDOW(panel_), GDK_WINDOW_TYPE_HINT_DOCK);
    gtk_window_set_decorated(GTK_WINDOW(panel_), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(panel_), screen.width, kPanelHeight);
    gtk_window_move(GTK_WINDOW(panel_), 0, where == Panel::top ? 0 : screen.height - kPanelHeight);
    gtk_widget_realize(panel_);
    // left, right, top, bottom, then the start and end of each side's strip
    long strut[12] = {};
    if (where == Panel::top) {
      strut[2] = kPanelHeight;
      strut[9] = screen.width - 1;
    } else {
      strut[3] = kPanelHeight;
      strut[11] = screen.width - 1;
    }
    GdkWindow* window = gtk_widget_get_window(panel_);
    gdk_property_change(window, gdk_atom_intern("_NET_WM_STRUT_PARTIAL", FALSE), gdk_atom_intern("CARDINAL", FALSE),
                        32, GDK_PROP_MODE_REPLACE, reinterpret_cast<const guchar*>(strut), 12);
    gdk_property_change(window, gdk_atom_intern("_NET_WM_STRUT", FALSE), gdk_atom_intern("CARDINAL", FALSE), 32,
                        GDK_PROP_MODE_REPLACE, reinterpret_cast<const guchar*>(strut), 4);
    gtk_widget_show(panel_);
  }

  static inline GPid openbox_ = 0;
  static inline std::string startError_;
  GtkWidget* panel_ = nullptr;
};

TEST_P(ClientUnderAWindowManager, TheWindowsFrameFillsTheWorkAreasHeightAndStaysInsideIt) {
  const Panel panel = GetParam();
  const GdkRectangle screen = screenArea();
  if (panel != Panel::none) {
    addPanel(panel);
    ASSERT_TRUE(waitUntil([&] { return workArea().height == screen.height - kPanelHeight; }))
        << "the work area left the panel's strip in: " << workArea().height;
  }
  const GdkRectangle area = workArea();

  murmel::testing::TempDir home{"murmel-home"};
  ClientProcess client({.home = home.path()});
  ASSERT_TRUE(client.waitForLine(kSignInPage)) << client.log() << client.printed();
  const auto window = xvfb::waitForWindow("^Murmel$");
  ASSERT_TRUE(window.has_value()) << "no window named Murmel";
  // Framed, sized and placed in steps the window manager confirms one after another: wait for the end,
  // or report the last step seen.
  std::optional<GdkRectangle> frame;
  std::optional<xvfb::WindowGeometry> client_;
  const auto fits = [&] {
    frame = frameOf(*window);
    client_ = xvfb::windowGeometry(*window);
    return frame && client_ && frame->height > client_->height && frame->y == area.y &&
           frame->y + frame->height == area.y + area.height && frame->x == area.x + (area.width - frame->width) / 2;
  };
  (void)waitUntil(fits);
  // On the way the window may fit for a moment, until the page shown makes it taller again: what counts
  // is where it stays.
  EXPECT_TRUE(xvfb::waitForStillScreen());
  const bool fitted = fits();
  ASSERT_TRUE(frame.has_value());
  EXPECT_TRUE(fitted) << "frame " << frame->width << "x" << frame->height << "+" << frame->x << "+" << frame->y
                      << " (window " << (client_ ? client_->height : 0) << " high), work area " << area.width << "x"
                      << area.height << "+" << area.x << "+" << area.y
                      << ": the frame, title bar included, fills the work area's height, centred across";
  EXPECT_GE(frame->y, area.y) << "the title bar lies under the panel or above the screen";
  EXPECT_LE(frame->y + frame->height, area.y + area.height) << "the bottom lies under the panel or below the screen";
  const char* names[] = {"no-panel", "panel-bottom", "panel-top"};
  EXPECT_TRUE(xvfb::settledScreenshot("client-window-manager-" + std::to_string(screen.width) + "x" +
                                      std::to_string(screen.height) + "-" + names[static_cast<int>(panel)]));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAPanel, ClientUnderAWindowManager,
                         ::testing::Values(Panel::none, Panel::bottom, Panel::top),
                         [](const ::testing::TestParamInfo<Panel>& panel) {
                           switch (panel.param) {
                             case Panel::none: return std::string("NoPanel");
                             case Panel::bottom: return std::string("PanelAtTheBottom");
                             case Panel::top: return std::string("PanelAtTheTop");
                           }
                           return std::string();
                         });

}  // namespace
