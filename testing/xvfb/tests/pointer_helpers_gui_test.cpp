// The display tests' pointer: a control below a scroller's fold is scrolled to and clicked (and only it),
// and a control destroyed while the click waits for it fails the test with a reason instead of crashing it.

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

TEST_F(PointerHelpers, AControlDestroyedWhileTheClickWaitsFailsTheTestWithAReason) {
  column(3);
  // Shown, and gone on the next turn of the loop: as a row of a list rebuilt after a change.
  auto* doomed = Gtk::make_managed<Gtk::Button>("doomed");
  box.pack_start(*doomed, Gtk::PACK_SHRINK);
  doomed->show();
  Glib::signal_idle().connect_once([doomed] { delete doomed; }, Glib::PRIORITY_HIGH);
  ::testing::TestPartResultArray failures;
  {
    const ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    gtk::pointerClick(*doomed);
  }
  ASSERT_GT(failures.size(), 0);
  EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("destroyed"), std::string::npos)
      << failures.GetTestPartResult(0).message();
  EXPECT_EQ(clicks, (std::vector<int>{0, 0, 0})) << "nothing else was clicked in its place";
}

}  // namespace
}  // namespace murmel::testing
