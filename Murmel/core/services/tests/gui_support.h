#pragma once
// The window services' display tests: a window with an OverlayHost around a page.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <string>

#include "murmel/services/overlay_host.h"
#include "murmel/services/root_view_handle.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/xvfb.h"

namespace murmel::testgui {

using namespace ::murmel::testing::gtk;  // NOLINT: the shared display-test helpers

// A window showing a page inside an OverlayHost that is the application's root view.
class WindowFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { initToolkit(); }

  void SetUp() override {
    window.set_title("overlay host");
    window.set_default_size(800, 600);
    window.move(0, 0);
    page.set_border_width(24);
    auto* title = Gtk::manage(new Gtk::Label("Home timeline"));
    title->set_xalign(0);
    page.pack_start(*title, Gtk::PACK_SHRINK);
    page.pack_start(entry, Gtk::PACK_SHRINK);
    for (int i = 1; i <= 6; ++i) {
      auto* line = Gtk::manage(new Gtk::Label("Tweet number " + std::to_string(i) + " of the page below"));
      line->set_xalign(0);
      page.pack_start(*line, Gtk::PACK_SHRINK);
    }
    host = Gtk::manage(new OverlayHost());
    host->add(page);
    window.add(*host);
    window.show_all();
    rootViewHandle().attachOverlay(*host);
    testing::runUntilIdle();
  }

  void TearDown() override {
    if (host != nullptr) rootViewHandle().detachOverlay(*host);
  }

  testing::InstalledFakeClock clock;
  Gtk::Window window;
  Gtk::Box page{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Entry entry;
  OverlayHost* host = nullptr;
};

}  // namespace murmel::testgui
