#include "ulo/text/one_line_label.h"

#include <algorithm>
#include <cmath>

namespace ulo {
namespace {

// The label's text laid out whole on one line, as it would be without the ellipsis it is sized with.
// GTK would cut a text whose width in Pango units runs a fraction past the pixels it was given: these
// labels draw this layout themselves, never GTK's ellipsized one.
struct WholeLine {
  Glib::RefPtr<Pango::Layout> layout;
  double width = 0;
  int height = 0;
  int y = 0;  // where GTK puts the line, in the label's own coordinates
  bool rtl = false;
};

WholeLine wholeLine(Gtk::Label& label) {
  WholeLine line;
  line.layout = label.get_layout()->copy();
  line.layout->set_ellipsize(Pango::ELLIPSIZE_NONE);
  line.layout->set_width(-1);
  int width = 0, height = 0;
  line.layout->get_size(width, height);
  line.width = static_cast<double>(width) / PANGO_SCALE;
  line.height = static_cast<int>(std::ceil(static_cast<double>(height) / PANGO_SCALE));
  int x = 0, y = 0;
  label.get_layout_offsets(x, y);
  line.y = y - (label.get_has_window() ? 0 : label.get_allocation().get_y());
  line.rtl = label.get_direction() == Gtk::TEXT_DIR_RTL;
  return line;
}

void setUp(Gtk::Label& label) {
  label.set_ellipsize(Pango::ELLIPSIZE_END);
  label.set_single_line_mode(true);
  label.set_xalign(0);
}

// A text that fits (to within rounding), at its start edge where GTK puts it.
bool drawFitting(Gtk::Label& label, const Cairo::RefPtr<Cairo::Context>& cr, const WholeLine& line) {
  const int width = label.get_allocated_width();
  if (line.width > width + 0.5) return false;
  cr->save();
  cr->rectangle(0, 0, width, label.get_allocated_height());  // as every text, inside its own box
  cr->clip();
  label.get_style_context()->render_layout(cr, line.rtl ? width - line.width : 0, line.y, line.layout);
  cr->restore();
  return true;
}

}  // namespace

FittedLabel::FittedLabel() { setUp(*this); }
FittedLabel::FittedLabel(const Glib::ustring& text) : TextLabel(text) { setUp(*this); }

bool FittedLabel::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const WholeLine line = wholeLine(*this);
  if (drawFitting(*this, cr, line)) return true;
  const int width = get_allocated_width();
  const double scale = width / std::max(line.width, 1.0);
  const double height = get_allocated_height();
  cr->save();
  cr->rectangle(0, 0, width, height);
  cr->clip();
  // Scaled about the middle of its height.
  cr->translate(0, (height - line.height * scale) / 2);
  cr->scale(scale, scale);
  get_style_context()->render_layout(cr, 0, 0, line.layout);
  cr->restore();
  return true;
}

FadingLabel::FadingLabel() { setUp(*this); }
FadingLabel::FadingLabel(const Glib::ustring& text) : TextLabel(text) { setUp(*this); }

bool FadingLabel::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const WholeLine line = wholeLine(*this);
  if (drawFitting(*this, cr, line)) return true;
  const int width = get_allocated_width();
  const int height = get_allocated_height();
  Glib::RefPtr<Pango::Layout> ellipsis = line.layout->copy();
  ellipsis->set_text("\u2026");
  int fade = 0, ignored = 0;
  ellipsis->get_pixel_size(fade, ignored);
  fade = std::clamp(fade, 1, width);
  cr->save();
  cr->rectangle(0, 0, width, height);
  cr->clip();
  cr->push_group();
  // The line starts at the start edge and runs out past the end one.
  get_style_context()->render_layout(cr, line.rtl ? width - line.width : 0, line.y, line.layout);
  cr->pop_group_to_source();
  auto mask = line.rtl ? Cairo::LinearGradient::create(fade, 0, 0, 0)
                       : Cairo::LinearGradient::create(width - fade, 0, width, 0);
  mask->add_color_stop_rgba(0, 0, 0, 0, 1);
  mask->add_color_stop_rgba(1, 0, 0, 0, 0);
  cr->mask(mask);
  cr->restore();
  return true;
}

}  // namespace ulo
