#include "page_parts.h"

#include <fmt/format.h>
#include <glibmm/markup.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "ulo/color/color.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/theme/theme_extensions.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/page_frame.h"

namespace murmel::filters {

std::string secondarySpan(const ulo::ThemeData& theme, const std::string& text) {
  const ulo::Color c = theme.colorScheme.secondary;
  return fmt::format("<span foreground=\"#{:02x}{:02x}{:02x}\">{}</span>", c.red(), c.green(), c.blue(),
                     Glib::Markup::escape_text(text).raw());
}

Gtk::Widget* scrollingPage(Gtk::Widget& content, Gtk::Widget& appBar) {
  auto* scroller = Gtk::manage(new Gtk::ScrolledWindow());
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(content);
  return Gtk::manage(new ulo::BrindleScaffold(*Gtk::manage(new ulo::FloatingAppBar(*scroller, appBar))));
}

Gtk::Widget* scrollingPageWithScrollToTop(const ulo::ThemeData& theme, Gtk::Widget& content, Gtk::Widget& appBar) {
  const int margin = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(theme).base + 0.5);
  return Gtk::manage(new ulo::BrindleScaffold(*Gtk::manage(new ulo::ScrollingColumn(content, appBar, margin, 16))));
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
