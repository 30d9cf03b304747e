// A screenshot that waits for the screen to settle, and the wait for a still screen, fail their checks
// when the screen keeps changing, and succeed once it stands still.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <chrono>

#include "murmel/testing/gtk_test.h"
#include "murmel/testing/program.h"

namespace murmel::testing {
namespace {

TEST(SettledScreenshot, FailsWhileTheScreenKeepsChangingAndSucceedsOnceItStandsStill) {
  gtk::initToolkit();
  Gtk::Window window;
  window.set_default_size(200, 120);
  Gtk::DrawingArea area;
  int frame = 0;
  bool moving = true;
  area.signal_draw().connect([&](const Cairo::RefPtr<Cairo::Context>& cr) {
    cr->set_source_rgb((frame % 250) / 250.0, 0.3, 0.6);  // a new colour every frame
    cr->paint();
    return true;
  });
  const guint tick = area.add_tick_callback([&](const Glib::RefPtr<Gdk::FrameClock>&) {
    if (moving) ++frame, area.queue_draw();
    return true;
  });
  window.add(area);
  window.show_all();
  gtk::waitForPaint(window);

  EXPECT_FALSE(xvfb::settledScreenshot("settled-screenshot-moving", std::chrono::seconds(3)))
      << "a screen that never settled passed for settled";
  EXPECT_FALSE(xvfb::waitForStillScreen(std::chrono::seconds(1))) << "a moving screen passed for still";
  moving = false;
  EXPECT_TRUE(xvfb::settledScreenshot("settled-screenshot-still", std::chrono::seconds(10)));
  EXPECT_TRUE(xvfb::waitForStillScreen(std::chrono::seconds(10)));
  area.remove_tick_callback(tick);
}

}  // namespace
}  // namespace murmel::testing
