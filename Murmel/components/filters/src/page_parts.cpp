#include "page_parts.h"

#include <fmt/format.h>
#include <glibmm/markup.h>
#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "ulo/color/color.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/page_frame.h"

namespace murmel::filters {

void installFilterPagesCss(const ulo::ThemeData& t) {
  static Glib::RefPtr<Gtk::CssProvider> provider;  // one style sheet of the screen, replaced per theme
  const auto& s = t.colorScheme;
  const double radius = ulo::UloShapeThemeExtension::shape(t).radius();
  const std::string sheet = fmt::format(
      ".filter-outline {{ border: 1px solid {divider}; border-radius: {r}px; }}\n"
      ".filter-outline.card {{ background-color: transparent; }}\n"
      ".filter-card {{ background-color: {card}; border: 1px solid transparent; border-radius: {r}px; }}\n"
      ".filter-card:hover {{ background-image: linear-gradient({hover}, {hover}); }}\n"
      ".filter-card.selected {{ border-color: {primary}; }}\n"
      ".filter-card.broken {{ border-color: {error}; }}\n"
      "label.filter-secondary, .filter-secondary label {{ color: {secondary}; }}\n"
      "label.filter-error, image.filter-error, .filter-error label, .filter-error image {{ color: {error}; }}\n"
      "label.filter-error-text {{ color: {error}; font-size: 12px; }}\n"
      "label.filter-counter {{ font-size: 12px; }}\n"
      "entry.filter-field {{ border: 1px solid {divider}; border-radius: 4px; }}\n"
      "entry.filter-field.invalid {{ border-color: {error}; }}\n"
      "button.filter-sheet-row {{ border-radius: {r}px; }}\n",
      fmt::arg("divider", ulo::cssColor(t.dividerColor)), fmt::arg("r", radius),
      fmt::arg("card", ulo::cssColor(t.cardTheme.color)),
      fmt::arg("hover", ulo::cssColor(s.onBackground.withOpacity(0.04))),
      fmt::arg("primary", ulo::cssColor(s.primary)), fmt::arg("secondary", ulo::cssColor(s.secondary)),
      fmt::arg("error", ulo::cssColor(s.error)));
  ulo::loadScreenStyleSheet(provider, sheet);
}

std::string secondarySpan(const ulo::ThemeData& theme, const std::string& text) {
  const ulo::Color c = theme.colorScheme.secondary;
  return fmt::format("<span foreground=\"#{:02x}{:02x}{:02x}\">{}</span>", c.red(), c.green(), c.blue(),
                     Glib::Markup::escape_text(text).raw());
}

Gtk::Widget* scrollingPage(Gtk::Widget& content, Gtk::Widget* appBar) {
  auto* scroller = Gtk::manage(new Gtk::ScrolledWindow());
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(content);
  return Gtk::manage(new ulo::BrindleScaffold(*scroller, appBar));
}

OverlayHost* overlayOf(Gtk::Widget& widget) {
  for (Gtk::Widget* w = &widget; w != nullptr; w = w->get_parent()) {
    if (auto* host = dynamic_cast<OverlayHost*>(w)) return host;
  }
  return nullptr;
}

std::shared_ptr<DialogRoute> showSheet(Gtk::Widget& from, const ulo::ThemeData& theme, const std::string& header,
                                       std::vector<SheetRow> rows) {
  OverlayHost* host = overlayOf(from);
  if (host == nullptr) return nullptr;
  std::vector<Gtk::Widget*> children;
  auto* title = ulo::styledLabel(header, "title-medium", false);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  title->set_markup("<b>" + Glib::Markup::escape_text(header) + "</b>");
  title->get_style_context()->add_class("primary-text");
  title->set_margin_bottom(8);
  children.push_back(title);
  for (auto& row : rows) {
    auto* button = Gtk::manage(new Gtk::Button());
    button->set_relief(Gtk::RELIEF_NONE);
    button->get_style_context()->add_class("filter-sheet-row");
    button->set_name("sheet-" + row.text);
    auto* line = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 16));
    auto* image = Gtk::manage(new Gtk::Image());
    image->set_from_icon_name(row.icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
    auto* label = Gtk::manage(new Gtk::Label(row.text));
    label->set_xalign(0);
    if (row.destructive) {
      label->set_markup("<b>" + Glib::Markup::escape_text(row.text) + "</b>");
      line->get_style_context()->add_class("filter-error");
    }
    line->pack_start(*image, Gtk::PACK_SHRINK);
    line->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    line->set_border_width(6);
    button->add(*line);
    button->signal_clicked().connect([button, action = std::move(row.action)] {
      // Every row closes the sheet after its action (the last thing done here: closing destroys the row).
      auto route = DialogRoute::of(*button);
      if (action) action();
      if (route) route->close();
    });
    children.push_back(button);
  }
  auto* sheet = ulo::bottomSheet(theme, children);
  sheet->set_size_request(340, -1);
  sheet->show_all();
  DialogOptions options;
  options.kind = DialogKind::modalSheet;
  return host->pushDialog(*sheet, options);
}

}  // namespace murmel::filters
