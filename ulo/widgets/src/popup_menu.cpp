#include "ulo/widgets/popup_menu.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <gdkmm/frameclock.h>
#include <glibmm/main.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/image.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "ulo/icons/icons.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/layout_rules.h"
#include "ulo/widgets/value_animation.h"
#include "support.h"

namespace ulo {
namespace {

using detail::spacingOf;

constexpr std::chrono::milliseconds kMenuDuration{300};
constexpr const char* kMenuName = "ulo-menu";
// GTK keeps this much room around a popover's child for its arrow, on every side.
constexpr int kPopoverRing = 12;
// How far inside the window the menu's surface stays.
constexpr double kWindowMargin = 8;

// The popover only places the menu: the view draws the surface, its shadow and the animation, so the
// popover's own frame, background and arrow are turned off.
const Glib::RefPtr<Gtk::CssProvider>& bareStyle() {
  static const Glib::RefPtr<Gtk::CssProvider> provider = [] {
    auto css = Gtk::CssProvider::create();
    css->load_from_data(
        "popover { background: none; border: none; border-radius: 0; box-shadow: none; margin: 0; padding: 0; "
        "border-color: transparent; }");
    return css;
  }();
  return provider;
}

double elapsedShare(gint64 start, const Glib::RefPtr<Gdk::FrameClock>& clock) {
  return static_cast<double>(clock->get_frame_time() - start) /
         static_cast<double>(std::chrono::microseconds(kMenuDuration).count());
}

// A menu on screen. It belongs to the window's root widget (GTK keeps it while that lives) and destroys
// itself on a later turn once it has closed; every connection it makes ends with it.
class MenuPopover : public Gtk::Popover {
 public:
  MenuPopover(const ThemeData& theme, Gtk::Widget& root, Gtk::Widget& anchor,
              const std::vector<UloMenuEntry>& entries, std::function<void(const std::string&)> onSelected)
      : Gtk::Popover(root), root_(root), onSelected_(std::move(onSelected)) {
    set_name(kMenuName);
    get_style_context()->add_class("ulo-menu");
    get_style_context()->add_provider(bareStyle(), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    set_transitions_enabled(false);  // the view runs the menu's own animation
    set_modal(true);
    set_position(Gtk::POS_BOTTOM);
    buildView(theme, entries);
    // A menu whose anchor leaves the screen closes without a choice; a choice made after it calls nothing.
    anchorUnmapped_ = anchor.signal_unmap().connect(sigc::mem_fun(*this, &MenuPopover::dismiss));
    signal_closed().connect(sigc::mem_fun(*this, &MenuPopover::dismiss));
    signal_key_press_event().connect(
        [this](GdkEventKey* event) {
          if (event->keyval != GDK_KEY_Escape) return false;
          close(nullptr);
          return true;
        },
        false);
    // GTK's placement of the child may differ from what the theme's popover style implies: put it right.
    view_->signal_size_allocate().connect([this](Gtk::Allocation&) { correctPlacement(); });
  }

  void open(Gtk::Widget& anchor) {
    view_->show_all();  // measured only once shown
    place(anchor);
    if (animationsEnabled()) {
      view_->setProgress(0);
      tick_ = view_->add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>& clock) {
        if (start_ < 0) start_ = clock->get_frame_time();
        const double elapsed = elapsedShare(start_, clock);
        view_->setProgress(elapsed);
        if (elapsed < 1) return true;
        tick_ = 0;
        return false;
      });
    }
    popup();
  }

 private:
  // A transparent icon button; disabled, it is dimmed and takes no tap.
  Gtk::Widget* iconEntry(const ThemeData& theme, const UloMenuEntry& entry) {
    auto* icon = Gtk::manage(new Gtk::Image());
    icon->set_from_icon_name(entry.icon, Gtk::ICON_SIZE_BUTTON);
    icon->set_pixel_size(px(theme.iconTheme.size));
    std::function<void()> onTap;
    if (entry.enabled) onTap = [this, value = entry.value] { close(&value); };
    UloButton* button = UloButton::transparent(theme, icon, "", std::move(onTap), std::nullopt);
    nameControl(*button, entry.text);
    if (auto accessible = button->get_accessible()) accessible->set_role(Atk::ROLE_MENU_ITEM);
    return button;
  }

  // The children side by side, the free space shared out between them.
  Gtk::Widget* rowEntry(const ThemeData& theme, const UloMenuEntry& entry) {
    auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
    for (std::size_t i = 0; i < entry.children.size(); ++i) {
      if (i > 0) row->pack_start(*Gtk::manage(new Gtk::Box()), Gtk::PACK_EXPAND_WIDGET);
      row->pack_start(*entryView(theme, entry.children[i], false), Gtk::PACK_SHRINK);
    }
    return row;
  }

  Gtk::Widget* entryView(const ThemeData& theme, const UloMenuEntry& entry, bool iconRoom) {
    if (entry.kind == UloMenuEntry::Kind::icon) return iconEntry(theme, entry);
    if (entry.kind == UloMenuEntry::Kind::row) return rowEntry(theme, entry);
    return tileEntry(theme, entry, iconRoom);
  }

  Gtk::Widget* tileEntry(const ThemeData& theme, const UloMenuEntry& entry, bool iconRoom) {
    UloListTileOptions o;
    o.titleText = entry.text;
    if (!entry.icon.empty()) {
      auto* icon = Gtk::manage(new Gtk::Image());
      icon->set_from_icon_name(entry.icon, Gtk::ICON_SIZE_BUTTON);
      icon->set_pixel_size(px(theme.iconTheme.size));
      o.leading = icon;
    } else if (iconRoom) {
      auto* room = Gtk::manage(new Gtk::Box());
      room->set_size_request(px(theme.iconTheme.size), px(theme.iconTheme.size));
      o.leading = room;
    }
    o.enabled = entry.enabled;
    o.onTap = [this, value = entry.value] { close(&value); };
    auto* tile = Gtk::manage(new UloListTile(theme, o));
    if (auto accessible = tile->get_accessible()) accessible->set_role(Atk::ROLE_MENU_ITEM);
    return tile;
  }

  void buildView(const ThemeData& theme, const std::vector<UloMenuEntry>& entries) {
    std::vector<Gtk::Widget*> tiles;
    int widest = 0;
    // The texts stand in one column: where some entries have an icon, the others keep its room empty.
    const bool icons = std::any_of(entries.begin(), entries.end(), [](const UloMenuEntry& e) {
      return e.kind == UloMenuEntry::Kind::tile && !e.icon.empty();
    });
    for (const UloMenuEntry& entry : entries) {
      Gtk::Widget* tile = entryView(theme, entry, icons);
      tile->show_all();
      int minimum = 0;
      int natural = 0;
      tile->get_preferred_width(minimum, natural);
      widest = std::max(widest, natural);
      tiles.push_back(tile);
    }
    width_ = px(menuWidth(widest));
    for (Gtk::Widget* tile : tiles) tile->set_size_request(width_, -1);
    view_ = Gtk::manage(new UloMenuView(theme, tiles));
    view_->get_style_context()->add_class("popup-menu");
    add(*view_);
  }

  // Over the anchor, top edges aligned, on the anchor's nearer side, inside the window with the menu's
  // shadow and the popover's ring.
  void place(Gtk::Widget& anchor) {
    const int margin = view_->shadowMargin();
    // placeMenu keeps the surface 8 pixels inside; the shadow and the popover's ring need room beyond that.
    const double pad = std::max(0.0, margin + kPopoverRing - kWindowMargin);
    // Placed inside the whole window, which the root (the window's child) may not fill.
    Gtk::Widget& window = *root_.get_toplevel();
    // No taller than the window leaves room for: the entries scroll inside.
    view_->setMaxSurfaceHeight(px(window.get_allocated_height() - 2 * (kWindowMargin + pad)));
    int minimumHeight = 0, height = 0;
    view_->get_preferred_height(minimumHeight, height);
    height -= 2 * margin;
    int ax = 0, ay = 0, rx = 0, ry = 0;
    anchor.translate_coordinates(window, 0, 0, ax, ay);
    root_.translate_coordinates(window, 0, 0, rx, ry);
    const double rootW = window.get_allocated_width(), rootH = window.get_allocated_height();
    const MenuAnchor at{static_cast<double>(ax), static_cast<double>(ay),
                        rootW - ax - anchor.get_allocated_width(), rootH - ay - anchor.get_allocated_height()};
    const MenuPlacement p = placeMenu(at, width_, height, rootW, rootH, anchor.get_direction() == Gtk::TEXT_DIR_RTL,
                                      pad, pad, pad, pad);
    // Where the view (surface plus shadow room) goes, in the root's coordinates.
    targetX_ = px(p.x) - margin - rx;
    targetY_ = px(p.y) - margin - ry;
    point();
  }

  // A popover below a zero-height line is centred on it, its child inset by GTK's ring, less what the
  // popover's style moved it by.
  void point() {
    int minimum = 0, natural = 0;
    view_->get_preferred_width(minimum, natural);
    set_pointing_to(Gdk::Rectangle(targetX_ + natural / 2 - shiftX_, targetY_ - kPopoverRing - shiftY_, 0, 0));
  }

  void correctPlacement() {
    if (corrections_ >= 2 || !view_->get_mapped()) return;
    int vx = 0, vy = 0;
    if (!view_->translate_coordinates(root_, 0, 0, vx, vy)) return;
    if (vx == targetX_ && vy == targetY_) return;
    ++corrections_;
    shiftX_ += vx - targetX_;
    shiftY_ += vy - targetY_;
    Glib::signal_idle().connect_once(sigc::mem_fun(*this, &MenuPopover::point));
  }

  // Closes the menu once: with a value (a choice) or without. The choice is handed on at once; the
  // menu then fades away.
  void close(const std::string* value) {
    if (closed_) return;
    closed_ = true;
    anchorUnmapped_.disconnect();
    if (value != nullptr && onSelected_) {
      const auto selected = onSelected_;  // the call may close what owns the menu
      selected(*value);
    }
    if (!animationsEnabled() || !get_mapped()) {
      finish();
      return;
    }
    set_sensitive(false);
    if (tick_ != 0) view_->remove_tick_callback(tick_);
    start_ = -1;
    tick_ = view_->add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>& clock) {
      if (start_ < 0) start_ = clock->get_frame_time();
      const double elapsed = elapsedShare(start_, clock);
      view_->setProgress(std::min(view_->progress(), menuClosingValue(1 - elapsed)));
      if (elapsed < 1) return true;
      tick_ = 0;
      finish();
      return false;
    });
  }

  void dismiss() { close(nullptr); }

  void finish() {
    if (finished_) return;
    finished_ = true;
    hide();
    // Not now: the handler of one of the menu's own entries may be running.
    Glib::signal_idle().connect_once(sigc::mem_fun(*this, &MenuPopover::destroy));
  }

  void destroy() { gtk_widget_destroy(GTK_WIDGET(gobj())); }

  Gtk::Widget& root_;
  std::function<void(const std::string&)> onSelected_;
  UloMenuView* view_ = nullptr;
  sigc::connection anchorUnmapped_;
  int width_ = 0;
  int targetX_ = 0, targetY_ = 0;
  int shiftX_ = 0, shiftY_ = 0;
  int corrections_ = 0;
  guint tick_ = 0;
  gint64 start_ = -1;
  bool closed_ = false;
  bool finished_ = false;
};

}  // namespace

UloMenuView::UloMenuView(const ThemeData& theme, const std::vector<Gtk::Widget*>& entries)
    : entries_(entries),
      color_(theme.popupMenuTheme.color),
      radius_(theme.popupMenuTheme.shape.borderRadius.topLeft),
      elevation_(theme.popupMenuTheme.elevation),
      margin_(static_cast<int>(std::ceil(elevation_ * 1.5))) {
  set_has_window(false);
  get_style_context()->add_class("popup-menu-view");
  for (Gtk::Widget* entry : entries_) {
    entry->show();
    list_.pack_start(*entry, Gtk::PACK_SHRINK);
  }
  list_.show();
  // A menu taller than its window scrolls; the focus moved by the keys brings its entry into view.
  scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll_.set_shadow_type(Gtk::SHADOW_NONE);
  scroll_.add(list_);
  list_.set_focus_vadjustment(scroll_.get_vadjustment());
  scroll_.show_all();
  add(scroll_);
}

void UloMenuView::setMaxSurfaceHeight(int height) {
  maxSurfaceHeight_ = std::max(1, height);
  queue_resize();
}

void UloMenuView::setProgress(double progress) {
  progress_ = std::clamp(progress, 0.0, 1.0);
  const int count = static_cast<int>(entries_.size());
  for (int i = 0; i < count; ++i) {
    entries_[static_cast<std::size_t>(i)]->set_opacity(intervalProgress(menuEntryInterval(i, count), progress_));
  }
  queue_draw();
}

void UloMenuView::get_preferred_width_vfunc(int& minimum, int& natural) const {
  list_.get_preferred_width(minimum, natural);
  minimum += 2 * margin_;
  natural += 2 * margin_;
}

void UloMenuView::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int width = 0, ignored = 0;
  list_.get_preferred_width(ignored, width);
  get_preferred_height_for_width_vfunc(width + 2 * margin_, minimum, natural);
}

void UloMenuView::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  list_.get_preferred_height_for_width(std::max(1, width - 2 * margin_), minimum, natural);
  minimum = surfaceHeightFor(minimum) + 2 * margin_;
  natural = surfaceHeightFor(natural) + 2 * margin_;
}

void UloMenuView::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void UloMenuView::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  Gtk::Allocation inner(allocation.get_x() + margin_, allocation.get_y() + margin_,
                        std::max(1, allocation.get_width() - 2 * margin_),
                        std::max(1, allocation.get_height() - 2 * margin_));
  scroll_.size_allocate(inner);
}

bool UloMenuView::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width() - 2 * margin_, h = get_allocated_height() - 2 * margin_;
  const MenuFrame frame = menuFrame(progress_, static_cast<int>(entries_.size()));
  if (frame.opacity <= 0 || w <= 0 || h <= 0) return true;
  // The surface grows from its top end corner.
  const double sw = w * frame.widthFactor, sh = h * frame.heightFactor;
  const double x = margin_ + (get_direction() == Gtk::TEXT_DIR_RTL ? 0 : w - sw), y = margin_;
  cr->push_group();
  if (elevation_ > 0) {
    // A soft shadow below the surface: layers widening by a pixel, each a little darker in the middle.
    const int layers = static_cast<int>(std::ceil(elevation_));
    for (int k = layers; k >= 1; --k) {
      detail::roundedRect(cr, x - k, y - k + elevation_ / 2, sw + 2 * k, sh + 2 * k, radius_ + k);
      cr->set_source_rgba(0, 0, 0, 0.3 / layers);
      cr->fill();
    }
  }
  detail::roundedRect(cr, x, y, sw, sh, radius_);
  cr->set_source_rgba(color_.red() / 255.0, color_.green() / 255.0, color_.blue() / 255.0, color_.opacity());
  cr->fill_preserve();
  cr->save();
  cr->clip();
  propagate_draw(scroll_, cr);
  cr->restore();
  cr->pop_group_to_source();
  cr->paint_with_alpha(frame.opacity);
  return true;
}

Gtk::Popover* showUloMenu(const ThemeData& theme, Gtk::Widget& anchor, const std::vector<UloMenuEntry>& entries,
                          std::function<void(const std::string&)> onSelected) {
  auto* window = dynamic_cast<Gtk::Window*>(anchor.get_toplevel());
  if (window == nullptr || !window->get_mapped() || !anchor.get_mapped()) return nullptr;
  // The menu belongs to the window's root widget, which no scrolled view clips: the anchor may sit at the
  // edge of one while the menu reaches beyond it.
  Gtk::Widget* root = window->get_child();
  if (root == nullptr) return nullptr;
  auto* menu = Gtk::manage(new MenuPopover(theme, *root, anchor, entries, std::move(onSelected)));
  menu->open(anchor);
  return menu;
}

Gtk::Popover* openUloMenu(Gtk::Widget& inWindow) {
  Gtk::Widget* top = inWindow.get_toplevel();
  if (top == nullptr || !GTK_IS_CONTAINER(top->gobj())) return nullptr;
  GtkWidget* found = nullptr;
  // The window lists its popovers among its internal children.
  gtk_container_forall(
      GTK_CONTAINER(top->gobj()),
      [](GtkWidget* child, gpointer data) {
        auto* out = static_cast<GtkWidget**>(data);
        if (*out == nullptr && GTK_IS_POPOVER(child) && gtk_widget_get_visible(child) &&
            std::string(gtk_widget_get_name(child)) == kMenuName) {
          *out = child;
        }
      },
      &found);
  return found == nullptr ? nullptr : Glib::wrap(GTK_POPOVER(found));
}

Gtk::Button* uloPopupMenuButton(const ThemeData& theme, std::function<std::vector<UloMenuEntry>()> entries,
                                std::function<void(const std::string&)> onSelected) {
  UloButton* button =
      UloButton::transparent(theme, makeIcon(UloIcon::moreVertical, px(theme.iconTheme.size)), "", [] {});
  // The tap needs the button itself (the anchor), so it is connected after construction.
  button->signal_clicked().connect([&theme, button, entries, onSelected] {
    const std::vector<UloMenuEntry> list = entries();
    if (list.empty()) return;
    showUloMenu(theme, *button, list, onSelected);
  });
  return button;
}

}  // namespace ulo
