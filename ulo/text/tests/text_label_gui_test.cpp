// A label keeps the sizes it measured while only its colours change, and measures again, to the same
// sizes as a label made in the new style, when its text, font, box or width in characters changes.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <functional>
#include <string>
#include <vector>

#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "styled_window.h"
#include "ulo/text/text_label.h"

namespace ulo {
namespace {

namespace gtk = murmel::testing::gtk;

// Every time GTK's own label code measures the label watched (shaping its text).
int measurings = 0;
// Only compared with the widget being measured, never followed. While it is null no label is
// counted.
const GtkWidget* watched = nullptr;

// Puts counting functions in place of the three in GTK's label class that measure; each passes the
// call on, so the sizes stay GTK's own. A GObject subclass starts from a copy of its parent's
// function table, so this runs before the fixture makes its first label.
void countMeasuring() {
  static bool hooked = false;
  if (hooked) return;
  hooked = true;
  auto* klass = static_cast<GtkWidgetClass*>(g_type_class_ref(GTK_TYPE_LABEL));
  // Static because the lambdas below have to become plain function pointers and so can capture
  // nothing. They are read before the table is changed, and so hold GTK's functions.
  static void (*width)(GtkWidget*, int*, int*) = klass->get_preferred_width;
  static void (*height)(GtkWidget*, int*, int*) = klass->get_preferred_height;
  static void (*heightForWidth)(GtkWidget*, int, int*, int*) = klass->get_preferred_height_for_width;
  klass->get_preferred_width = +[](GtkWidget* w, int* a, int* b) { measurings += w == watched; width(w, a, b); };
  klass->get_preferred_height = +[](GtkWidget* w, int* a, int* b) { measurings += w == watched; height(w, a, b); };
  klass->get_preferred_height_for_width = +[](GtkWidget* w, int f, int* a, int* b) {
    measurings += w == watched;
    heightForWidth(w, f, a, b);
  };
}

struct Sizes {
  int minWidth = 0, natWidth = 0, minHeight = 0, natHeight = 0;
  bool operator==(const Sizes&) const = default;
};

// At the width the window gives the label, as the window's layout asks.
Sizes sizesOf(Gtk::Widget& w, int width) {
  // Asking for sizes can itself cause a measuring, so a call made after the count is set to zero
  // is part of what the count checks.
  Sizes s;
  w.get_preferred_width(s.minWidth, s.natWidth);
  w.get_preferred_height_for_width(width, s.minHeight, s.natHeight);
  return s;
}

class TextLabelTest : public ::testing::Test, protected testing::StyledWindow {
 protected:
  static void SetUpTestSuite() {
    gtk::initToolkit();
    countMeasuring();
  }

  // Both labels stand in one window and one box, so a style sheet reaches them alike. The label to
  // count is set anew here, as each test has labels of its own.
  TextLabelTest() {
    box_.pack_start(label_, Gtk::PACK_SHRINK);
    box_.pack_start(plain_, Gtk::PACK_SHRINK);
    watched = GTK_WIDGET(label_.gobj());
  }

  // Not the hook that gtest calls: the tests call it themselves, once for each way of laying out.
  // It leaves the widths in characters as they were. A sheet takes effect only as the main loop
  // runs, hence the settling at the end.
  void setUp(const std::string& sheet, const std::string& text, bool wrap) {
    css_->load_from_data(sheet);
    // The cast gives both pointers one type, which the braced list needs.
    for (Gtk::Label* l : {static_cast<Gtk::Label*>(&label_), &plain_}) {
      l->set_text(text);
      l->set_line_wrap(wrap);
      l->set_ellipsize(wrap ? Pango::ELLIPSIZE_NONE : Pango::ELLIPSIZE_END);
    }
    window_.show_all();
    settle();
  }

  TextLabel label_;
  Gtk::Label plain_;  // what GTK measures for the same text and style
};

TEST_F(TextLabelTest, ANewColourKeepsTheSizesWithoutMeasuringAgain) {
  for (const bool wrap : {false, true}) {
    SCOPED_TRACE(wrap ? "wrapped" : "one line, ellipsized");
    setUp("label { color: #000000; }", "A text long enough to wrap at a hundred and twenty pixels", wrap);
    const int width = label_.get_allocated_width();
    const Sizes before = sizesOf(label_, width);
    // Set to zero only after the first style has settled and the sizes are read, so that what is
    // counted comes from the new colour alone.
    measurings = 0;
    css_->load_from_data("label { color: #ffffff; }");
    settle();
    EXPECT_EQ(label_.get_allocated_width(), width);
    EXPECT_EQ(sizesOf(label_, width), before);
    EXPECT_EQ(measurings, 0) << "the text was shaped again for a colour";
    // Now the plain label is counted through the same kind of change, to show that the counter
    // does notice a measuring.
    watched = GTK_WIDGET(plain_.gobj());
    css_->load_from_data("label { color: #000000; }");
    settle();
    EXPECT_GT(measurings, 0) << "GTK measures a label again for a colour: the check above could fail";
    // Back to the label under test, or the second pass would count the plain one.
    watched = GTK_WIDGET(label_.gobj());
    EXPECT_EQ(sizesOf(plain_, width), before) << "the sizes still those GTK measures";
  }
}

TEST_F(TextLabelTest, ANewLinkColourKeepsTheSizesWithoutMeasuringAgain) {
  // GTK gives a label its link colours as attributes of its layout, which counts them as a change.
  const std::string markup = "A text with <a href=\"span:0\">a link</a> long enough to wrap at a hundred";
  for (const bool wrap : {false, true}) {
    SCOPED_TRACE(wrap ? "wrapped" : "one line, ellipsized");
    // The text is left empty here since both labels get markup next, which needs settling once
    // more.
    setUp("label link { color: #0000ff; }", "", wrap);
    label_.set_markup(markup);
    plain_.set_markup(markup);
    settle();
    const int width = label_.get_allocated_width();
    const Sizes before = sizesOf(label_, width);
    // Holding a reference keeps the old layout alive, so a new one cannot turn up at the same
    // address and pass for it below.
    const Glib::RefPtr<Pango::Layout> layout = label_.get_layout();
    const guint serial = pango_layout_get_serial(layout->gobj());
    measurings = 0;
    css_->load_from_data("label link { color: #ff0000; } label { color: #ffffff; }");
    settle();
    // Either sign will do: GTK made another layout, or changed this one, which raises its serial.
    EXPECT_TRUE(label_.get_layout() != layout || pango_layout_get_serial(layout->gobj()) != serial)
        << "the link colour left the layout as it was: the check below could not fail";
    EXPECT_EQ(sizesOf(label_, width), before);
    EXPECT_EQ(measurings, 0) << "the text was shaped again for a link colour";
    EXPECT_EQ(sizesOf(plain_, width), before) << "the sizes still those GTK measures";
    // A larger font with the new colour is measured again.
    css_->load_from_data("label link { color: #00ff00; } label { font-size: 30px; }");
    settle();
    // The count was not set back, so with the check above passed it is still 0 here and anything
    // more comes from the larger font.
    EXPECT_GT(measurings, 0);
    EXPECT_EQ(sizesOf(label_, width), sizesOf(plain_, width));
    EXPECT_FALSE(sizesOf(label_, width) == before) << "the font changes nothing the check could catch";
  }
}

TEST_F(TextLabelTest, WhatSizesTheTextIsMeasuredAgain) {
  const std::string base = "label { color: #000000; font-size: 12px; }";
  // A case changes the style by its sheet or the label by its function. Rules added after the base
  // have the same selector, so they add to it or win over it by coming later.
  const struct Case {
    const char* name;
    std::string sheet;
    std::function<void(Gtk::Label&)> change;
  } cases[] = {
      {"font size", "label { color: #000000; font-size: 20px; }", nullptr},
      {"letter spacing", base + " label { letter-spacing: 3px; }", nullptr},
      {"padding", base + " label { padding: 3px 9px; }", nullptr},
      {"border", base + " label { border: 4px solid #ff0000; }", nullptr},
      {"least height", base + " label { min-height: 90px; }", nullptr},
      {"text", base, [](Gtk::Label& l) { l.set_text("Another, shorter text"); }},
      {"markup", base, [](Gtk::Label& l) { l.set_markup("<b>A text long enough</b> to wrap at a hundred"); }},
      {"width in characters", base, [](Gtk::Label& l) { l.set_width_chars(40); }},
      {"most characters", base, [](Gtk::Label& l) { l.set_max_width_chars(5); }},
  };
  for (const bool wrap : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (wrap ? ", wrapped" : ", one line"));
      setUp(base, "A text long enough to wrap at a hundred and twenty pixels", wrap);
      for (Gtk::Label* l : {static_cast<Gtk::Label*>(&label_), &plain_}) {
        // A case before this one may have left 40 or 5 here, which setUp does not undo; -1 means
        // no width is set.
        l->set_width_chars(-1);
        l->set_max_width_chars(-1);
      }
      settle();
      // A fixed width rather than the allocated one, so that before and after answer the same
      // question even where the change gives the label another width.
      const Sizes before = sizesOf(label_, 120);
      css_->load_from_data(c.sheet);
      // Empty for the cases made with nullptr, where the sheet alone does the work.
      if (c.change) {
        c.change(label_);
        // The plain label gets the same change, so its sizes are the ones to expect.
        c.change(plain_);
      }
      settle();
      const Sizes after = sizesOf(label_, 120);
      EXPECT_EQ(after, sizesOf(plain_, 120));
      // Without this a case could pass with stale sizes, simply because old and new happen to be
      // equal.
      EXPECT_FALSE(after == before) << "the case changes nothing it could catch";
    }
  }
}

}  // namespace
}  // namespace ulo
