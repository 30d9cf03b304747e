// A text cut to a number of lines is cut again where a new style sizes it otherwise (font, size, spacing),
// just where a text made in that style is cut, and keeps its cut through a change of colours. Its links
// take a new sheet's link colour, even when the text around them keeps its colour. A text that can be
// selected takes Tab through its links and keeps no selection once the focus has gone.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <cstdint>
#include <memory>
#include <string>

#include "murmel/testing/gtk_test.h"
#include "murmel/testing/program.h"
#include "styled_window.h"
#include "ulo/text/twitter_text.h"
#include "ulo/theme/theme_css.h"
#include "ulo/theme/ulo_theme.h"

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

// A text with a line limit tells the console how many lines the whole of it takes where it stands, once
// for each width it is laid out at; a text without a limit says nothing.
TEST_F(ClippedTextTest, WritesItsLineCountToTheConsole) {
  const struct Case {
    const char* text;
    int maxLines;
    const char* console;
  } cases[] = {
      {"one\ntwo\nthree\nfour\nfive", 5, "lineCount: 5\n"},
      {"one\ntwo\nthree\nfour", 5, "lineCount: 4\n"},
      {"one\ntwo\nthree\nfour\nfive\nsix\nseven", 2, "lineCount: 7\n"},  // counted without the limit
      {"one\ntwo\nthree", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TwitterTextOptions options;
    options.text = c.text;
    options.maxLines = c.maxLines;
    ::testing::internal::CaptureStdout();
    auto text = std::make_unique<TwitterText>(options);
    box_.pack_start(*text, Gtk::PACK_SHRINK);
    window_.show_all();
    settle();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.console);
    box_.remove(*text);
  }

  // Laid out at another width: counted again there.
  TwitterTextOptions options;
  options.text = kText;
  options.maxLines = 2;
  ::testing::internal::CaptureStdout();
  auto text = std::make_unique<TwitterText>(options);
  box_.pack_start(*text, Gtk::PACK_SHRINK);
  window_.show_all();
  settle();
  window_.set_size_request(480, -1);
  settle();
  const std::string console = ::testing::internal::GetCapturedStdout();
  window_.set_size_request(160, -1);
  box_.remove(*text);
  const std::size_t second = console.find("lineCount: ", 1);
  ASSERT_TRUE(console.starts_with("lineCount: ") && second != std::string::npos) << console;
  const int narrow = std::stoi(console.substr(11)), wide = std::stoi(console.substr(second + 11));
  EXPECT_GT(narrow, wide) << console;
  EXPECT_GT(wide, 0);
  EXPECT_EQ(console.find("lineCount: ", second + 1), std::string::npos) << "once per width: " << console;
}

// The text drawn alone, as the window shows it.
Cairo::RefPtr<Cairo::ImageSurface> drawnText(Gtk::Widget& text) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, text.get_allocated_width(), text.get_allocated_height());
  auto cr = Cairo::Context::create(surface);
  gtk_widget_draw(GTK_WIDGET(text.gobj()), cr->cobj());
  surface->flush();
  return surface;
}

// Pixels nearer `red` than any other primary.
int reddish(const Cairo::RefPtr<Cairo::ImageSurface>& s, int channel) {
  int n = 0;
  for (int y = 0; y < s->get_height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(s->get_data() + y * s->get_stride());
    for (int x = 0; x < s->get_width(); ++x) {
      const int c[3] = {static_cast<int>((row[x] >> 16) & 0xff), static_cast<int>((row[x] >> 8) & 0xff),
                        static_cast<int>(row[x] & 0xff)};
      if (c[channel] > 150 && c[(channel + 1) % 3] < 80 && c[(channel + 2) % 3] < 80) ++n;
    }
  }
  return n;
}

class LinkColourTest : public ::testing::Test, protected testing::StyledWindow {
 protected:
  static void SetUpTestSuite() { gtk::initToolkit(); }
};

// GTK bakes a label's link colours into its layout: a sheet that changes only the links' colour left a
// text made before it in the old one.
TEST_F(LinkColourTest, LinksTakeANewSheetsColourAsATextMadeInIt) {
  const auto sheet = [](const char* link) {
    return std::string("label { color: #000000; } .twitter-text label link:link { color: ") + link + "; }";
  };
  TwitterTextOptions options;
  options.text = "#gtk and @murmel";
  options.entities = {{.kind = TextEntityKind::hashtag, .text = "gtk", .indices = std::pair<std::size_t, std::size_t>{0, 4}},
                      {.kind = TextEntityKind::mention, .text = "murmel", .indices = std::pair<std::size_t, std::size_t>{9, 16}}};
  css_->load_from_data(sheet("#ff0000"));
  TwitterText shown(options);
  box_.pack_start(shown, Gtk::PACK_SHRINK);
  window_.show_all();
  settle();
  ASSERT_GT(reddish(drawnText(shown), 0), 0) << "the links are drawn in the first sheet's colour";

  // Green links, the text around them as black as before; then blue ones, and the text turns grey.
  for (const auto& [link, text, channel] : {std::tuple{"#00ff00", "#000000", 1}, std::tuple{"#0000ff", "#444444", 2}}) {
    SCOPED_TRACE(link);
    sheetChanging();  // as whoever replaces a sheet of the screen does first
    css_->load_from_data(std::string("label { color: ") + text + "; } .twitter-text label link:link { color: " + link + "; }");
    settle();
    TwitterText fresh(options);
    box_.pack_start(fresh, Gtk::PACK_SHRINK);
    fresh.show_all();
    settle();
    const auto now = drawnText(shown);
    EXPECT_GT(reddish(now, channel), 0) << "the links took the new colour";
    EXPECT_EQ(reddish(now, channel), reddish(drawnText(fresh), channel)) << "as in a text made in the new sheet";
    EXPECT_EQ(reddish(now, 0), 0) << "no link keeps the old colour";
    box_.remove(fresh);
  }
}

// A new link colour changes only colours: the text, as laid out and shaped, is kept. A tweet text laid out
// anew on each change of theme made every switch slower by the cards in view.
TEST_F(LinkColourTest, ANewLinkColourKeepsTheTextAsLaidOut) {
  TwitterTextOptions options;
  options.text = "#gtk and @murmel and a few words more, long enough to wrap in the column";
  options.entities = {{.kind = TextEntityKind::hashtag, .text = "gtk", .indices = std::pair<std::size_t, std::size_t>{0, 4}},
                      {.kind = TextEntityKind::mention, .text = "murmel", .indices = std::pair<std::size_t, std::size_t>{9, 16}}};
  css_->load_from_data("label { color: #000000; } .twitter-text label link:link { color: #ff0000; }");
  TwitterText shown(options);
  box_.pack_start(shown, Gtk::PACK_SHRINK);
  window_.show_all();
  settle();
  auto* label = dynamic_cast<Gtk::Label*>(shown.get_children().front());
  ASSERT_NE(label, nullptr);
  PangoLayout* layout = label->get_layout()->gobj();
  const guint laidOut = pango_layout_get_serial(layout);

  sheetChanging();
  css_->load_from_data("label { color: #000000; } .twitter-text label link:link { color: #00ff00; }");
  settle();
  EXPECT_GT(reddish(drawnText(shown), 1), 0) << "the links took the new colour";
  EXPECT_EQ(reddish(drawnText(shown), 0), 0) << "no link keeps the old colour";
  EXPECT_EQ(label->get_layout()->gobj(), layout);
  EXPECT_EQ(pango_layout_get_serial(layout), laidOut) << "the text was not laid out again";
}

// A text in the program's own theme sheet, as every screen shows one.
class ThemedTextTest : public ::testing::Test, protected testing::StyledWindow {
 protected:
  static void SetUpTestSuite() { gtk::initToolkit(); }

  static ThemeData themeOf(double base) {
    // Only the colours a text shows: its own, and its links'.
    const ColorScheme scheme{.secondary = Color(0xFF4B8BFD), .background = kWhite, .onBackground = kBlack};
    return UloTheme(scheme, UloShapeTheme(12), {base / 2, base, base * 2}).data;
  }
};

// Entity spans are bold in the secondary colour and nothing more: GTK underlines a label's links whatever the
// sheet says, and the links must not be. The column ends with `base` of space under the text, or under
// "show more" when the text is cut.
TEST_F(ThemedTextTest, EntitySpansAreNotUnderlinedAndTheColumnEndsWithBase) {
  const struct Case {
    double base;
    int maxLines;
  } cases[] = {{16, 0}, {12, 0}, {16, 1}, {12, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "base " << c.base << ", max lines " << c.maxLines);
    css_->load_from_data(themeCss(themeOf(c.base)));
    TwitterTextOptions options;
    options.text = "#gtk for @murmel at https://t.co/x and then a few words more to wrap the text";
    options.entities = {
        {.kind = TextEntityKind::hashtag, .text = "gtk", .indices = std::pair<std::size_t, std::size_t>{0, 4}},
        {.kind = TextEntityKind::mention, .text = "murmel", .indices = std::pair<std::size_t, std::size_t>{9, 16}},
        {.kind = TextEntityKind::url, .text = "https://t.co/x", .displayUrl = "murmel.org/about",
         .indices = std::pair<std::size_t, std::size_t>{20, 34}}};
    options.maxLines = c.maxLines;
    TwitterText shown(options);
    box_.pack_start(shown, Gtk::PACK_SHRINK);
    window_.show_all();
    settle();

    int runs = 0, underlined = 0, bold = 0;
    for (GSList* line = pango_layout_get_lines_readonly(shown.label().get_layout()->gobj()); line; line = line->next) {
      for (GSList* run = static_cast<PangoLayoutLine*>(line->data)->runs; run; run = run->next) {
        ++runs;
        const PangoItem* item = static_cast<PangoGlyphItem*>(run->data)->item;
        for (GSList* a = item->analysis.extra_attrs; a; a = a->next) {
          const auto* attribute = static_cast<PangoAttribute*>(a->data);
          if (attribute->klass->type == PANGO_ATTR_UNDERLINE &&
              reinterpret_cast<const PangoAttrInt*>(attribute)->value != PANGO_UNDERLINE_NONE) {
            ++underlined;
          }
        }
        PangoFontDescription* font = pango_font_describe(item->analysis.font);
        if (pango_font_description_get_weight(font) >= PANGO_WEIGHT_BOLD) ++bold;
        pango_font_description_free(font);
      }
    }
    EXPECT_GT(runs, 0);
    EXPECT_GT(bold, 0) << "the entities are bold";
    EXPECT_EQ(underlined, 0) << "no run is underlined";

    Gtk::Widget* last = nullptr;
    for (Gtk::Widget* child : shown.get_children()) {
      if (child->get_visible() && child->get_child_visible()) last = child;
    }
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(shown.showsMore(), c.maxLines > 0);
    const Gtk::Allocation text = shown.get_allocation(), end = last->get_allocation();
    EXPECT_EQ(text.get_y() + text.get_height() - (end.get_y() + end.get_height()), static_cast<int>(c.base));
    box_.remove(shown);
  }
}

namespace xvfb = murmel::testing::xvfb;

// A text that can be selected, between two buttons, in a real window the keys reach through the display
// server.
class SelectableTextKeysTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gtk::initToolkit(); }

  SelectableTextKeysTest() {
    TwitterTextOptions options;
    options.text = "Built with #gtk by @murmel today";
    options.entities = {{.kind = TextEntityKind::hashtag,
                         .text = "gtk",
                         .indices = std::pair<std::size_t, std::size_t>{11, 15}},
                        {.kind = TextEntityKind::mention,
                         .text = "murmel",
                         .indices = std::pair<std::size_t, std::size_t>{19, 26}}};
    options.selectable = true;
    options.onHashtagTap = [this](const TextEntity& tag) { opened = tag.text; };
    text = std::make_unique<TwitterText>(options);
    column.pack_start(before, Gtk::PACK_SHRINK);
    column.pack_start(*text, Gtk::PACK_SHRINK);
    column.pack_start(after, Gtk::PACK_SHRINK);
    window.add(column);
    window.set_title(kTitle);
    window.set_default_size(320, 200);
    window.show_all();
  }

  [[nodiscard]] bool selected() {
    int start = 0, end = 0;
    return text->label().get_selection_bounds(start, end) && start != end;
  }
  [[nodiscard]] std::string focusedLink() {
    const char* uri = gtk_label_get_current_uri(text->label().gobj());
    return text->label().has_focus() && uri != nullptr ? uri : "";
  }

  static constexpr const char* kTitle = "murmel-selectable-text-keys";
  Gtk::Window window;
  Gtk::Box column{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button before{"before"}, after{"after"};
  std::unique_ptr<TwitterText> text;
  std::string opened;
};

// GTK selects such a text whole when Tab focuses it and then lets the next Tab pass its links by; a
// selection made with the pointer stayed highlighted after the focus went on.
TEST_F(SelectableTextKeysTest, TabStopsOnEachLinkAndTheFocusLeavesNoSelectionBehind) {
  ASSERT_TRUE(murmel::testing::runUntil([&] { return window.get_mapped(); }));
  ASSERT_TRUE(xvfb::focusWindow(kTitle).has_value());
  before.grab_focus();
  ASSERT_TRUE(murmel::testing::runUntil([&] { return before.has_focus(); }));

  xvfb::keys({"Tab"});
  ASSERT_TRUE(text->label().has_focus());
  EXPECT_FALSE(selected()) << "focused by a key, the text is not selected whole";
  xvfb::keys({"Tab"});
  EXPECT_EQ(focusedLink(), "span:1") << "the hashtag";
  xvfb::keys({"Tab"});
  EXPECT_EQ(focusedLink(), "span:3") << "the mention";
  xvfb::keys({"shift+Tab"});
  EXPECT_EQ(focusedLink(), "span:1");
  xvfb::keys({"Return"});
  EXPECT_EQ(opened, "gtk") << "Enter opens the focused link";

  // A selection of the person's own, then the focus moves on: nothing stays highlighted.
  text->label().select_region(0, 5);
  ASSERT_TRUE(selected());
  after.grab_focus();
  ASSERT_TRUE(murmel::testing::runUntil([&] { return !selected(); })) << "the selection stayed";
}

}  // namespace
}  // namespace ulo
