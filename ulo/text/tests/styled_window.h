#pragma once
// A window 160 pixels wide with a style sheet of the screen's that a test rewrites, and a column to put
// texts in.

#include <gtkmm.h>

#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"

namespace ulo::testing {

class StyledWindow {
 public:
  StyledWindow() {
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    window_.set_size_request(160, -1);
    window_.add(box_);
  }
  ~StyledWindow() { Gtk::StyleContext::remove_provider_for_screen(Gdk::Screen::get_default(), css_); }

  // Until the window has painted in the style it has now.
  void settle() {
    murmel::testing::runUntilIdle();
    murmel::testing::gtk::waitForPaint(window_);
    murmel::testing::runUntilIdle();
  }

 protected:
  Glib::RefPtr<Gtk::CssProvider> css_ = Gtk::CssProvider::create();
  Gtk::OffscreenWindow window_;
  Gtk::Box box_{Gtk::ORIENTATION_VERTICAL};
};

}  // namespace ulo::testing
