#pragma once
// An event box whose content sits out a change of the window's style sheet while it is out of view.
//
// GTK 3 restyles every widget of the window when a sheet of the screen changes, but leaves a hidden
// widget's style until it is shown again. Told of a change before it comes (sheetChanging(), which
// whoever replaces a sheet of the screen calls first), a box lying outside its scrolled window's visible
// area hides its content and keeps reporting the size it had, so nothing in the list moves. The content
// comes back, styled and measured in the new sheet, as soon as any of the box comes into view (its
// scrolled window scrolls or changes size, the box is given another size or
// place), when the keyboard focus moves into it, or when showContent() asks. A box holding the keyboard
// focus, or outside any scrolled window, keeps its content.
//
//   class Card : public ulo::DeferredStyleBox { ... add(*content); ... };
//
//   ulo::DeferredStyleBox::sheetChanging();
//   provider->load_from_data(sheet);

#include <gtkmm/eventbox.h>

#include <optional>
#include <vector>

namespace Gtk {
class ScrolledWindow;
}

namespace ulo {

class DeferredStyleBox : public Gtk::EventBox {
 public:
  DeferredStyleBox();
  ~DeferredStyleBox() override;

  // A sheet of the screen is about to change: every box out of view hides its content.
  static void sheetChanging();

  // Shows the content now (something reads or draws it whole); nothing when it is shown already.
  void showContent();
  [[nodiscard]] bool contentDeferred() const { return held_.has_value(); }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_focus(Gtk::DirectionType direction) override;
  void on_remove(Gtk::Widget* widget) override;

 private:
  // The size the box reported when its content was hidden, as its size functions return it.
  struct Held {
    Gtk::SizeRequestMode mode;
    int minWidth, naturalWidth, minHeight, naturalHeight;
    int width;  // the allocated width the heights are for
  };

  void deferIfOutOfView();
  [[nodiscard]] bool withinView(Gtk::ScrolledWindow& scroller);
  void checkView();
  void forget();  // the held size and the watches

  std::optional<Held> held_;
  std::vector<sigc::connection> watches_;  // the scrolled window's adjustments, while deferred
};

}  // namespace ulo
