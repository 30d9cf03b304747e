#pragma once
// The body of both editions' home pages: the pages side by side, paged horizontally (the drawer first,
// then one page per visible tab, the first tab selected), and the tab bar floating over them, which shows
// one tab per page. The pages follow a touch drag or a touchpad's two-finger swipe once it has gone 10 %
// of the width, and settle on the nearest page (or the next one after a fling) when it ends; a tilt
// wheel's click, the tab bar, its keyboard focus (Tab) and Ctrl+Page Up/Down glide to a page. Pages are
// built when they first come into view; a page whose tab goes away is destroyed with what it listens to.
//
// A change of the number of visible tabs selects the last page; renaming, reordering, a new icon or the
// media flag keep the selection.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "murmel/home/home_layout.h"
#include "murmel/state/container.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/tabs.h"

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
  // Glides to page `index` (at once with `animate` false).
  void select(std::size_t index, bool animate = true);
  [[nodiscard]] std::size_t selected() const;
  [[nodiscard]] std::size_t pageCount() const { return pages_.size(); }
  // Where the pages stand: 0 the drawer, 1 the first tab, in between while they move.
  [[nodiscard]] double position() const;
  // The page's widget once built; null before.
  [[nodiscard]] Gtk::Widget* pageWidget(std::size_t index) const;
  [[nodiscard]] Gtk::Button* tabButton(std::size_t index) const;
  [[nodiscard]] Gtk::Box& tabBar() { return bar_; }
  // The tabs inside the bar; null before the first pages.
  [[nodiscard]] ulo::BrindleTabBar* tabRow() const { return tabBar_; }
  // The pages (tests drive its drag as the gesture would); null before the first pages.
  [[nodiscard]] ulo::BrindleTabView* pager() const { return pager_; }

  // The page index on every change of the selection.
  sigc::signal<void(std::size_t)>& signalSelected() { return selectedSignal_; }
  // Every move of the pages (the position).
  sigc::signal<void(double)>& signalPosition() { return positionSignal_; }

  // A horizontal scroll: a touchpad's smooth one (`smooth`, in its units) follows the fingers, a
  // wheel's click pages once. The scroll controller hands its events here; tests too.
  void scrollBy(double dx, double dy, bool smooth);
  // The smooth scroll ended (the fingers left the touchpad), with its speed in units per second.
  void scrollEnd(double velocityX = 0);

 protected:
  bool on_key_press_event(GdkEventKey* event) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void rebuildTabs();
  void markSelected();
  void ensureBuilt(std::size_t index);
  void onPosition();

  const ulo::ThemeData theme_;  // a copy: the theme it was given may be replaced while it lives
  HomeSettings settings_;
  std::unique_ptr<ulo::TabController> controller_;
  ulo::BrindleTabView* pager_ = nullptr;
  Gtk::Box bar_{Gtk::ORIENTATION_HORIZONTAL};
  ulo::BrindleTabBar* tabBar_ = nullptr;  // managed, in bar_
  Gtk::Box barFrame_{Gtk::ORIENTATION_HORIZONTAL};
  std::vector<HomeTabPage> pages_;
  std::vector<Gtk::Box*> holders_;  // one per page, in the pager; a built page sits in its holder
  std::vector<Gtk::Widget*> built_;
  std::vector<Gtk::Button*> tabs_;
  std::size_t marked_ = SIZE_MAX;
  GtkEventController* scroll_ = nullptr;
  bool scrolling_ = false;  // a smooth scroll is moving the pages
  double scrolled_ = 0;     // its travel so far, in pixels (positive: towards the page before)
  sigc::connection scrollQuiet_;
  sigc::connection positionConnection_;
  sigc::connection indexConnection_;
  sigc::signal<void(std::size_t)> selectedSignal_;
  sigc::signal<void(double)> positionSignal_;
};

}  // namespace murmel::home
