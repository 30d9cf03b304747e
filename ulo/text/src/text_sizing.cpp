/*
 * Records what decides how a PangoLayout breaks and measures its text, so that two layouts can be
 * compared without keeping either. The constructor copies the text, font, tabs and settings and
 * drops attributes that only paint; the comparison then goes field by field. The layout's width is
 * not recorded, so only layouts of one width should be compared: LineClip lays its text out again
 * at the width last measured before comparing.
 */
#include "ulo/text/text_sizing.h"

namespace ulo {

namespace {

// TRUE makes pango_attr_list_filter take the attribute out of the list. A type not named here
// counts as one that sizes the text, so at worst it causes a needless new measure.
gboolean paintsOnly(PangoAttribute* attribute, gpointer) {
  switch (attribute->klass->type) {
    case PANGO_ATTR_FOREGROUND:
    case PANGO_ATTR_BACKGROUND:
    case PANGO_ATTR_UNDERLINE_COLOR:
    case PANGO_ATTR_STRIKETHROUGH_COLOR:
    case PANGO_ATTR_OVERLINE_COLOR:
    case PANGO_ATTR_FOREGROUND_ALPHA:
    case PANGO_ATTR_BACKGROUND_ALPHA:
      return TRUE;
    default:
      return FALSE;
  }
}

bool sameTabs(PangoTabArray* a, PangoTabArray* b) {
  if (a == nullptr || b == nullptr) return a == b;
  const int size = pango_tab_array_get_size(a);
  // Positions in pixels and in Pango units cannot be compared as numbers, so the units must match
  // first.
  if (size != pango_tab_array_get_size(b) ||
      pango_tab_array_get_positions_in_pixels(a) != pango_tab_array_get_positions_in_pixels(b)) {
    return false;
  }
  for (int i = 0; i < size; ++i) {
    PangoTabAlign alignA, alignB;
    int at = 0, bt = 0;
    pango_tab_array_get_tab(a, i, &alignA, &at);
    pango_tab_array_get_tab(b, i, &alignB, &bt);
    if (alignA != alignB || at != bt) return false;
  }
  return true;
}

}  // namespace

TextSizing::TextSizing(PangoLayout* layout) : known_(true) {
  text_ = pango_layout_get_text(layout);
  contextSerial_ = pango_context_get_serial(pango_layout_get_context(layout));
  if (PangoAttrList* own = pango_layout_get_attributes(layout)) {
    // The layout only lends its list, and the filter below removes from the list it is given:
    // without a copy the layout would lose its colours.
    attributes_.reset(pango_attr_list_copy(own));
    if (PangoAttrList* colours = pango_attr_list_filter(attributes_.get(), paintsOnly, nullptr)) {
      pango_attr_list_unref(colours);
    }
    // An empty list and none lay the text out alike.
    GSList* left = pango_attr_list_get_attributes(attributes_.get());
    if (left == nullptr) attributes_.reset();
    g_slist_free_full(left, reinterpret_cast<GDestroyNotify>(pango_attribute_destroy));
  }
  if (const PangoFontDescription* font = pango_layout_get_font_description(layout)) {
    font_.reset(pango_font_description_copy(font));
  }
  tabs_.reset(pango_layout_get_tabs(layout));  // a copy, or null
  wrap_ = pango_layout_get_wrap(layout);
  ellipsize_ = pango_layout_get_ellipsize(layout);
  alignment_ = pango_layout_get_alignment(layout);
  indent_ = pango_layout_get_indent(layout);
  spacing_ = pango_layout_get_spacing(layout);
  lineSpacing_ = pango_layout_get_line_spacing(layout);
  justify_ = pango_layout_get_justify(layout);
  justifyLastLine_ = pango_layout_get_justify_last_line(layout);
  singleParagraph_ = pango_layout_get_single_paragraph_mode(layout);
  autoDir_ = pango_layout_get_auto_dir(layout);
}

bool TextSizing::operator==(const TextSizing& other) const {
  // Two unknown sizings are equal whatever else they hold; a known one never equals an unknown
  // one.
  if (known_ != other.known_) return false;
  if (!known_) return true;
  // With a null on either side the pointers are compared, which match only when both are null.
  const bool sameAttributes = attributes_ == nullptr || other.attributes_ == nullptr
                                  ? attributes_ == other.attributes_
                                  : pango_attr_list_equal(attributes_.get(), other.attributes_.get()) != FALSE;
  const bool sameFont = font_ == nullptr || other.font_ == nullptr
                            ? font_ == other.font_
                            : pango_font_description_equal(font_.get(), other.font_.get()) != FALSE;
  return contextSerial_ == other.contextSerial_ && wrap_ == other.wrap_ && ellipsize_ == other.ellipsize_ &&
         alignment_ == other.alignment_ && indent_ == other.indent_ && spacing_ == other.spacing_ &&
         lineSpacing_ == other.lineSpacing_ && justify_ == other.justify_ &&
         justifyLastLine_ == other.justifyLastLine_ && singleParagraph_ == other.singleParagraph_ &&
         autoDir_ == other.autoDir_ && sameFont && sameTabs(tabs_.get(), other.tabs_.get()) &&
         text_ == other.text_ && sameAttributes;
}

}  // namespace ulo
