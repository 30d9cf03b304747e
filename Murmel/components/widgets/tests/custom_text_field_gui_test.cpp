// The cookie form's text field in a real window: hint, save, and Enter moving on to the next field.

#include "murmel/widgets/custom_text_field.h"

#include <gtest/gtest.h>
#include <gtkmm.h>

#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/xvfb.h"

namespace murmel {
namespace {

namespace gtk = ::murmel::testing::gtk;
using ::murmel::testing::gtk::pressKey;

class CustomTextFieldTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::murmel::testing::gtk::initToolkit(); }
};

TEST_F(CustomTextFieldTest, HintSaveAndEnter) {
  Gtk::Window window;
  window.set_title("custom text field");
  window.set_default_size(420, 200);
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL, 12);
  column.set_border_width(16);
  std::string saved = "<not saved>";
  // The callback copies what save() hands over, so saved tells whether it ran and with which text.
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

  // Enter moves on from the widget that has the focus, so the input must have it before the key is
  // pressed.
  cookie->input().grab_focus();
  // The buffer's changed signal shows or hides the hint during this call, so the check below needs
  // no turn of the main loop.
  cookie->setText("auth_token=abc; ct0=def");
  EXPECT_FALSE(cookie->hintShown());
  pressKey(cookie->input(), GDK_KEY_Return);
  testing::runUntilIdle();
  EXPECT_EQ(cookie->text(), "auth_token=abc; ct0=def");  // no line break
  EXPECT_TRUE(next->is_focus());
  ::murmel::testing::gtk::screenshot(*cookie, "custom_text_field");

  cookie->save();
  EXPECT_EQ(saved, "auth_token=abc; ct0=def");
  cookie->setText("");
  EXPECT_TRUE(cookie->hintShown());
}

TEST_F(CustomTextFieldTest, StartsWithItsInitialTextAndGrowsToItsLines) {
  Gtk::Window window;
  auto* one = Gtk::manage(new CustomTextField("x", "hint", {}, 1));
  // One word of 400 letters: its lines can only break inside the word, which the field's
  // word-or-character wrapping allows.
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
  // A widget that has not been laid out yet reports a height of 1, so the comparison waits until
  // the one-line field has a real height.
  EXPECT_TRUE(testing::runUntil([&] {
    return oneLine() > 1 && four->get_allocated_height() > 3 * oneLine();
  })) << four->get_allocated_height()
      << " for lines of " << oneLine();  // four wrapped lines of long text
  // The scroller stops growing at four line heights; the 4 px are slack.
  EXPECT_LE(four->get_allocated_height(), 4 * oneLine() + 4);
}

TEST_F(CustomTextFieldTest, AHintOfSeveralLinesIsShownWholeWrappedToTheField) {
  // The cookie form's hint: steps longer than the field is wide, under a blank first line.
  const std::string hint =
      "\nCookie Login:\n"
      "1. Open a browser (Edge, Chrome or Firefox) and sign in on the service's web site.\n"
      "2. Open the page inspector (F12) and select its Network tab.\n"
      "3. Reload the page and pick the page's own request (\"home\").";
  Gtk::Window window;
  window.set_default_size(400, -1);
  auto* field = Gtk::manage(new CustomTextField("", hint, {}, 14));
  // The text is empty, so by itself the scroller would ask for one line only, and the hint gets no
  // more room than the scroller has. The request of 14 × 20 = 280 px gives it the height to wrap
  // in.
  field->set_size_request(-1, 14 * 20);  // room for its lines, as the cookie form gives it
  window.add(*field);
  window.show_all();
  auto* label = gtk::find<Gtk::Label>(*field, [](Gtk::Label& l) { return l.get_visible(); });
  ASSERT_NE(label, nullptr);
  ASSERT_TRUE(testing::runUntil([&] { return label->get_allocated_width() > 1; }));
  gtk::waitForPaint(window);
  Glib::RefPtr<Pango::Layout> layout = label->get_layout();
  EXPECT_FALSE(layout->is_ellipsized()) << "the hint is cut";
  int width = 0, height = 0;
  layout->get_pixel_size(width, height);
  EXPECT_LE(width, label->get_allocated_width()) << "the hint runs past the field";
  EXPECT_LE(height, label->get_allocated_height()) << "the hint is cut below";
  // The hint has five paragraphs, counting the blank first one, so more than six lines means that
  // wrapping added at least two.
  EXPECT_GT(layout->get_line_count(), 6) << "the long steps wrap";
  EXPECT_LE(label->get_allocated_height(), field->get_allocated_height());
  ::murmel::testing::gtk::screenshot(window, "custom_text_field_long_hint");
}

}  // namespace
}  // namespace murmel
