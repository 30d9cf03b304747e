#include "ulo/widgets/outlined_field.h"

#include <algorithm>
#include <cmath>

namespace ulo {

namespace {

// Half the floating label's height: the outline's top edge runs through its middle.
constexpr int kEdge = 8;
// Room between the floating label and the ends of the outline's gap.
constexpr int kGap = 4;
constexpr double kRadius = 4;

void setColor(const Cairo::RefPtr<Cairo::Context>& cr, ulo::Color color) {
  cr->set_source_rgba(color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0, color.opacity());
}

}  // namespace

OutlinedField::OutlinedField(Gtk::Entry& entry, const std::string& label, std::string hint,
                             std::function<const ThemeData&()> theme, Gtk::Widget* suffix)
    : entry_(entry), row_(Gtk::ORIENTATION_HORIZONTAL), label_(label), hint_(std::move(hint)), theme_(std::move(theme)) {
  get_style_context()->add_class("outlined-field");
  entry_.get_style_context()->add_class("outlined-field-entry");
  row_.set_margin_top(kEdge);
  row_.pack_start(entry_, Gtk::PACK_EXPAND_WIDGET);
  if (suffix != nullptr) {
    suffix->set_valign(Gtk::ALIGN_CENTER);
    row_.pack_start(*suffix, Gtk::PACK_SHRINK);
  }
  row_.show();
  add(row_);
  label_.get_style_context()->add_class("outlined-field-label");
  label_.set_halign(Gtk::ALIGN_START);
  // The label is part of the drawing: a click on it reaches the field.
  add_overlay(label_);
  set_overlay_pass_through(label_, true);
  // The entry's own placeholder hides while the entry has the focus: the hint is a label of its own.
  hintLabel_.set_text(hint_);
  hintLabel_.get_style_context()->add_class("outlined-field-hint");
  hintLabel_.set_halign(Gtk::ALIGN_START);
  hintLabel_.set_valign(Gtk::ALIGN_CENTER);
  hintLabel_.set_ellipsize(Pango::ELLIPSIZE_END);
  hintLabel_.set_no_show_all(true);
  add_overlay(hintLabel_);
  set_overlay_pass_through(hintLabel_, true);
  // Focused is the window's focus widget, whether or not the window is active.
  entry_.signal_changed().connect([this] { update(); });
  entry_.property_is_focus().signal_changed().connect([this] { update(); });
  entry_.signal_size_allocate().connect([this](Gtk::Allocation&) { placeLabel(); });
  entry_.signal_style_updated().connect([this] { queue_draw(); });
  update();
}

void OutlinedField::update() {
  const bool focused = focused_ = entry_.is_focus();
  floating_ = focused || !entry_.get_text().empty();
  auto style = label_.get_style_context();
  if (floating_) {
    style->add_class("floating");
  } else {
    style->remove_class("floating");
  }
  if (focused) {
    style->add_class("focused");
    get_style_context()->add_class("focused");
  } else {
    style->remove_class("focused");
    get_style_context()->remove_class("focused");
  }
  hintLabel_.set_visible(focused && entry_.get_text().empty());
  label_.set_valign(floating_ ? Gtk::ALIGN_START : Gtk::ALIGN_CENTER);
  placeLabel();
  queue_draw();
}

void OutlinedField::placeLabel() {
  // Resting, the label stands where the text begins, in the middle of the field; floating, at the same
  // place on the top edge.
  const Gdk::Rectangle text = entry_.get_text_area();
  const int start = std::max(0, text.get_x());
  const int top = floating_ ? 0 : kEdge;
  if (label_.get_margin_start() != start) label_.set_margin_start(start);
  if (label_.get_margin_top() != top) label_.set_margin_top(top);
  if (hintLabel_.get_margin_start() != start) hintLabel_.set_margin_start(start);
  if (hintLabel_.get_margin_end() != start) hintLabel_.set_margin_end(start);
  if (hintLabel_.get_margin_top() != kEdge) hintLabel_.set_margin_top(kEdge);
}

bool OutlinedField::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  Gtk::Overlay::on_draw(cr);
  const ThemeData& theme = theme_();
  const bool invalid = entry_.get_style_context()->has_class("invalid");
  setColor(cr, invalid ? theme.colorScheme.error : focused_ ? theme.colorScheme.primary : theme.dividerColor);
  Gtk::Allocation field = row_.get_allocation();
  const Gtk::Allocation own = get_allocation();
  const double x = field.get_x() - own.get_x() + 0.5;
  const double y = field.get_y() - own.get_y() + 0.5;
  const double w = field.get_width() - 1.0;
  const double h = field.get_height() - 1.0;
  const double r = kRadius;
  // Clockwise from the end of the top edge's gap (or its start when there is none).
  double gapStart = x + r, gapEnd = x + r;
  if (floating_) {
    const Gtk::Allocation label = label_.get_allocation();
    gapStart = std::max(x + r, label.get_x() - own.get_x() - double(kGap));
    gapEnd = std::min(x + w - r, label.get_x() - own.get_x() + label.get_width() + double(kGap));
  }
  cr->begin_new_path();
  cr->move_to(gapEnd, y);
  cr->line_to(x + w - r, y);
  cr->arc(x + w - r, y + r, r, -M_PI / 2, 0);
  cr->line_to(x + w, y + h - r);
  cr->arc(x + w - r, y + h - r, r, 0, M_PI / 2);
  cr->line_to(x + r, y + h);
  cr->arc(x + r, y + h - r, r, M_PI / 2, M_PI);
  cr->line_to(x, y + r);
  cr->arc(x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cr->line_to(gapStart, y);
  cr->set_line_width(1);
  cr->stroke();
  return false;
}

}  // namespace ulo
