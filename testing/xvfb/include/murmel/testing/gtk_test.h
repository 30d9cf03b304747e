#pragma once
// Pieces every display test needs: toolkit start-up without animations (a screenshot must not catch a
// transition half-way), widget look-ups, synthetic input delivered as the window system would (no X input
// focus needed), and waiting for the paint before a screenshot. Header-only; link gtkmm, GoogleTest,
// murmel_testing and murmel_testing_xvfb.

#include <gtest/gtest.h>
#include <gtkmm.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "murmel/testing/main_loop.h"
#include "murmel/testing/xvfb.h"

namespace murmel::testing::gtk {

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
// A button by its label, or by the text of a label inside it (buttons with an icon and a text).
inline Gtk::Button* findButton(Gtk::Widget& root, const std::string& label) {
  return find<Gtk::Button>(root, [&](Gtk::Button& b) {
    return b.is_visible() && (b.get_label() == label || (b.get_label().empty() && findLabel(b, label) != nullptr));
  });
}

// Input as the window system delivers it to the focused window, without needing X input focus.
inline void pressKey(Gtk::Widget& inWindow, guint keyval) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(inWindow.get_toplevel()->get_window()->gobj()));
  event->key.keyval = keyval;
  // Key bindings (Space or Enter on a button) are looked up by the key's code, not its symbol.
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count) &&
      count > 0) {
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    event->key.group = static_cast<guint8>(keys[0].group);
  }
  g_free(keys);
  event->key.time = GDK_CURRENT_TIME;
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// A press (or a release) of the first button at (x, y) of `window`.
inline void buttonEvent(GdkWindow* window, GdkEventType type, double x, double y) {
  GdkEvent* event = gdk_event_new(type);
  event->button.window = GDK_WINDOW(g_object_ref(window));
  event->button.button = 1;
  event->button.x = x;
  event->button.y = y;
  event->button.time = GDK_CURRENT_TIME;
  gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// The same at (x, y) of the widget's window.
inline void buttonEvent(Gtk::Widget& widget, GdkEventType type, double x, double y) {
  buttonEvent(widget.get_window()->gobj(), type, x, y);
}

inline void clickAt(Gtk::Widget& widget, double x, double y) { buttonEvent(widget, GDK_BUTTON_PRESS, x, y); }
inline void releaseAt(Gtk::Widget& widget, double x, double y) { buttonEvent(widget, GDK_BUTTON_RELEASE, x, y); }

// A press and release in the middle of `widget`, as a tap.
inline void tap(Gtk::Widget& widget) {
  const Gtk::Allocation a = widget.get_allocation();
  int x = a.get_width() / 2, y = a.get_height() / 2;
  // Coordinates are those of the widget's window, which may belong to a parent.
  if (!widget.get_has_window()) x += a.get_x(), y += a.get_y();
  clickAt(widget, x, y);
  releaseAt(widget, x, y);
}

// Waits until the window has painted what changed, so that a screenshot shows it.
inline void waitForPaint(Gtk::Widget& widget) {
  bool painted = false;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(widget.get_toplevel()->gobj()));
  const gulong handler =
      g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }), &painted);
  widget.get_toplevel()->queue_draw();
  EXPECT_TRUE(::murmel::testing::runUntil([&] { return painted; }));
  g_signal_handler_disconnect(clock, handler);
  gdk_display_sync(gdk_display_get_default());
}

// Draws `window` (only it, not the screen) into test-artifacts/<file> and returns the picture.
inline Cairo::RefPtr<Cairo::ImageSurface> drawToPng(Gtk::Widget& window, const std::string& file) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, window.get_allocated_width(),
                                             window.get_allocated_height());
  auto cr = Cairo::Context::create(surface);
  gtk_widget_draw(GTK_WIDGET(window.gobj()), cr->cobj());
  surface->flush();
  const char* dir = std::getenv("MURMEL_BINARY_DIR");
  const std::filesystem::path artifacts = std::filesystem::path(dir ? dir : ".") / "test-artifacts";
  std::filesystem::create_directories(artifacts);
  // Written beside it and moved into place whole: a test program and a subset of it may draw the same
  // file at once.
  const std::filesystem::path part = artifacts / (file + "." + std::to_string(getpid()) + ".part");
  surface->write_to_png(part.string());
  std::error_code error;
  std::filesystem::rename(part, artifacts / file, error);
  return surface;
}

inline void screenshot(Gtk::Widget& widget, const std::string& name) {
  waitForPaint(widget);
  EXPECT_TRUE(::murmel::testing::xvfb::screenshot(name)) << name;
}

}  // namespace murmel::testing::gtk
