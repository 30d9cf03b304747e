#pragma once
// What the filter pages share: their style sheet, the frame (app bar above, the column scrolling under
// it), and the way they reach the window's overlay (sheets, toasts, the loading overlay).

#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "murmel/services/overlay_host.h"
#include "ulo/theme/theme_data.h"

namespace murmel::filters {

// Markup of `text` in the theme's secondary colour.
[[nodiscard]] std::string secondarySpan(const ulo::ThemeData& theme, const std::string& text);

// `content` in a vertical scroller under the floating `appBar`, on the scaffold's background (new managed
// widgets), with the scroll-to-top button (sized by `theme`) over the content (ulo::scrollingPage: without).
[[nodiscard]] Gtk::Widget* scrollingPageWithScrollToTop(const ulo::ThemeData& theme, Gtk::Widget& content,
                                                        Gtk::Widget& appBar);

// The window's overlay host around `widget`, or null.
[[nodiscard]] OverlayHost* overlayOf(Gtk::Widget& widget);

// A bottom sheet of `rows` (each closes the sheet after its action) under a header.
struct SheetRow {
  std::string icon;  // a symbolic icon name
  std::string text;
  bool destructive = false;
  std::function<void()> action;
};
std::shared_ptr<DialogRoute> showSheet(Gtk::Widget& from, const ulo::ThemeData& theme, const std::string& header,
                                       std::vector<SheetRow> rows);

}  // namespace murmel::filters
