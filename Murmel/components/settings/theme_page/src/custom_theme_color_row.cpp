/*
 * Draws one colour as a rounded card with optional texts and controls at its sides, and opens a
 * colour picker for it. update() stores the colours, derives the readable foreground and passes it
 * to texts and controls, while on_draw() paints the card from the stored values. A click or key
 * leads to openPicker(), whose choices go out through onChanged; the card itself changes colour
 * only when update() is called again.
 */
#include "murmel/settings/custom_theme_color_row.h"

#include <gdk/gdkkeysyms.h>

#include "murmel/misc/text_helpers.h"
#include "murmel/settings/widget_tint.h"
#include "ulo/image/brindle_image.h"
#include "ulo/theme/theme_extensions.h"
#include "ulo/widgets/color_picker.h"
#include "ulo/widgets/control_name.h"

namespace murmel {

ulo::Color colorRowForeground(ulo::Color color, ulo::Color averageBackground) {
  // Black or white, whichever stands out more from the row as drawn (over the page's colour): a guess
  // at the colour's brightness gives white text on bright greens.
  const double seen = ulo::relativeLuminance(ulo::blend(averageBackground, color, color.opacity()));
  // The second arguments are the luminances of black (0) and white (1); on a tie black wins.
  return ulo::contrastRatio(seen, 0) >= ulo::contrastRatio(seen, 1) ? ulo::kBlack : ulo::kWhite;
}

CustomThemeColorRow::CustomThemeColorRow(const ulo::ThemeData& theme, Options options)
    : theme_(theme), options_(std::move(options)) {
  // Without a visible window the card is painted straight onto what lies behind, so the page shows
  // through at the rounded corners and through a colour that is not opaque.
  set_visible_window(false);
  set_app_paintable(true);
  set_can_focus(true);
  get_style_context()->add_class("custom-theme-color");
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);

  const auto spacing = ulo::UloSpacingThemeExtension::spacing(theme);
  const int base = static_cast<int>(spacing.base);
  const bool texts = !options_.title.empty();
  row_.set_spacing(base);
  // A side with a control gets half the margin of a bare side: with a base of 8, 4 px against 8
  // px.
  row_.set_margin_start(options_.leading != nullptr ? base / 2 : base);
  row_.set_margin_end(options_.trailing != nullptr ? base / 2 : base);
  // A background colour's row has no texts: it stands as high as a row of one line.
  row_.set_margin_top(texts ? base / 2 : base / 4);
  row_.set_margin_bottom(texts ? base / 2 : base / 4);
  if (options_.leading != nullptr) row_.pack_start(*options_.leading, Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->set_valign(Gtk::ALIGN_CENTER);
  if (texts) {
    title_.set_text(options_.title);
    title_.get_style_context()->add_class("title-small");
    subtitle_.get_style_context()->add_class("list-tile-subtitle");
    subtitle_.set_opacity(0.8);
    for (Gtk::Label* label : {&title_, &subtitle_}) {
      label->set_xalign(0);
      label->set_ellipsize(Pango::ELLIPSIZE_END);
      column->pack_start(*label, Gtk::PACK_SHRINK);
    }
  }
  // The column is packed even without texts: it takes up the free width and so keeps the trailing
  // control at the far edge.
  row_.pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  if (options_.trailing != nullptr) row_.pack_end(*options_.trailing, Gtk::PACK_SHRINK);
  add(row_);
  row_.show_all();
}

void CustomThemeColorRow::update(ulo::Color color, ulo::Color averageBackground, ulo::Color divider) {
  color_ = color;
  divider_ = divider;
  foreground_ = colorRowForeground(color, averageBackground);
  // The colour's value names the row (after its title, where it has one): a background colour has no other.
  const std::string hex = colorValueToDisplayHex(color.value, options_.alpha);
  ulo::nameForScreenReader(*this, options_.title.empty() ? hex : options_.title + " " + hex);
  if (!options_.title.empty()) {
    subtitle_.set_text(hex);
    tint(title_, foreground_);
    tint(subtitle_, foreground_);
  }
  for (Gtk::Widget* control : {options_.leading, options_.trailing}) {
    if (control == nullptr) continue;
    tint(*control, foreground_);
    // A tint is set on one widget at a time, so the direct children, such as the icon inside a
    // drag handle, get it as well.
    if (auto* box = dynamic_cast<Gtk::Container*>(control)) {
      for (Gtk::Widget* child : box->get_children()) tint(*child, foreground_);
    }
  }
  // The card's fill and border are painted in on_draw(), so new colours show only after a redraw.
  queue_draw();
}

void CustomThemeColorRow::openPicker() {
  // A second click or key while the picker is open does nothing.
  if (picker_ && picker_->isOpen()) return;
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) window->unset_focus();
  // The picker's callbacks hold this copy instead of the row, so they do not reach into the row's
  // members.
  const auto onChanged = options_.onChanged;
  picker_ = ulo::showColorPickerDialog(*this, theme_, color_, options_.alpha, onChanged,
                                       [onChanged](std::optional<ulo::Color> chosen) {
                                         // An empty result hands nothing on.
                                         if (chosen && onChanged) onChanged(*chosen);
                                       });
}

bool CustomThemeColorRow::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width(), h = get_allocated_height();
  // The radius is held to half the shorter side, or the corner arcs would overlap: a card 40 px
  // high has at most 20.
  const double r = std::min(ulo::UloShapeThemeExtension::shape(theme_).radius(), std::min(w, h) / 2);
  cr->save();
  // A 1 px line is centred on its path, so the half-pixel shift, with the size one less, puts the
  // border on whole pixels inside the card.
  cr->translate(0.5, 0.5);
  ulo::roundedRectPath(cr, w - 1, h - 1, r);
  cr->set_source_rgba(color_.red() / 255.0, color_.green() / 255.0, color_.blue() / 255.0, color_.opacity());
  // The path is kept after filling, so the border below follows the same outline.
  cr->fill_preserve();
  cr->set_source_rgba(divider_.red() / 255.0, divider_.green() / 255.0, divider_.blue() / 255.0, divider_.opacity());
  cr->set_line_width(1);
  cr->stroke();
  if (has_focus()) {
    cr->translate(2, 2);
    // The focus ring lies 2 px inside the border on each side: the border path is w - 1 wide, the
    // ring w - 5. Its radius shrinks by the same 2 px, but not below 0.
    ulo::roundedRectPath(cr, w - 5, h - 5, std::max(0.0, r - 2));
    cr->set_source_rgba(foreground_.red() / 255.0, foreground_.green() / 255.0, foreground_.blue() / 255.0, 0.6);
    cr->set_line_width(2);
    cr->stroke();
  }
  cr->restore();
  // The saved state is restored first, so the base class draws the children in unshifted
  // coordinates, on top of the card.
  return Gtk::EventBox::on_draw(cr);
}

bool CustomThemeColorRow::on_button_release_event(GdkEventButton* event) {
  if (event->button != 1) return false;
  // The remove button and the drag handle act on their own.
  GtkWidget* target = gtk_get_event_widget(reinterpret_cast<GdkEvent*>(event));
  for (Gtk::Widget* control : {options_.leading, options_.trailing}) {
    // The event may come from the control or from a widget inside it; GTK does not count a widget
    // as its own ancestor, so both are tested. The control's state plays no part: a click on a
    // switched-off remove button opens no picker either.
    if (control != nullptr && target != nullptr &&
        (target == control->gobj() || gtk_widget_is_ancestor(target, control->gobj()))) {
      return false;
    }
  }
  openPicker();
  return true;
}

bool CustomThemeColorRow::on_key_press_event(GdkEventKey* event) {
  if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter || event->keyval == GDK_KEY_space) {
    openPicker();
    return true;
  }
  return Gtk::EventBox::on_key_press_event(event);
}

}  // namespace murmel
