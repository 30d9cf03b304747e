#pragma once
// What sizes a Pango layout's text at any width: its text, font, context, wrapping, ellipsis, spacing,
// alignment and the attributes that are not colours. Colours are left out because GTK gives a label's link
// colours as attributes of its layout: a switch between a light and a dark theme changes them, and the
// layout's serial with them, while every line keeps its size. The width and height the text is laid out
// in are left out as well: they are what a size is measured for.

#include <pango/pango.h>

#include <memory>
#include <string>

namespace ulo {

class TextSizing {
 public:
  TextSizing() = default;  // of no layout: equal to no sizing of a layout
  explicit TextSizing(PangoLayout* layout);

  bool operator==(const TextSizing& other) const;

 private:
  struct Unref {
    void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
    void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
    void operator()(PangoTabArray* tabs) const { pango_tab_array_free(tabs); }
  };

  bool known_ = false;
  std::string text_;
  guint contextSerial_ = 0;  // Pango counts each change of the context's font, direction and resolution
  std::unique_ptr<PangoAttrList, Unref> attributes_;  // without colours; null when none are left
  std::unique_ptr<PangoFontDescription, Unref> font_;
  std::unique_ptr<PangoTabArray, Unref> tabs_;
  PangoWrapMode wrap_ = PANGO_WRAP_WORD;
  PangoEllipsizeMode ellipsize_ = PANGO_ELLIPSIZE_NONE;
  PangoAlignment alignment_ = PANGO_ALIGN_LEFT;
  int indent_ = 0, spacing_ = 0;
  float lineSpacing_ = 0;
  bool justify_ = false, justifyLastLine_ = false, singleParagraph_ = false, autoDir_ = true;
};

}  // namespace ulo
