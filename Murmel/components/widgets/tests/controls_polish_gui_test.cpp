// Shared controls as the user sees them, in the light and the dark theme: a field's clear button inside
// the field, at a field's height; tweet text whose paragraphs stand at their own direction's edge with
// hashtags and mentions kept whole, also in a right-to-left translation and in a window turned right to
// left. Pictures go to test-artifacts/controls-polish-*.png.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <functional>
#include <string>
#include <vector>

#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/themed_sheet.h"
#include "ulo/text/twitter_text.h"
#include "ulo/widgets/shared_views.h"

namespace murmel {
namespace {

namespace gtk = testing::gtk;

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};

Box boxIn(Gtk::Widget& widget, Gtk::Widget& window) {
  Box b;
  widget.translate_coordinates(window, 0, 0, b.x, b.y);
  b.width = widget.get_allocated_width();
  b.height = widget.get_allocated_height();
  return b;
}

bool inside(const Box& inner, const Box& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// Where the ink of a label's text begins and ends, in the label's own coordinates.
std::pair<int, int> inkSpan(Gtk::Label& label) {
  int x = 0;
  int y = 0;
  label.get_layout_offsets(x, y);
  Pango::Rectangle ink;
  Pango::Rectangle logical;
  label.get_layout()->get_pixel_extents(ink, logical);
  // Offsets are in the label's window; the label itself may not start at its window's origin.
  const Gtk::Allocation a = label.get_allocation();
  const int left = x + ink.get_x() - (label.get_has_window() ? 0 : a.get_x());
  return {left, left + ink.get_width()};
}

class ControlsPolishTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gtk::initToolkit(); }
};

TEST_F(ControlsPolishTest, PartsStayInsideTheirControlAndTextStandsAtItsOwnEdge) {
  Gtk::Window window;
  window.set_default_size(520, 420);
  testing::ThemedSheet sheet(window);
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL, 16);
  column.set_border_width(16);
  window.add(column);

  ulo::ClearableTextField* field = nullptr;
  ulo::TwitterText* hebrew = nullptr;
  ulo::TwitterText* english = nullptr;
  ulo::TwitterText* translated = nullptr;     // a Hebrew translation: the view itself is right to left
  ulo::TwitterText* englishTurned = nullptr;  // English in a window turned right to left (Arabic)
  const auto build = [&](const BrindleTheme& theme) {
    for (Gtk::Widget* child : column.get_children()) {
      column.remove(*child);
      delete child;
    }
    field = new ulo::ClearableTextField(theme.themeData(), "murmel", "Search downloaded tweets", "Clear", {}, {}, {});
    column.pack_start(*field, Gtk::PACK_SHRINK);
    const auto text = [&](const std::string& content, ulo::TextEntityKind kind, const std::string& entity) {
      ulo::TwitterTextOptions options;
      options.text = content;
      ulo::TextEntity e;
      e.kind = kind;
      e.text = entity;
      options.entities = {e};
      auto* view = new ulo::TwitterText(options);
      column.pack_start(*view, Gtk::PACK_SHRINK);
      return view;
    };
    hebrew = text("שלום לכולם, זו רשימה חדשה #gtk", ulo::TextEntityKind::hashtag, "gtk");
    english = text("Shipping the new list view with @ada", ulo::TextEntityKind::mention, "ada");
    ulo::TwitterTextOptions hebrewTranslation;
    hebrewTranslation.text = "שלום לכולם, זו רשימה חדשה #gtk";
    hebrewTranslation.entities = {ulo::TextEntity{.kind = ulo::TextEntityKind::hashtag, .text = "gtk"}};
    auto* translation = new ulo::TranslatedText(hebrewTranslation, "he", 8);
    column.pack_start(*translation, Gtk::PACK_SHRINK);
    translated = &translation->text();
    englishTurned = text("Shipping the new list view with @ada", ulo::TextEntityKind::mention, "ada");
    englishTurned->set_direction(Gtk::TEXT_DIR_RTL);
    window.show_all();
  };

  const auto endsAtTheRightEdge = [](ulo::TwitterText& text) {
    const auto [left, right] = inkSpan(text.label());
    EXPECT_GE(right, text.label().get_allocated_width() - 4) << left;
    EXPECT_GT(left, 40);
  };
  const auto startsAtTheLeftEdge = [](ulo::TwitterText& text) {
    const auto [left, right] = inkSpan(text.label());
    EXPECT_LE(left, 4) << right;
  };
  struct Check {
    const char* what;
    std::function<void()> expect;
  };
  const std::vector<Check> checks{
      {"the clear button lies inside the field's frame",
       [&] { EXPECT_TRUE(inside(boxIn(field->clearButton(), window), boxIn(*field, window))); }},
      {"the field is a field's height, not a text area's",
       [&] { EXPECT_LE(field->get_allocated_height(), 60); }},
      {"a right-to-left paragraph ends at the right edge", [&] { endsAtTheRightEdge(*hebrew); }},
      {"a left-to-right paragraph starts at the left edge", [&] { startsAtTheLeftEdge(*english); }},
      {"a right-to-left translation ends at the right edge", [&] { endsAtTheRightEdge(*translated); }},
      {"a left-to-right paragraph in a right-to-left window starts at the left edge",
       [&] { startsAtTheLeftEdge(*englishTurned); }},
      {"hashtags and mentions are isolated from the text's direction",
       [&] {
         const std::string markup = ulo::TwitterText::markup(hebrew->spans());
         EXPECT_NE(markup.find("\u2068<a href=\"span:1\"><span underline=\"none\"><b>#gtk</b></span></a>\u2069"), std::string::npos) << markup;
       }},
  };

  for (const auto& [theme, variant] :
       {std::pair{&testing::builtInLightTheme(), "light"}, std::pair{&testing::builtInDarkTheme(), "dark"}}) {
    ASSERT_TRUE(sheet.apply(*theme));
    build(*theme);
    sheet.draw(std::string("controls-polish-") + variant + ".png");
    for (const Check& check : checks) {
      SCOPED_TRACE(std::string(variant) + ": " + check.what);
      check.expect();
    }
  }
}

// A list measures a card as soon as it is built, before the frame that styles it: the text must measure
// in the font its style gives it then, or the card grows in a later frame and moves what follows it.
TEST_F(ControlsPolishTest, TextMeasuredBeforeItsFirstFrameHasTheHeightItIsLaidOutAt) {
  auto css = Gtk::CssProvider::create();
  // The font comes from where the text is put, as a card's does.
  css->load_from_data(".large-text label { font-size: 26px; }");
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  for (const bool rightToLeft : {false, true}) {
    SCOPED_TRACE(rightToLeft ? "in a right-to-left window" : "in a left-to-right window");
    Gtk::Window window;
    window.set_default_size(360, 600);
    Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
    column.get_style_context()->add_class("large-text");
    window.add(column);
    window.show_all();
    testing::runUntilIdle();
    ulo::TwitterTextOptions options;
    options.text = "Shipping the new list view today: every row is measured once, laid out once and painted once, "
                   "however fast the reader scrolls through the timeline";
    auto* text = Gtk::manage(new ulo::TwitterText(options));
    if (rightToLeft) text->set_direction(Gtk::TEXT_DIR_RTL);
    column.pack_start(*text, Gtk::PACK_SHRINK);
    text->show();
    int before = 0, natural = 0;
    text->get_preferred_height_for_width(320, before, natural);
    ASSERT_TRUE(testing::runUntil([&] { return text->get_allocated_height() > 1; })) << "the text was never laid out";
    int after = 0;
    text->get_preferred_height_for_width(320, after, natural);
    EXPECT_EQ(before, after);
    EXPECT_GT(after, 3 * 26);  // wrapped over lines of the styled font
  }
  Gtk::StyleContext::remove_provider_for_screen(Gdk::Screen::get_default(), css);
}

}  // namespace
}  // namespace murmel
