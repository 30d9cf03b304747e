#pragma once
// The background colours of the theme being edited: a heading, one colour card per colour (a remove
// button before it, a drag handle after it) and the tile that adds a colour. A row is moved by dragging
// its handle onto another row (above its middle: before it; below: after it) or with Alt+Up and
// Alt+Down while it has the keyboard focus. With one colour left its remove button is off and its handle
// faded and still; with five the add tile folds away.

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "murmel/settings/custom_theme_color_row.h"
#include "ulo/color/color.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/value_animation.h"

namespace murmel {

// Its child, or empty space in its place: a change fades the child and grows or shrinks the slot to the
// child's height or to nothing, together, over the theme's short duration along the fast-out, slow-in
// curve. While it shrinks the child stands whole at the top, cut to the slot.
class FadingSlot : public Gtk::EventBox {
 public:
  FadingSlot(const ulo::ThemeData& theme, Gtk::Widget& child);
  void setShown(bool shown);
  [[nodiscard]] bool shown() const { return shown_; }
  // 0 empty … 1 the whole child, as drawn now.
  [[nodiscard]] double openness() const { return openness_; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void showOpenness(double openness);
  std::chrono::milliseconds duration_;
  bool shown_ = true;
  double openness_ = 1;
  ulo::ValueAnimation animation_;
};

class CustomThemeBackgroundColors : public Gtk::Box {
 public:
  struct Actions {
    std::function<void(std::size_t index, ulo::Color color)> change;
    std::function<void(std::size_t index)> remove;
    // `drop`: the place the row was dropped at, counted in the list before the row left it.
    std::function<void(std::size_t index, std::size_t drop)> move;
    std::function<void()> add;
  };
  CustomThemeBackgroundColors(const ulo::ThemeData& theme, Actions actions);

  void update(const std::vector<ulo::Color>& colors, bool canAdd, bool canRemove, ulo::Color averageBackground,
              ulo::Color divider);

  [[nodiscard]] const std::vector<CustomThemeColorRow*>& rows() const { return rows_; }
  [[nodiscard]] const std::vector<Gtk::Button*>& removeButtons() const { return removeButtons_; }
  [[nodiscard]] const std::vector<Gtk::Widget*>& handles() const { return handles_; }
  [[nodiscard]] bool addShown() const { return addSlot_->shown(); }
  [[nodiscard]] FadingSlot& addSlot() { return *addSlot_; }
  [[nodiscard]] ulo::UloListTile& addTile() { return *addTile_; }

 private:
  void rebuildRows(std::size_t count, bool canRemove);
  Gtk::Widget* handleFor(std::size_t index, bool canDrag);

  const ulo::ThemeData theme_;  // a copy: the theme it was given may be replaced while it lives
  Actions actions_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL};
  FadingSlot* addSlot_ = nullptr;
  ulo::UloListTile* addTile_ = nullptr;
  std::vector<CustomThemeColorRow*> rows_;
  std::vector<Gtk::Button*> removeButtons_;
  std::vector<Gtk::Widget*> handles_;
  bool canRemove_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // for work that runs on a later turn
};

}  // namespace murmel
