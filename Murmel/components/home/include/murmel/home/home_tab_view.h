#pragma once
// The body of both editions' home pages: the pages side by side, paged horizontally (the drawer first,
// then one page per visible tab, the first tab selected), and the tab bar floating over them, which shows
// one tab per page. A drag or a touchpad swipe pages once it has moved 10 % of the width; the tab bar,
// its keyboard focus (Tab) and Ctrl+Page Up/Down page too. Pages are built when first shown; a page whose
// tab goes away is destroyed with what it listens to.
//
// A change of the number of visible tabs selects the last page; renaming, reordering, a new icon or the
// media flag keep the selection.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/overlay.h>
#include <gtkmm/stack.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "murmel/home/home_layout.h"
#include "murmel/state/container.h"
#include "ulo/theme/theme_data.h"

namespace murmel::home {

// The icon of a home tab: a one-character icon as that letter, a key of the icon table as its glyph,
// anything else (or none) as the circle.
[[nodiscard]] Gtk::Widget* homeTabEntryIcon(const std::optional<std::string>& icon, int size);

// One page of the view and its tab.
struct HomeTabPage {
  std::string key;  // identifies the page across rebuilds (entry type and id)
  std::optional<std::string> icon;
  std::string name;
  bool drawer = false;
  std::function<Gtk::Widget*()> build;  // a new managed widget
};

class HomeTabView : public Gtk::Overlay {
 public:
  HomeTabView(const ulo::ThemeData& theme, HomeSettings settings);
  ~HomeTabView() override;

  // Shows `pages` (the drawer first). The selection follows the rules above.
  void setPages(std::vector<HomeTabPage> pages);
  void select(std::size_t index);
  [[nodiscard]] std::size_t selected() const { return selected_; }
  [[nodiscard]] std::size_t pageCount() const { return pages_.size(); }
  // The page's widget once built; null before.
  [[nodiscard]] Gtk::Widget* pageWidget(std::size_t index) const;
  [[nodiscard]] Gtk::Button* tabButton(std::size_t index) const;
  [[nodiscard]] Gtk::Box& tabBar() { return bar_; }

  // The page index on every change.
  sigc::signal<void(std::size_t)>& signalSelected() { return selectedSignal_; }

 protected:
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  void rebuildTabs();
  void markSelected();
  void ensureBuilt(std::size_t index);
  void onDragEnd(double dx);
  void onSwipe(double dx, double dy);

  const ulo::ThemeData& theme_;
  HomeSettings settings_;
  Gtk::Stack stack_;
  Gtk::Box bar_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box barFrame_{Gtk::ORIENTATION_HORIZONTAL};
  std::vector<HomeTabPage> pages_;
  std::vector<Gtk::Widget*> built_;
  std::vector<Gtk::Button*> tabs_;
  std::size_t selected_ = 0;
  GtkGesture* drag_ = nullptr;
  GtkEventController* scroll_ = nullptr;
  double swipe_ = 0;
  bool swiped_ = false;
  sigc::signal<void(std::size_t)> selectedSignal_;
};

}  // namespace murmel::home
