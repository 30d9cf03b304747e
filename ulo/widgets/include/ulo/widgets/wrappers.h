#pragma once
// Two thin wrappers of the toolkit.
//
// Unfocus: a click on its child that no control inside takes (an empty part of a page or a dialog, a plain
// text) takes the keyboard focus away from the window's focused control, a field's typing cursor with it.
//
// UloAnimatedSwitcher: shows one child at a time (or none) and cross-fades between them over the theme's
// `short` duration: the new child fades in along ease-in, the old one out along ease-out (played back).
// While both show they stand centred on each other and the switcher is as large as the larger; once the old
// one has left it takes only the new one's room (none without a child).
//
//   auto* frame = Gtk::make_managed<ulo::Unfocus>(*body);
//   switcher->setChild(text.empty() ? nullptr : addButton);

#include <gtkmm/eventbox.h>
#include <gtkmm/grid.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "ulo/theme/theme_data.h"
#include "ulo/widgets/value_animation.h"

namespace ulo {

class Unfocus : public Gtk::EventBox {
 public:
  // `child` may be managed: the wrapper owns it then.
  explicit Unfocus(Gtk::Widget& child);

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
};

class UloAnimatedSwitcher : public Gtk::Grid {
 public:
  explicit UloAnimatedSwitcher(const ThemeData& theme, std::optional<std::chrono::milliseconds> duration = {});
  ~UloAnimatedSwitcher() override;

  // Shows `child` (null: nothing). A child it was given before is kept, hidden, while it is not shown, so the
  // caller may give it again; the switcher owns a managed child. The child shown now again changes nothing.
  void setChild(Gtk::Widget* child);
  // Takes `child` in hidden, to be shown by setChild later (the switcher owns it from now on when managed).
  void keep(Gtk::Widget& child);
  [[nodiscard]] Gtk::Widget* child() const { return current_; }
  [[nodiscard]] bool switching() const;

 private:
  struct Face {
    Gtk::Widget* widget;
    std::unique_ptr<ValueAnimation> fade;
  };
  Face* face(Gtk::Widget* widget);
  Face& take(Gtk::Widget& widget);

  std::chrono::milliseconds duration_;
  std::vector<Face> faces_;  // every child given so far
  Gtk::Widget* current_ = nullptr;
};

}  // namespace ulo
