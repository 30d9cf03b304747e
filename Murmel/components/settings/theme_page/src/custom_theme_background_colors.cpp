/*
 * Builds one card per background colour and keeps the cards in step with the colours it is given.
 * Edits run in a circle: a button, key, drop or picker only calls one of the given actions with
 * row indexes, and the lists of widgets change when update() is called with the new colours.
 * update() rebuilds the rows when their number or removability changes, otherwise it recolours
 * those that stand. Each row's handlers carry the index it was built with, which holds because a
 * rebuild replaces all rows together.
 */
#include "murmel/settings/custom_theme_background_colors.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/eventbox.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include "murmel/l10n/s.h"
#include "ulo/icons/icons.h"
#include "ulo/routes/curves.h"
#include "ulo/theme/theme_extensions.h"
#include "ulo/widgets/control_name.h"

namespace murmel {
namespace {

constexpr int kIconSize = 20;
constexpr const char* kRowTarget = "MURMEL_BACKGROUND_COLOR_ROW";

std::vector<Gtk::TargetEntry> rowTargets() { return {Gtk::TargetEntry(kRowTarget, Gtk::TARGET_SAME_APP, 0)}; }

// The dragged row under the pointer: a picture of the row, held where it was taken.
void setDragIcon(Gtk::Widget& row, const Glib::RefPtr<Gdk::DragContext>& context) {
  const int w = row.get_allocated_width(), h = row.get_allocated_height();
  // A widget that has not been laid out yet is 1 by 1 pixel, which gives no usable picture; the
  // drag then keeps the icon it already has.
  if (w <= 1 || h <= 1) return;
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w, h);
  auto cr = Cairo::Context::create(surface);
  gtk_widget_draw(row.gobj(), cr->cobj());
  int x = 0, y = 0;
  row.get_pointer(x, y);
  // GTK takes the surface's device offset as the hot spot: grabbed 30 px from the row's left edge,
  // the picture hangs 30 px to the left of the pointer.
  cairo_surface_set_device_offset(surface->cobj(), -x, -y);
  gtk_drag_set_icon_surface(context->gobj(), surface->cobj());
}

double fastOutSlowIn(double t) { return ulo::transform(ulo::Curve::fastOutSlowIn, t); }

}  // namespace

FadingSlot::FadingSlot(const ulo::ThemeData& theme, Gtk::Widget& child)
    : duration_(std::chrono::duration_cast<std::chrono::milliseconds>(
          ulo::UloAnimationThemeExtension::animation(theme).short_)) {
  // A window of its own cuts the child to the slot.
  set_visible_window(true);
  animation_.setWidget(this);
  add(child);
  // The child is shown by hand because set_no_show_all() below also stops an outer show_all() from
  // reaching it. Without that flag, a show_all() on the parent would bring a folded slot back.
  child.show_all();
  // Folded away it is hidden, taking no room at all; it shows itself again.
  set_no_show_all(true);
  show();
}

void FadingSlot::setShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  // Space where the child was takes no click and no keyboard focus.
  if (Gtk::Widget* child = get_child()) child->set_sensitive(shown);
  // This comes before the mapped test: a hidden slot is never mapped, so testing first would make
  // every opening jump instead of fade.
  if (shown) set_visible(true);
  // Nobody sees an unmapped slot, so it takes its end state at once, after stopping a run that
  // could still overwrite it.
  if (!get_mapped()) {
    animation_.stop();
    showOpenness(shown ? 1 : 0);
    set_visible(shown);
    return;
  }
  // The run starts from the openness drawn now, so a change of mind halfway, say at 0.4, turns
  // back from there without a jump. The end handler reads shown_ rather than a captured value, so
  // it follows the latest wish and hides the slot only after folding.
  animation_.run(
      openness_, shown ? 1 : 0, duration_, [this](double openness) { showOpenness(openness); },
      [this] { set_visible(shown_); }, &fastOutSlowIn);
}

void FadingSlot::showOpenness(double openness) {
  openness_ = openness;
  if (Gtk::Widget* child = get_child()) child->set_opacity(openness);
  // The height depends on openness_, so each step needs a new layout, not just a redraw.
  queue_resize();
}

void FadingSlot::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  const Gtk::Widget* child = get_child();
  if (child == nullptr || !child->get_visible()) {
    minimum = natural = 0;
    return;
  }
  child->get_preferred_height_for_width(width, minimum, natural);
  natural = static_cast<int>(std::lround(natural * openness_));
  // The minimum has to shrink too, or the parent would have to keep room for the child's full
  // minimum. A child of 48 px at openness 0.25 gives a natural height of 12 and a minimum of at
  // most 12.
  minimum = std::min(minimum, natural);
}

void FadingSlot::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int ignored = 0, width = 0;
  get_preferred_width(ignored, width);
  get_preferred_height_for_width_vfunc(width, minimum, natural);
}

void FadingSlot::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  if (get_realized() && get_window()) {
    // The slot's own window is what cuts the child off; GDK windows cannot be smaller than 1 by 1,
    // hence the lower bound.
    get_window()->move_resize(allocation.get_x(), allocation.get_y(), std::max(1, allocation.get_width()),
                              std::max(1, allocation.get_height()));
  }
  Gtk::Widget* child = get_child();
  if (child == nullptr || !child->get_visible()) return;
  int minimum = 0, natural = 0;
  child->get_preferred_height_for_width(allocation.get_width(), minimum, natural);
  // The child gets its full height whatever the slot was given, so its content is not squeezed or
  // laid out differently while the slot moves. Its position is relative to the slot's window, so
  // it starts at 0, 0.
  Gtk::Allocation whole(0, 0, allocation.get_width(), std::max(minimum, natural));
  child->size_allocate(whole);
}

CustomThemeBackgroundColors::CustomThemeBackgroundColors(const ulo::ThemeData& theme, Actions actions)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), theme_(theme), actions_(std::move(actions)) {
  set_name("background-colors");
  const auto spacing = ulo::UloSpacingThemeExtension::spacing(theme);
  Gtk::Label* heading = ulo::styledLabel("background colors", "headline-medium", false);
  heading->set_xalign(0);
  pack_start(*heading, Gtk::PACK_SHRINK);
  list_.set_spacing(static_cast<int>(spacing.small));
  list_.set_margin_top(static_cast<int>(spacing.base));
  pack_start(list_, Gtk::PACK_SHRINK);

  ulo::UloListTileOptions add;
  add.leading = ulo::makeIcon(ulo::UloIcon::add, kIconSize);
  add.titleText = "add background color";
  add.rounded = true;
  add.onTap = [this] {
    if (actions_.add) actions_.add();
  };
  addTile_ = Gtk::make_managed<ulo::UloListTile>(theme, std::move(add));
  addTile_->set_name("add-background-color");
  addTile_->get_style_context()->add_class("custom-theme-outlined");
  // The gap above the tile is the tile's margin, not the slot's, so it counts as part of the
  // child's height and folds away with it.
  addTile_->set_margin_top(static_cast<int>(spacing.small));
  addSlot_ = Gtk::make_managed<FadingSlot>(theme, *addTile_);
  addSlot_->set_name("add-background-color-slot");
  pack_start(*addSlot_, Gtk::PACK_SHRINK);
  show_all();
}

Gtk::Widget* CustomThemeBackgroundColors::handleFor(std::size_t index, bool canDrag) {
  auto* handle = Gtk::make_managed<Gtk::EventBox>();
  handle->set_visible_window(false);
  handle->add(*ulo::makeIcon(ulo::UloIcon::dragHandle, kIconSize));
  handle->set_size_request(44, -1);
  handle->set_name("background-color-handle");
  // A still handle gets no drag source and no handlers; a click on it is held back by the row's
  // own check of its trailing widget.
  if (!canDrag) {
    handle->set_opacity(0.5);
    return handle;
  }
  handle->drag_source_set(rowTargets(), Gdk::BUTTON1_MASK, Gdk::ACTION_MOVE);
  handle->signal_drag_begin().connect([this, index](const Glib::RefPtr<Gdk::DragContext>& context) {
    // The row is looked up when the drag begins, since the handle is made before the row it
    // belongs to.
    if (index < rows_.size()) setDragIcon(*rows_[index], context);
  });
  handle->signal_drag_data_get().connect(
      [index](const Glib::RefPtr<Gdk::DragContext>&, Gtk::SelectionData& data, guint, guint) {
        data.set(kRowTarget, std::to_string(index));
      });
  // A press on the handle starts a drag, never a click on the row.
  handle->signal_button_release_event().connect([](GdkEventButton*) { return true; });
  return handle;
}

void CustomThemeBackgroundColors::rebuildRows(std::size_t count, bool canRemove) {
  // get_children() returns a list of its own, so deleting while walking it is fine. The three
  // vectors hold plain pointers into these rows and must be emptied with them.
  for (Gtk::Widget* child : list_.get_children()) delete child;
  rows_.clear();
  removeButtons_.clear();
  handles_.clear();
  for (std::size_t i = 0; i < count; ++i) {
    // Removing destroys this very button: the list changes after its click has run.
    auto* remove = ulo::UloButton::transparent(
        theme_, ulo::makeIcon(ulo::UloIcon::close, kIconSize), "",
        [this, i, weak = std::weak_ptr<int>(alive_)] {
          Glib::signal_idle().connect_once([this, i, weak] {
            // The weak pointer expires with this object, so it is tested before actions_ is
            // touched.
            if (!weak.expired() && actions_.remove) actions_.remove(i);
          });
        },
        4);
    ulo::nameControl(*remove, S::current().remove());
    remove->set_sensitive(canRemove);
    Gtk::Widget* handle = handleFor(i, canRemove);

    CustomThemeColorRow::Options options;
    options.leading = remove;
    options.trailing = handle;
    options.onChanged = [this, i](ulo::Color color) {
      if (actions_.change) actions_.change(i, color);
    };
    auto* row = Gtk::make_managed<CustomThemeColorRow>(theme_, std::move(options));
    row->set_name("background-color-" + std::to_string(i));
    row->drag_dest_set(rowTargets(), Gtk::DEST_DEFAULT_ALL, Gdk::ACTION_MOVE);
    row->signal_drag_data_received().connect([this, i, row](const Glib::RefPtr<Gdk::DragContext>& context, int, int y,
                                                           const Gtk::SelectionData& data, guint, guint time) {
      const std::string text = data.get_data_as_string();
      std::size_t from = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), from);
      // The index travels as text. Empty text, trailing characters, a number too large for the
      // type and an index beyond the present rows are all refused, and no move follows.
      const bool ok = error == std::errc() && end == text.data() + text.size() && from < rows_.size();
      context->drag_finish(ok, false, time);
      if (!ok || !actions_.move) return;
      // The drop place is a gap between rows: on row 2 with a height of 40, y = 30 gives gap 3
      // (after it) and y = 10 gives gap 2 (before it). The exact middle counts as before.
      const std::size_t drop = y * 2 > row->get_allocated_height() ? i + 1 : i;
      actions_.move(from, drop);
    });
    if (canRemove) {
      // Connected ahead of the default handler (the last argument is false), so Alt with an arrow
      // is taken here first; other keys return false and go on to the row's own key handling.
      row->signal_key_press_event().connect(
          [this, i](GdkEventKey* event) {
            if ((event->state & GDK_MOD1_MASK) == 0 || !actions_.move) return false;
            if (event->keyval == GDK_KEY_Up && i > 0) {
              actions_.move(i, i - 1);
            } else if (event->keyval == GDK_KEY_Down && i + 1 < rows_.size()) {
              // Gap i + 1 is the row's own lower edge and would move nothing, so one step down is
              // gap i + 2: row 1 dropped at gap 3 ends at index 2 once it has left its old place.
              actions_.move(i, i + 2);
            } else {
              return false;
            }
            // The moved colour keeps the keyboard focus in its new place.
            const std::size_t to = event->keyval == GDK_KEY_Up ? i - 1 : i + 1;
            if (to < rows_.size()) rows_[to]->grab_focus();
            return true;
          },
          false);
    }
    list_.pack_start(*row, Gtk::PACK_SHRINK);
    rows_.push_back(row);
    removeButtons_.push_back(remove);
    handles_.push_back(handle);
  }
  list_.show_all();
}

void CustomThemeBackgroundColors::update(const std::vector<ulo::Color>& colors, bool canAdd, bool canRemove,
                                         ulo::Color averageBackground, ulo::Color divider) {
  // Rows are kept whenever possible, because a rebuild would destroy the row that has the focus,
  // an open picker or a drag under way. Picking a colour or moving a row leaves the count alone
  // and so only recolours. The rebuild must precede the loop below, which indexes rows_ by colour.
  if (colors.size() != rows_.size() || canRemove != canRemove_) rebuildRows(colors.size(), canRemove);
  canRemove_ = canRemove;
  for (std::size_t i = 0; i < colors.size(); ++i) rows_[i]->update(colors[i], averageBackground, divider);
  addSlot_->setShown(canAdd);
}

}  // namespace murmel
