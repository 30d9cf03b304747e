#pragma once
// Shared pieces of the window services' display tests: a window with an OverlayHost around a page, widget
// look-ups, synthetic input, and waiting for the paint before a screenshot.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <string>

#include "murmel/services/overlay_host.h"
#include "murmel/services/root_view_handle.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/xvfb.h"

namespace murmel::testgui {

inline void initToolkit() {
  Gtk::Main::init_gtkmm_internals();
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: run under xvfb-run";
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
}

// The first widget below `root` (itself included) for which `match` holds.
template <typename W, typename F>
W* find(Gtk::Widget& root, F match) {
  if (auto* typed = dynamic_cast<W*>(&root); typed != nullptr && match(*typed)) return typed;
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (W* found = find<W>(*child, match)) return found;
    }
  }
  return nullptr;
}

inline Gtk::Label* findLabel(Gtk::Widget& root, const std::string& text) {
  return find<Gtk::Label>(root, [&](Gtk::Label& l) { return l.get_text() == text && l.is_visible(); });
}
inline Gtk::Button* findButton(Gtk::Widget& root, const std::string& label) {
  return find<Gtk::Button>(root, [&](Gtk::Button& b) { return b.get_label() == label && b.is_visible(); });
}

// Input as the window system delivers it to the focused window, without needing X input focus.
inline void pressKey(Gtk::Widget& inWindow, guint keyval) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(inWindow.get_toplevel()->get_window()->gobj()));
  event->key.keyval = keyval;
  event->key.time = GDK_CURRENT_TIME;
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

inline void clickAt(Gtk::Widget& widget, double x, double y) {
  GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
  event->button.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
  event->button.button = 1;
  event->button.x = x;
  event->button.y = y;
  event->button.time = GDK_CURRENT_TIME;
  gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// Waits until the window has painted what changed, so that a screenshot shows it.
inline void waitForPaint(Gtk::Widget& widget) {
  bool painted = false;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(widget.get_toplevel()->gobj()));
  const gulong handler =
      g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }), &painted);
  widget.get_toplevel()->queue_draw();
  EXPECT_TRUE(testing::runUntil([&] { return painted; }));
  g_signal_handler_disconnect(clock, handler);
  gdk_display_sync(gdk_display_get_default());
}

inline void screenshot(Gtk::Widget& widget, const std::string& name) {
  waitForPaint(widget);
  EXPECT_TRUE(testing::xvfb::screenshot(name)) << name;
}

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
