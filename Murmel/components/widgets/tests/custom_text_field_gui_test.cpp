// The cookie form's text field in a real window: hint, save, and Enter moving on to the next field.

#include "murmel/widgets/custom_text_field.h"

#include <gtest/gtest.h>
#include <gtkmm.h>

#include "murmel/testing/main_loop.h"
#include "murmel/testing/xvfb.h"

namespace murmel {
namespace {

// Delivers a key press as the window system would to the focused window, without needing X input focus.
void pressKey(Gtk::Widget& widget, guint keyval) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(widget.get_toplevel()->get_window()->gobj()));
  event->key.keyval = keyval;
  event->key.time = GDK_CURRENT_TIME;
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// Waits until the window has painted what changed, so that a screenshot shows it.
void waitForPaint(Gtk::Widget& widget) {
  bool painted = false;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(widget.get_toplevel()->gobj()));
  const gulong handler =
      g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }), &painted);
  widget.get_toplevel()->queue_draw();
  EXPECT_TRUE(testing::runUntil([&] { return painted; }));
  g_signal_handler_disconnect(clock, handler);
  gdk_display_sync(gdk_display_get_default());
}

class CustomTextFieldTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Gtk::Main::init_gtkmm_internals();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: run under xvfb-run";
    Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  }
};

TEST_F(CustomTextFieldTest, HintSaveAndEnter) {
  Gtk::Window window;
  window.set_title("custom text field");
  window.set_default_size(420, 200);
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL, 12);
  column.set_border_width(16);
  std::string saved = "<not saved>";
  auto* cookie = Gtk::manage(new CustomTextField(
      "", "auth_token=...; ct0=...", [&](std::string t) { saved = t; }, 3));
  auto* next = Gtk::manage(new Gtk::Entry());
  column.pack_start(*cookie, Gtk::PACK_SHRINK);
  column.pack_start(*next, Gtk::PACK_SHRINK);
  window.add(column);
  window.show_all();
  testing::runUntilIdle();

  EXPECT_TRUE(cookie->hintShown());
  cookie->save();
  EXPECT_EQ(saved, "");

  cookie->input().grab_focus();
  cookie->setText("auth_token=abc; ct0=def");
  EXPECT_FALSE(cookie->hintShown());
  pressKey(cookie->input(), GDK_KEY_Return);
  testing::runUntilIdle();
  EXPECT_EQ(cookie->text(), "auth_token=abc; ct0=def");  // no line break
  EXPECT_TRUE(next->is_focus());
  waitForPaint(*cookie);
  (void)testing::xvfb::screenshot("custom_text_field");

  cookie->save();
  EXPECT_EQ(saved, "auth_token=abc; ct0=def");
  cookie->setText("");
  EXPECT_TRUE(cookie->hintShown());
}

TEST_F(CustomTextFieldTest, StartsWithItsInitialTextAndGrowsToItsLines) {
  Gtk::Window window;
  auto* one = Gtk::manage(new CustomTextField("x", "hint", {}, 1));
  auto* four = Gtk::manage(new CustomTextField(std::string(400, 'a'), "hint", {}, 4));
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL, 0);
  column.pack_start(*one, Gtk::PACK_SHRINK);
  column.pack_start(*four, Gtk::PACK_SHRINK);
  window.add(column);
  window.set_default_size(300, -1);
  window.show_all();
  testing::runUntilIdle();
  EXPECT_FALSE(one->hintShown());
  EXPECT_EQ(one->text(), "x");
  // The text view lays wrapped text out over a few frames.
  const auto oneLine = [&] { return one->get_allocated_height(); };
  EXPECT_TRUE(testing::runUntil([&] {
    return oneLine() > 1 && four->get_allocated_height() > 3 * oneLine();
  })) << four->get_allocated_height()
      << " for lines of " << oneLine();  // four wrapped lines of long text
  EXPECT_LE(four->get_allocated_height(), 4 * oneLine() + 4);
}

}  // namespace
}  // namespace murmel
