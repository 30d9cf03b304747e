#pragma once
// Tabs: a controller that holds the selected tab and a continuous animation value (0 for the first tab,
// length − 1 for the last; in between while the tab view is swiped or animates to a tab), the tab bar
// that scrolls the selected tab to its middle, and the tab view whose pages follow the value.
//
//   ulo::TabController tabs(3);
//   auto* bar = Gtk::make_managed<ulo::BrindleTabBar>(theme, tabWidgets, tabs, small);
//   auto* view = Gtk::make_managed<ulo::BrindleTabView>(pages, tabs, screenWidth);
//   tabs.signalIndexChanged().connect([](int i) { ... });
//
// The bar's scroll delay runs on murmel::async::defaultClock(), so tests drive it with a fake clock; the
// glides step on the frame clock of the view or the bar. With the desktop's animations off every move
// lands at once.

#include <gtkmm/box.h>
#include <gtkmm/container.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/gestureswipe.h>
#include <gtkmm/scrolledwindow.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "murmel/async/clock.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/value_animation.h"

namespace ulo {

class TabController {
 public:
  static constexpr std::chrono::milliseconds kDuration{300};

  explicit TabController(int length, int initialIndex = 0);

  [[nodiscard]] int length() const { return length_; }
  [[nodiscard]] int index() const { return index_; }
  [[nodiscard]] double animationValue() const { return value_; }
  [[nodiscard]] bool animating() const { return animation_.running(); }

  // Moves to tab `index` (clamped), the value gliding there; at once with `animate` false.
  void animateTo(int index, bool animate = true);
  // While a swipe drags the view: the value follows the finger, `offset` pages from the index.
  void setOffset(double offset);
  // The widget whose frame clock steps the glides (the tab view, else the tab bar; the last asked
  // wins); without one a move lands at once.
  void animateOn(Gtk::Widget& widget) { animation_.setWidget(&widget); }
  [[nodiscard]] Gtk::Widget* animationWidget() const { return animation_.widget(); }

  // Every change of the animation value.
  sigc::signal<void()>& signalAnimation() { return animationChanged_; }
  // Every change of the selected index.
  sigc::signal<void(int)>& signalIndexChanged() { return indexChanged_; }

 private:
  void setValue(double value);
  int length_;
  int index_;
  double value_;
  ValueAnimation animation_;
  sigc::signal<void()> animationChanged_;
  sigc::signal<void(int)> indexChanged_;
};

// What a tab of the bar hears about its selection: 0 selected, 1 not, in between while switching.
class BrindleTabScope {
 public:
  virtual ~BrindleTabScope() = default;
  virtual void setSelectionValue(double value) = 0;
};

// Whether `tab`, a tab of a BrindleTabBar, is its chosen one. A tab that is a control of its own (a button)
// says so to a screen reader itself (ulo::readAsControl): the bar tells it when this changes.
[[nodiscard]] bool tabChosen(const Gtk::Widget& tab);

// A horizontally scrolling row of tabs bound to a controller. Each tab (any view; one that is a
// BrindleTabScope follows the selection value) is tappable when the bar is enabled. When the controller's
// value rests on another tab for 100 ms the bar scrolls that tab to its middle over the long duration.
// The row sits in a scrolled window only from the first time it is given less than its width: a scrolled
// window makes two scroll bars and a viewport, a good part of the cost of a page with a bar whose tabs fit.
class BrindleTabBar : public Gtk::Container {
 public:
  static constexpr std::chrono::milliseconds kScrollDelay{100};

  BrindleTabBar(const ThemeData& theme, std::vector<Gtk::Widget*> tabs, TabController& controller, double padding,
                bool enabled = true);
  ~BrindleTabBar() override;

  // Binds the bar to another controller (the home page makes a new one when its tabs change); until that
  // controller moves, the last tab counts as selected.
  void setController(TabController& controller);
  [[nodiscard]] TabController& controller() { return *controller_; }
  [[nodiscard]] double animationValue() const { return value_; }
  // The horizontal offset the bar is scrolled to, the one it is heading for, and the largest it can take.
  [[nodiscard]] double scrollOffset() const;
  [[nodiscard]] double scrollTarget() const { return scrollTarget_; }
  [[nodiscard]] double maxScrollOffset() const;
  [[nodiscard]] const std::vector<Gtk::Widget*>& tabs() const { return tabs_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  // With `false` the bar asks for the whole width of its tabs and never scrolls (by default a row wider than
  // the bar scrolls). Set it before the bar is first laid out.
  void setScrollable(bool scrollable);

  // Scrolls tab `index` to the middle of the bar (animated over the long duration).
  void scrollToIndex(int index);

 protected:
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* widget) override;
  void on_remove(Gtk::Widget* widget) override;
  GType child_type_vfunc() const override { return G_TYPE_NONE; }
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void makeKeyboardTab(Gtk::EventBox& tap, std::size_t index);
  void listen();
  void onAnimation();
  void applyValue();
  // The row, or the scrolled window it moved into.
  [[nodiscard]] Gtk::Widget* child() const;
  void scrollRow();

  const ThemeData theme_;  // a copy: the theme it was given may be replaced while it lives
  std::vector<Gtk::Widget*> tabs_;
  TabController* controller_;
  sigc::connection connection_;
  bool enabled_;
  bool scrollable_ = true;
  double value_ = 0;
  int currentIndex_ = 0;
  double scrollTarget_ = 0;
  murmel::async::Timer scrollDelay_;
  ValueAnimation scroll_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::ScrolledWindow* scroller_ = nullptr;  // managed; made the first time the row does not fit
};

// The pages of a tab bar, side by side: the controller's value decides which show and where, so a
// swipe shows the neighbour sliding in. A horizontal drag starts a swipe only after a tenth of
// `viewportWidth` (the screen's width); released, the view settles on the nearest page, or on the next
// one in the direction of a fling.
class BrindleTabView : public Gtk::EventBox {
 public:
  BrindleTabView(std::vector<Gtk::Widget*> pages, TabController& controller, double viewportWidth);
  ~BrindleTabView() override;

  void setController(TabController& controller);
  void setViewportWidth(double width) { viewportWidth_ = width; }
  // Only touch drags swipe (a pointer drag over the pages then selects their text, as on the desktop).
  void setTouchOnly(bool touchOnly);
  [[nodiscard]] double dragStartThreshold() const { return viewportWidth_ * 0.1; }
  [[nodiscard]] bool swiping() const { return swiping_; }

  // The drag as the gesture reports it (tests feed it directly): offsets from the press point.
  void dragBegin();
  void dragUpdate(double dx, double dy);
  void dragEnd(double velocityX = 0);

 private:
  class Strip;
  Strip* strip_;
  TabController* controller_;
  sigc::connection connection_;
  double viewportWidth_;
  bool swiping_ = false;
  bool decided_ = false;  // the drag was recognised as horizontal or vertical
  double startValue_ = 0;
  double lastDx_ = 0;
  double flingVelocity_ = 0;
  Glib::RefPtr<Gtk::GestureDrag> drag_;
  Glib::RefPtr<Gtk::GestureSwipe> swipe_;
};

}  // namespace ulo
