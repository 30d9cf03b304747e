#pragma once
// The toolkit's popup menu: a column of entries (an icon and a text, an icon alone, or a row of icons)
// that opens over the widget it belongs to. It lives in a GTK popover of the anchor's window, so GTK places it relative to that window on X11
// and Wayland alike; no window of its own, no absolute screen position, no pointer grab.
//
//   ulo::showUloMenu(theme, *button, {{"edit-copy-symbolic", "Copy link", "copy"}, {"", "Open", "open"}},
//                    [](const std::string& value) { ... });

#include <gtkmm/bin.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ulo/color/color.h"
#include "ulo/theme/theme_data.h"

namespace ulo {

// A popup menu entry: an icon and a text; choosing it closes the menu with its value. An icon-only entry
// shows its icon as a transparent button (its text is the name a screen reader reads); a disabled one is
// shown dimmed and does nothing. A row holds its `children` (usually icon-only entries) side by side, the
// free space spread between them.
struct UloMenuEntry {
  enum class Kind { tile, icon, row };
  std::string icon;  // theme icon name, may be empty
  std::string text;
  std::string value;
  bool enabled = true;
  Kind kind = Kind::tile;
  std::vector<UloMenuEntry> children = {};  // a row's entries

  [[nodiscard]] static UloMenuEntry iconOnly(std::string icon, std::string name, std::string value, bool enabled) {
    return {std::move(icon), std::move(name), std::move(value), enabled, Kind::icon, {}};
  }
  [[nodiscard]] static UloMenuEntry row(std::vector<UloMenuEntry> children) {
    return {"", "", "", true, Kind::row, std::move(children)};
  }
};

// The body of a popup menu: the entries on a surface of the menu theme's colour and corner radius, with
// the shadow of the theme's elevation (none at 0) around it, following the menu's
// opening animation at `progress` (0 … 1): the whole menu fades in over the first third, the surface
// grows from its top end corner (full width at 1 / (N + 1.5), full height at N times that) and entry i
// fades in over its own interval (menuEntryInterval). The entries scroll when they are taller than the
// surface may be (setMaxSurfaceHeight).
class UloMenuView : public Gtk::Bin {
 public:
  // `entries`: managed rows, stacked without gaps.
  UloMenuView(const ThemeData& theme, const std::vector<Gtk::Widget*>& entries);
  void setProgress(double progress);
  // The surface's height at most (the shadow's room not counted); none below 1.
  void setMaxSurfaceHeight(int height);
  [[nodiscard]] double progress() const { return progress_; }
  // Room left around the surface for its shadow.
  [[nodiscard]] int shadowMargin() const { return margin_; }
  [[nodiscard]] const std::vector<Gtk::Widget*>& entries() const { return entries_; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  [[nodiscard]] int surfaceHeightFor(int listHeight) const { return std::min(listHeight, maxSurfaceHeight_); }

  Gtk::ScrolledWindow scroll_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL};
  std::vector<Gtk::Widget*> entries_;
  Color color_;
  double radius_;
  double elevation_;
  int margin_;
  double progress_ = 1;
  int maxSurfaceHeight_ = std::numeric_limits<int>::max();
};

// Opens a menu of `entries` over `anchor`: its top edge on the anchor's, aligned with the anchor's nearer
// side, kept inside the anchor's window. `onSelected` runs with the chosen value; Escape, a click outside
// or the anchor leaving the screen closes it without a call. It opens over 300 ms and closes over the last
// two thirds of 300 ms (at once with the desktop's animations off). Hands back the menu's popover (named
// "ulo-menu", destroyed on a later turn once closed), or null when the anchor is not in a shown window.
Gtk::Popover* showUloMenu(const ThemeData& theme, Gtk::Widget& anchor, const std::vector<UloMenuEntry>& entries,
                          std::function<void(const std::string&)> onSelected);

// The menu open in `inWindow`'s window, or null.
[[nodiscard]] Gtk::Popover* openUloMenu(Gtk::Widget& inWindow);

// The vertical-ellipsis button that opens a menu; an empty entry list opens nothing.
[[nodiscard]] Gtk::Button* uloPopupMenuButton(const ThemeData& theme,
                                              std::function<std::vector<UloMenuEntry>()> entries,
                                              std::function<void(const std::string&)> onSelected);

}  // namespace ulo
