#include "ulo/text/text_label.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "ulo/text/shown_text.h"
#include "ulo/text/text_sizing.h"

namespace ulo {

TextLabel::TextLabel() { property_label().signal_changed().connect(sigc::mem_fun(*this, &TextLabel::boundText)); }

TextLabel::TextLabel(const Glib::ustring& text) : Gtk::Label(shownText(text.raw(), kLabelGraphemes, kLabelCodePoints)) {
  property_label().signal_changed().connect(sigc::mem_fun(*this, &TextLabel::boundText));
}

void TextLabel::boundText() {
  if (!bounded_ || bounding_) return;
  // A marked-up text too long to show loses its markup: its tags cannot be cut where its text is.
  const std::string text = get_use_markup() ? get_text().raw() : get_label().raw();
  if (!shown_.empty() && text == shown_) return;  // GTK tells of the text set here once more
  std::string shown = shownText(text, kLabelGraphemes, kLabelCodePoints);
  if (shown == text) return;
  bounding_ = true;
  set_text(shown);  // before anything measures it: the text given is never laid out
  bounding_ = false;
  shown_ = std::move(shown);
}

bool TextLabel::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  cr->save();
  cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
  cr->clip();
  const bool done = Gtk::Label::on_draw(cr);
  cr->restore();
  return done;
}

TextLabel::~TextLabel() { forget(); }

void TextLabel::on_style_updated() {
  // GTK gives the layout the link colours of the new style as attributes, a new serial that sizes nothing.
  const bool held = basis_.layout != nullptr && basisNow() == basis_;
  const TextSizing before = held ? TextSizing(basis_.layout) : TextSizing();
  Gtk::Label::on_style_updated();
  GtkStyleContext* context = gtk_widget_get_style_context(GTK_WIDGET(gobj()));
  const GtkStateFlags state = gtk_style_context_get_state(context);
  Box box;
  GtkBorder sides[3];
  gtk_style_context_get_margin(context, state, &sides[0]);
  gtk_style_context_get_border(context, state, &sides[1]);
  gtk_style_context_get_padding(context, state, &sides[2]);
  for (int i = 0; i < 3; ++i) {
    box.sides[i * 4] = sides[i].top;
    box.sides[i * 4 + 1] = sides[i].right;
    box.sides[i * 4 + 2] = sides[i].bottom;
    box.sides[i * 4 + 3] = sides[i].left;
  }
  gtk_style_context_get(context, state, "min-width", &box.minWidth, "min-height", &box.minHeight, nullptr);
  const bool sameBox = box == box_;
  box_ = box;
  if (held && sameBox) {
    const Basis now = basisNow();
    if (now.layout == basis_.layout && TextSizing(now.layout) == before) keepFor(now);
  }
}

void TextLabel::on_size_allocate(Gtk::Allocation& allocation) {
  const bool held = basisNow() == basis_;
  Gtk::Label::on_size_allocate(allocation);
  // The label gives its layout the width it was allocated, a change of the layout that sizes nothing.
  if (held) keepFor(basisNow());
}

void TextLabel::keepFor(const Basis& now) const {
  if (now.layout != basis_.layout) {
    if (basis_.layout != nullptr) g_object_unref(basis_.layout);
    g_object_ref(now.layout);
  }
  basis_ = now;
}

TextLabel::Basis TextLabel::basisNow() const {
  auto* label = const_cast<GtkLabel*>(gobj());
  Basis basis;
  // The label's own layout, made now if it has none: its measuring would make it too.
  basis.layout = gtk_label_get_layout(label);
  basis.serial = pango_layout_get_serial(basis.layout);
  basis.widthChars = gtk_label_get_width_chars(label);
  basis.maxWidthChars = gtk_label_get_max_width_chars(label);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_misc_get_padding(GTK_MISC(label), &basis.xpad, &basis.ypad);
  G_GNUC_END_IGNORE_DEPRECATIONS
  basis.box = box_;
  return basis;
}

void TextLabel::forget() const {
  if (basis_.layout != nullptr) g_object_unref(basis_.layout);
  basis_ = {};
  held_ = {};
  next_ = {};
}

template <typename Measure>
void TextLabel::sizes(Slot slot, int forSize, int& minimum, int& natural, Measure measure) const {
  const bool held = basisNow() == basis_;
  if (held) {
    for (const Sizes& s : held_[slot]) {
      if (s.known && s.forSize == forSize) {
        minimum = s.minimum;
        natural = s.natural;
        return;
      }
    }
  }
  measure();
  // Measuring may set the layout's width, or make the label a new layout of the same text (GTK does both
  // for a label it measures): nothing that sizes it changed, so the sizes held stay, for the layout as
  // it is now.
  if (!held) forget();
  keepFor(basisNow());
  Sizes& entry = held_[slot][next_[slot]];
  next_[slot] = (next_[slot] + 1) % kPerSlot;
  entry = {true, forSize, minimum, natural};
}

void TextLabel::get_preferred_width_vfunc(int& minimum, int& natural) const {
  sizes(kWidth, -1, minimum, natural, [&] { Gtk::Label::get_preferred_width_vfunc(minimum, natural); });
}

namespace {

// A label that neither wraps nor ellipsizes is as tall as its unbounded lines. GTK measures a label not
// yet placed on its layout set to the label's own width in whole pixels, and under letter-spacing Pango
// breaks a line there (it counts the spacing after the last letter, which the line it lays out drops):
// "show more" measured two lines, a height GTK kept until the next resize. The pixels that break added
// to `measured`, when `measured` is the broken text in the label's box (`sides`: margin, border and
// padding, top, right, bottom, left each).
int brokenLinesExcess(GtkLabel* label, int measured, const std::array<int, 16>& sides, int minHeight) {
  if (gtk_label_get_line_wrap(label) || gtk_label_get_ellipsize(label) != PANGO_ELLIPSIZE_NONE) return 0;
  // A label placed is measured on its unbounded lines.
  if (gtk_widget_get_allocated_width(GTK_WIDGET(label)) > 1) return 0;
  PangoLayout* copy = pango_layout_copy(gtk_label_get_layout(label));
  pango_layout_set_width(copy, -1);
  PangoRectangle unbounded;
  pango_layout_get_pixel_extents(copy, nullptr, &unbounded);
  pango_layout_set_width(copy, unbounded.width * PANGO_SCALE);
  PangoRectangle broken;
  pango_layout_get_pixel_extents(copy, nullptr, &broken);
  g_object_unref(copy);
  if (broken.height <= unbounded.height) return 0;
  int xpad = 0, ypad = 0;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_misc_get_padding(GTK_MISC(label), &xpad, &ypad);
  G_GNUC_END_IGNORE_DEPRECATIONS
  int around = 0;
  for (int side = 0; side < 12; side += 4) around += sides[side] + sides[side + 2];  // top and bottom
  if (measured != std::max(minHeight, broken.height + 2 * ypad) + around) return 0;
  return broken.height - unbounded.height;
}

}  // namespace

void TextLabel::get_preferred_height_vfunc(int& minimum, int& natural) const {
  sizes(kHeight, -1, minimum, natural, [&] {
    Gtk::Label::get_preferred_height_vfunc(minimum, natural);
    const int excess = brokenLinesExcess(const_cast<GtkLabel*>(gobj()), natural, box_.sides, box_.minHeight);
    minimum -= excess;
    natural -= excess;
  });
}

void TextLabel::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  sizes(kHeightForWidth, width, minimum, natural, [&] {
    Gtk::Label::get_preferred_height_for_width_vfunc(width, minimum, natural);
    const int excess = brokenLinesExcess(const_cast<GtkLabel*>(gobj()), natural, box_.sides, box_.minHeight);
    minimum -= excess;
    natural -= excess;
  });
}

void TextLabel::get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const {
  sizes(kWidthForHeight, height, minimum, natural,
        [&] { Gtk::Label::get_preferred_width_for_height_vfunc(height, minimum, natural); });
}

}  // namespace ulo
