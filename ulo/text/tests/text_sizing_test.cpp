// Two layouts size their text alike unless something other than a colour or the box they are laid out
// in differs, as a label's cached sizes and a clipped text's cut rely on.

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <functional>
#include <string>

#include "ulo/text/text_sizing.h"

namespace ulo {
namespace {

using Change = std::function<void(PangoLayout*)>;

// Takes over the attribute, which the list then owns. Start and end are byte offsets into the
// text, and the defaults cover all of it. Among attributes with the same start the newly added one
// comes last, so a size of 14 added over the 11 below is the one that counts.
void addAttribute(PangoLayout* layout, PangoAttribute* attribute, guint start = 0, guint end = G_MAXUINT) {
  attribute->start_index = start;
  attribute->end_index = end;
  PangoAttrList* list = pango_layout_get_attributes(layout);
  // The list got from the layout belongs to the layout, so a copy is changed and then set, which
  // also tells the layout of the change.
  list = list != nullptr ? pango_attr_list_copy(list) : pango_attr_list_new();
  pango_attr_list_insert(list, attribute);
  pango_layout_set_attributes(layout, list);
  // The layout holds its own reference by now; this drops ours.
  pango_attr_list_unref(list);
}

class TextSizingTest : public ::testing::Test {
 protected:
  // The font map is the shared default and is not ours to release; the context is, and the
  // destructor does so.
  TextSizingTest() : context_(pango_font_map_create_context(pango_cairo_font_map_get_default())) {}
  ~TextSizingTest() override { g_object_unref(context_); }

  // A link-styled label's layout: bold, coloured and underlined spans in a wrapped text.
  PangoLayout* layout() {
    // Each call makes a new layout, which the caller has to unref.
    PangoLayout* layout = pango_layout_new(context_);
    // Goes before the attributes, since setting markup replaces the whole list. Without its tags
    // the text has "a link" at bytes 12 to 18, the span that is coloured and underlined next.
    pango_layout_set_markup(layout, "A text with <b>a link</b> and <i>more</i> words", -1);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    addAttribute(layout, pango_attr_foreground_new(0, 0, 0xffff), 12, 18);
    addAttribute(layout, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), 12, 18);
    addAttribute(layout, pango_attr_size_new(11 * PANGO_SCALE));
    return layout;
  }

  PangoContext* context_;
};

// Each change is made to a layout in place, and its sizing from before is compared with one taken
// after. The markup case keeps the very same words but loses the bold, the italics, the underline
// and the size, so it has to differ. A height of -2 stands for two lines a paragraph.
TEST_F(TextSizingTest, ColoursAndTheBoxSizeNothingAnythingElseDoes) {
  const struct Case {
    const char* name;
    Change change;
    bool sameSizing;
  } cases[] = {
      {"nothing", [](PangoLayout*) {}, true},
      {"another link colour", [](PangoLayout* l) { addAttribute(l, pango_attr_foreground_new(0xffff, 0, 0), 12, 18); }, true},
      {"a background", [](PangoLayout* l) { addAttribute(l, pango_attr_background_new(0, 0xffff, 0)); }, true},
      {"an underline colour", [](PangoLayout* l) { addAttribute(l, pango_attr_underline_color_new(1, 2, 3), 12, 18); }, true},
      {"a translucent text", [](PangoLayout* l) { addAttribute(l, pango_attr_foreground_alpha_new(0x8000)); }, true},
      {"the width", [](PangoLayout* l) { pango_layout_set_width(l, 90 * PANGO_SCALE); }, true},
      {"the height", [](PangoLayout* l) { pango_layout_set_height(l, -2); }, true},
      {"the text", [](PangoLayout* l) { pango_layout_set_text(l, "Another text", -1); }, false},
      {"markup with the same text", [](PangoLayout* l) { pango_layout_set_markup(l, "A text with a link and more words", -1); }, false},
      {"the font size", [](PangoLayout* l) { addAttribute(l, pango_attr_size_new(14 * PANGO_SCALE)); }, false},
      {"letter spacing", [](PangoLayout* l) { addAttribute(l, pango_attr_letter_spacing_new(2 * PANGO_SCALE)); }, false},
      {"a bold part", [](PangoLayout* l) { addAttribute(l, pango_attr_weight_new(PANGO_WEIGHT_BOLD), 0, 4); }, false},
      {"the layout's font", [](PangoLayout* l) {
         PangoFontDescription* font = pango_font_description_from_string("Serif 20");
         // The layout keeps a copy, so the description can be freed at once.
         pango_layout_set_font_description(l, font);
         pango_font_description_free(font);
       }, false},
      {"the context's font", [](PangoLayout* l) {
         PangoFontDescription* font = pango_font_description_from_string("Monospace 30");
         // Changes the context that the layout uses, not the layout: the sizing has to take in the
         // font from there too.
         pango_context_set_font_description(pango_layout_get_context(l), font);
         pango_font_description_free(font);
       }, false},
      {"wrapping", [](PangoLayout* l) { pango_layout_set_wrap(l, PANGO_WRAP_CHAR); }, false},
      {"ellipsis", [](PangoLayout* l) { pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END); }, false},
      {"indent", [](PangoLayout* l) { pango_layout_set_indent(l, 10 * PANGO_SCALE); }, false},
      {"line spacing", [](PangoLayout* l) { pango_layout_set_spacing(l, 3 * PANGO_SCALE); }, false},
      {"justified", [](PangoLayout* l) { pango_layout_set_justify(l, TRUE); }, false},
      {"one paragraph", [](PangoLayout* l) { pango_layout_set_single_paragraph_mode(l, TRUE); }, false},
      {"tabs", [](PangoLayout* l) {
         // One tab stop at 40, in pixels as TRUE says, not in Pango units.
         PangoTabArray* tabs = pango_tab_array_new_with_positions(1, TRUE, PANGO_TAB_LEFT, 40);
         pango_layout_set_tabs(l, tabs);
         pango_tab_array_free(tabs);
       }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new layout for each case, so no attribute carries over. The context is shared, and the
    // font set on it by one case stays for those after it; that does no harm to the comparison, as
    // both sizings are taken with it in place.
    PangoLayout* layout = this->layout();
    // Has to keep what it read rather than look at the layout again later: the same layout is
    // changed next, and a mere view of it would compare equal in every case.
    const TextSizing before(layout);
    c.change(layout);
    EXPECT_EQ(TextSizing(layout) == before, c.sameSizing);
    g_object_unref(layout);
  }
}

TEST_F(TextSizingTest, LayoutsOfTheSameTextAndStyleSizeAlike) {
  // Made separately, so their attribute lists are different objects with the same content, and
  // only a comparison by content finds them equal.
  PangoLayout* a = layout();
  PangoLayout* b = layout();
  EXPECT_TRUE(TextSizing(a) == TextSizing(b));
  // Colours alone taken away leave a list with nothing in it: the same as no list.
  PangoLayout* plain = pango_layout_new(context_);
  PangoLayout* coloured = pango_layout_new(context_);
  pango_layout_set_text(plain, "text", -1);
  pango_layout_set_text(coloured, "text", -1);
  // The only attribute on this layout, so once colours are set aside there is none to compare.
  addAttribute(coloured, pango_attr_foreground_new(0xffff, 0, 0));
  EXPECT_TRUE(TextSizing(plain) == TextSizing(coloured));
  // The default sizing, made from no layout, equals only another such one here, so a cache that
  // starts with it does not match a real layout.
  EXPECT_FALSE(TextSizing(plain) == TextSizing()) << "a layout's sizing is none's";
  EXPECT_TRUE(TextSizing() == TextSizing());
  for (PangoLayout* l : {a, b, plain, coloured}) g_object_unref(l);
}

}  // namespace
}  // namespace ulo
