#pragma once
// The background colours of the theme being edited: a heading, one colour card per colour (a remove
// button before it, a drag handle after it) and the tile that adds a colour. A row is moved by dragging
// its handle onto another row (above its middle: before it; below: after it) or with Alt+Up and
// Alt+Down while it has the keyboard focus. With one colour left its remove button is off and its handle
// faded and still; with five the add tile folds away.

#include <gtkmm/box.h>
#include <gtkmm/revealer.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "murmel/settings/custom_theme_color_row.h"
#include "ulo/color/color.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/controls.h"

namespace murmel {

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
  [[nodiscard]] bool addShown() const { return addRevealer_.get_reveal_child(); }
  [[nodiscard]] ulo::UloListTile& addTile() { return *addTile_; }

 private:
  void rebuildRows(std::size_t count, bool canRemove);
  Gtk::Widget* handleFor(std::size_t index, bool canDrag);

  const ulo::ThemeData theme_;  // a copy: the theme it was given may be replaced while it lives
  Actions actions_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Revealer addRevealer_;
  ulo::UloListTile* addTile_ = nullptr;
  std::vector<CustomThemeColorRow*> rows_;
  std::vector<Gtk::Button*> removeButtons_;
  std::vector<Gtk::Widget*> handles_;
  bool canRemove_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // for work that runs on a later turn
};

}  // namespace murmel
