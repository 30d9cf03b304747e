/*
 * Builds the markup and widgets the filter pages share, and finds the overlay by climbing the
 * widget tree from the widget that asks. A sheet is put together row by row and then handed to
 * that overlay, so the asking widget must already sit under one. While the rows are built the
 * sheet has no route yet, so each row looks its route up when it is tapped.
 */
#include "page_parts.h"

#include <fmt/format.h>
#include <glibmm/markup.h>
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
  // Two hex digits per channel: red 10, green 0, blue 255 gives #0a00ff. The text is escaped
  // because the result is parsed as markup, where the "&" in a name like "a & b" would be an
  // error.
  return fmt::format("<span foreground=\"#{:02x}{:02x}{:02x}\">{}</span>", c.red(), c.green(), c.blue(),
                     Glib::Markup::escape_text(text).raw());
}

Gtk::Widget* scrollingPageWithScrollToTop(const ulo::ThemeData& theme, Gtk::Widget& content, Gtk::Widget& appBar) {
  // Adding 0.5 before the cast rounds a positive spacing to the nearest pixel: 12.5 becomes 13,
  // where the cast alone would give 12.
  const int margin = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(theme).base + 0.5);
  return Gtk::manage(new ulo::BrindleScaffold(*Gtk::manage(new ulo::ScrollingColumn(content, appBar, margin, 16))));
}

OverlayHost* overlayOf(Gtk::Widget& widget) {
  // The walk begins at the widget itself, so a host passed in finds itself.
  for (Gtk::Widget* w = &widget; w != nullptr; w = w->get_parent()) {
    if (auto* host = dynamic_cast<OverlayHost*>(w)) return host;
  }
  return nullptr;
}

std::shared_ptr<DialogRoute> showSheet(Gtk::Widget& from, const ulo::ThemeData& theme, const std::string& header,
                                       std::vector<SheetRow> rows) {
  OverlayHost* host = overlayOf(from);
  // Without a host nothing is built and no action runs; the caller gets null.
  if (host == nullptr) return nullptr;
  std::vector<Gtk::Widget*> children{ulo::bottomSheetHeader(theme, header)};
  if (auto* title = dynamic_cast<Gtk::Label*>(children.front())) {
    title->set_markup("<b>" + Glib::Markup::escape_text(header) + "</b>");
  }
  for (auto& row : rows) {
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name(row.icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
    ulo::UloListTileOptions options;
    options.leading = image;
    options.titleText = row.text;
    options.rounded = true;
    // The handler is made before its tile exists, so it shares this cell, which is filled once the
    // tile is constructed.
    auto self = std::make_shared<Gtk::Widget*>(nullptr);
    options.onTap = [self, action = std::move(row.action)] {
      // Every row closes the sheet after its action (the last thing done here: closing destroys the row).
      auto route = *self != nullptr ? DialogRoute::of(**self) : nullptr;
      // The route is already held here, so closing needs nothing from the tile after the action
      // has run.
      if (action) action();
      if (route) route->close();
    };
    auto* tile = Gtk::make_managed<ulo::UloListTile>(theme, std::move(options));
    *self = tile;
    tile->set_name("sheet-" + row.text);
    if (row.destructive) {
      tile->titleLabel()->set_markup("<b>" + Glib::Markup::escape_text(row.text) + "</b>");
      tile->get_style_context()->add_class("filter-error");
    }
    children.push_back(tile);
  }
  auto* sheet = ulo::bottomSheet(theme, children);
  sheet->set_size_request(340, -1);  // a sheet is only as wide as its content otherwise
  sheet->show_all();
  DialogOptions options;
  options.kind = DialogKind::modalSheet;
  return host->pushDialog(*sheet, options);
}

}  // namespace murmel::filters
