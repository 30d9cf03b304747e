#pragma once
// An event box whose content sits out changes of style while it is out of view.
//
// GTK 3 restyles every shown widget of the window when a sheet of the screen changes (and when the
// window gains or loses the focus), but leaves a hidden widget's style until it is shown again. A box
// lying outside its scrolled window's visible area hides its content and keeps reporting the size it
// had, so nothing in the list moves. It does so right after the frame that first shows it on screen is
// painted (or, when it comes on screen while its view moves, once the view has been still for a moment),
// once a scroll of its list has settled, and when told of a change of sheet before it comes
// (sheetChanging(), which whoever replaces a sheet of the screen calls first). In a list that builds
// only what is near its view (buildsOnlyNearView()) only the change of sheet puts boxes away: hiding and
// showing content queues a layout of the whole list, which a scroll would then pay for in frames where
// no row comes or goes. The content comes back, styled and measured in the sheet in place, as soon as
// any of the box comes into view (its scrolled window scrolls or changes size, the box is given another
// size or place), when the keyboard focus moves or is put into it, or when showContent() asks; a new style
// of the box itself is taken in then too. A box holding the keyboard focus, or outside any scrolled
// window, keeps its content.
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

  // `scroller` builds only what is near its view and frees the rest (a lazy list): its boxes hide their
  // content only when the sheet changes, never in the passes that follow a frame or a settled scroll.
  static void buildsOnlyNearView(Gtk::ScrolledWindow& scroller);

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
  void on_style_updated() override;
  void on_map() override;
  void on_unmap() override;
  bool on_focus(Gtk::DirectionType direction) override;
  void on_set_focus_child(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* widget) override;

 private:
  // The size the box reported when its content was hidden, as its size functions return it.
  struct Held {
    Gtk::SizeRequestMode mode;
    int minWidth, naturalWidth, minHeight, naturalHeight;
    int width;  // the allocated width the heights are for
  };

  // Every box out of view hides its content (a pass): after the next frame of this box's window is
  // painted, or once a scroll has settled.
  static void runPass();
  void passAfterFrame();
  static void viewMoved(Gtk::ScrolledWindow& scroller);
  static void passWhenSettled(gint64 afterUs);
  [[nodiscard]] Gtk::ScrolledWindow* scroller();
  [[nodiscard]] bool inNearOnlyView();
  void deferIfOutOfView();
  [[nodiscard]] bool withinView(Gtk::ScrolledWindow& scroller);
  void checkView();
  void forget();  // the held size and the watches; takes in a style that came meanwhile

  std::optional<Held> held_;
  bool styleOwed_ = false;  // a new style came while held; the toolkit's handling of it waits
  std::vector<sigc::connection> watches_;  // the scrolled window's adjustments, while deferred
  std::vector<sigc::connection> scrollWatches_;  // the same, while mapped: a settled scroll starts a pass
};

}  // namespace ulo
