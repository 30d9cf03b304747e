// A text cut to a number of lines is cut again where a new style sizes it otherwise (font, size, spacing),
// just where a text made in that style is cut, and keeps its cut through a change of colours.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <memory>
#include <string>

#include "murmel/testing/gtk_test.h"
#include "styled_window.h"
#include "ulo/text/twitter_text.h"

namespace ulo {
namespace {

namespace gtk = murmel::testing::gtk;

const char* const kText =
    "A tweet long enough to take many more lines than two at a hundred and sixty pixels, so that it is cut "
    "with an ellipsis where its second line ends, and a word more.";

class ClippedTextTest : public ::testing::Test, protected testing::StyledWindow {
 protected:
  static void SetUpTestSuite() { gtk::initToolkit(); }

  std::unique_ptr<TwitterText> text() {
    TwitterTextOptions options;
    options.text = kText;
    options.maxLines = 2;
    auto text = std::make_unique<TwitterText>(options);
    box_.pack_start(*text, Gtk::PACK_SHRINK);
    window_.show_all();
    settle();
    return text;
  }

  static int heightOf(Gtk::Widget& text) {
    int minimum = 0, natural = 0;
    text.get_preferred_height_for_width(160, minimum, natural);
    return natural;
  }
};

TEST_F(ClippedTextTest, IsCutAgainOnlyWhereTheStyleSizesTheTextOtherwise) {
  const std::string base = "label { font-size: 12px; color: #000000; }";
  const struct Case {
    const char* name;
    std::string sheet;
    bool cutMoves;
  } cases[] = {
      {"text colour", "label { font-size: 12px; color: #ff0000; }", false},
      {"font size", "label { font-size: 15px; color: #000000; }", true},
      {"font weight", base + " label { font-weight: bold; }", true},
      {"letter spacing", base + " label { letter-spacing: 1px; }", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    css_->load_from_data(base);
    const auto shown = text();
    const std::string before = shown->label().get_text();
    ASSERT_NE(before, kText) << "the text is not cut at all";
    css_->load_from_data(c.sheet);
    settle();
    const auto fresh = text();
    EXPECT_EQ(shown->label().get_text(), fresh->label().get_text()) << "cut elsewhere than a text made in the style";
    EXPECT_EQ(shown->label().get_text() != before, c.cutMoves);
    EXPECT_EQ(heightOf(*shown), heightOf(*fresh));
    box_.remove(*shown);
    box_.remove(*fresh);
  }
}

}  // namespace
}  // namespace ulo
