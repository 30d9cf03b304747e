// The display tests' pointer: a control below a scroller's fold is scrolled to and clicked (and only it),
// a control destroyed or taken off while the click waits for it fails the test with a reason instead of
// crashing it and ends the test there (but never throws through the main loop's callbacks), and a
// control sliding in is clicked where it stops.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <string>
#include <vector>

#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"

namespace murmel::testing {
namespace {

class PointerHelpers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gtk::initToolkit(); }

  // A short window over a column of `count` buttons, each counting its clicks.
  void column(int count) {
    window.set_default_size(240, 200);
    clicks.assign(count, 0);
    for (int i = 0; i < count; ++i) {
      auto* button = Gtk::make_managed<Gtk::Button>("row " + std::to_string(i));
      button->signal_clicked().connect([this, i] { ++clicks[i]; });
      box.pack_start(*button, Gtk::PACK_SHRINK);
      buttons.push_back(button);
    }
    scroller.add(box);
    window.add(scroller);
    window.show_all();
  }

  Gtk::Window window;
  Gtk::ScrolledWindow scroller;
  Gtk::Box box{Gtk::ORIENTATION_VERTICAL, 4};
  std::vector<Gtk::Button*> buttons;
  std::vector<int> clicks;
};

TEST_F(PointerHelpers, AControlBelowTheFoldIsScrolledToAndClickedAlone) {
  column(30);
  for (const int row : {27, 0, 15}) {
    SCOPED_TRACE(row);
    std::fill(clicks.begin(), clicks.end(), 0);
    gtk::scrollIntoView(*buttons[row]);
    int x = 0, y = 0;
    ASSERT_TRUE(buttons[row]->translate_coordinates(scroller, 0, 0, x, y));
    EXPECT_GE(y, 0);
    EXPECT_LE(y + buttons[row]->get_allocated_height(), scroller.get_allocated_height());
    gtk::pointerClick(*buttons[row]);
    std::vector<int> expected(30, 0);
    expected[row] = 1;
    EXPECT_EQ(clicks, expected);
  }
}

TEST_F(PointerHelpers, AControlLostWhileTheClickWaitsFailsTheTestWithAReason) {
  column(3);
  // Shown, and gone on the next turn of the loop: as a row of a list rebuilt after a change, either
  // destroyed or only taken out while the test still holds it.
  struct Case {
    const char* name;
    bool held;
    const char* reason;
  };
  for (const Case& c : {Case{"destroyed", false, "destroyed"}, Case{"taken off", true, "taken off its window"}}) {
    SCOPED_TRACE(c.name);
    auto* doomed = Gtk::make_managed<Gtk::Button>("doomed");
    box.pack_start(*doomed, Gtk::PACK_SHRINK);
    doomed->show();
    if (c.held) doomed->reference();
    Glib::signal_idle().connect_once(
        [this, doomed, held = c.held] {
          if (held) box.remove(*doomed);
          else delete doomed;
        },
        Glib::PRIORITY_HIGH);
    ::testing::TestPartResultArray failures;
    bool ended = false, wentOn = false;
    {
      const ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      try {
        gtk::pointerClick(*doomed);
        wentOn = true;
      } catch (const gtk::PointerFailure&) {
        ended = true;
      }
    }
    EXPECT_TRUE(ended) << "a click that could not be made ends the test";
    EXPECT_FALSE(wentOn);
    ASSERT_GT(failures.size(), 0);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find(c.reason), std::string::npos)
        << failures.GetTestPartResult(0).message();
    EXPECT_TRUE(failures.GetTestPartResult(failures.size() - 1).fatally_failed());
    EXPECT_EQ(clicks, (std::vector<int>{0, 0, 0})) << "nothing else was clicked in its place";
    if (c.held) doomed->unreference();
  }
}

TEST_F(PointerHelpers, AClickThatCannotBeMadeInsideACallbackOfTheLoopIsRecordedWithoutThrowing) {
  // From the test's body a click that cannot be made ends the test; from a callback of the main loop it
  // is a fatal failure only, since an exception must not cross GLib's C frames.
  column(1);
  auto* doomed = Gtk::make_managed<Gtk::Button>("doomed");
  box.pack_start(*doomed, Gtk::PACK_SHRINK);
  doomed->show();
  ::testing::TestPartResultArray failures;
  bool threw = false, ran = false;
  {
    const ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    Glib::signal_idle().connect_once([&] {
      Glib::signal_idle().connect_once([doomed] { delete doomed; }, Glib::PRIORITY_HIGH);
      try {
        gtk::pointerClick(*doomed);
      } catch (...) {
        threw = true;
      }
      ran = true;
    });
    ASSERT_TRUE(runUntil([&] { return ran; }));
  }
  EXPECT_FALSE(threw);
  ASSERT_GT(failures.size(), 0);
  EXPECT_TRUE(failures.GetTestPartResult(failures.size() - 1).fatally_failed());
  EXPECT_EQ(clicks, std::vector<int>{0});
}

TEST_F(PointerHelpers, AControlSlidingInIsClickedWhereItStops) {
  // A page that slides in over another, as the router's pages do: the click waits for the slide to end
  // and lands on the new page's button, not on what lay there while it moved.
  // The display tests turn animations off; this one needs the slide.
  auto settings = Gtk::Settings::get_default();
  settings->property_gtk_enable_animations() = true;
  window.set_default_size(400, 200);
  Gtk::Stack stack;
  int before = 0, after = 0;
  Gtk::Button first("first"), second("second");
  first.signal_clicked().connect([&] { ++before; });
  second.signal_clicked().connect([&] { ++after; });
  second.set_halign(Gtk::ALIGN_START);
  stack.add(first, "first");
  stack.add(second, "second");
  window.add(stack);
  window.show_all();
  gtk::waitForPaint(window);
  stack.set_transition_type(Gtk::STACK_TRANSITION_TYPE_SLIDE_LEFT);
  stack.set_transition_duration(400);
  stack.set_visible_child(second);
  gtk::pointerClick(second);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(before, 0);
  window.remove();
  settings->property_gtk_enable_animations() = false;
}

}  // namespace
}  // namespace murmel::testing
