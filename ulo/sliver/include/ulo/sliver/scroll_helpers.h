#pragma once
// Scroll helpers bound to a LazySliverView: the published scroll direction (bars hide and show by it),
// the scroll-to-top button, shown when the reader, more than one window height down, scrolls back up,
// and the page's app bar floating over its scroll view.

#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/overlay.h>

#include <chrono>
#include <functional>
#include <limits>
#include <memory>

#include "murmel/state/subscription.h"
#include "ulo/sliver/lazy_sliver_view.h"
#include "ulo/sliver/scroll_state.h"

namespace ulo {

class ValueAnimation;

// The direction the reader scrolls `view`. Once the view shows in a navigator's page, a route pushed over
// that page sets forward: coming back, the reader finds the way to the top offered.
class ScrollDirectionListener {
 public:
  explicit ScrollDirectionListener(LazySliverView& view);
  ~ScrollDirectionListener();
  ScrollDirectionListener(const ScrollDirectionListener&) = delete;
  ScrollDirectionListener& operator=(const ScrollDirectionListener&) = delete;

  [[nodiscard]] ScrollDirection direction() const { return tracker_.published(); }
  // A refresh or retry sets idle; a page pushed on top or a tab change sets forward.
  void set(ScrollDirection direction);
  sigc::signal<void(ScrollDirection)>& signalChanged() { return changed_; }

 private:
  void watchRoute(Gtk::Widget& view);

  ScrollDirectionTracker tracker_;
  double seenPixels_ = std::numeric_limits<double>::quiet_NaN();
  sigc::connection scrolled_;
  sigc::connection mapped_;
  murmel::state::Subscription pushedOver_;  // the navigator's changes, once the view's page is known
  sigc::signal<void(ScrollDirection)> changed_;
};

class ScrollToTop : public Gtk::Overlay {
 public:
  static constexpr int kAnimationMs = 600;

  // `direction` may be null: without a published direction the button never shows. `number` (optional,
  // managed) stands beside the arrow, e.g. the count of newer items. Sizes come from the caller's theme:
  // `margin` around the button, `iconSize` of the arrow; `shortDuration` is the theme's short one, over
  // which the button fades and slides in and out and its row follows the number's width.
  ScrollToTop(LazySliverView& view, ScrollDirectionListener* direction, int margin, int iconSize,
              Gtk::Widget* number = nullptr, std::chrono::milliseconds shortDuration = std::chrono::milliseconds(250));
  ~ScrollToTop() override;

  [[nodiscard]] bool shown() const { return show_; }
  // How far the button has come in: 0 hidden (faded out, one button height down), 1 in place.
  [[nodiscard]] double presence() const { return presence_; }
  [[nodiscard]] Gtk::Widget& button() { return button_; }
  // Jumps when more than five window heights down, else glides over 600 ms (ease-out).
  void scrollToTop();
  [[nodiscard]] bool animating() const { return tick_ != 0; }

 private:
  void update();
  void setPresence(double presence);
  [[nodiscard]] double screenHeight() const;

  LazySliverView& view_;
  ScrollDirectionListener* direction_;
  Gtk::EventBox holder_;  // the button with its margin, placed by the overlay at its offset
  Gtk::Button button_;
  std::unique_ptr<ValueAnimation> fade_;
  std::chrono::milliseconds short_;
  bool show_ = false;
  double presence_ = 0;
  sigc::connection scrolled_;
  sigc::connection directionChanged_;
  guint tick_ = 0;
};

// The overlay slot of a header that scrolls away over a scroll view (style class "floating-header"): its child keeps its natural height
// and is pushed up by `hidden()` pixels, the slot (as high as the part that shows) cutting it off. Only
// the header moves while the content scrolls; the scroll view's own allocation stays as it is.
class SlidingSlot : public Gtk::Bin {
 public:
  explicit SlidingSlot(std::function<double()> hidden);

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  std::function<double()> hidden_;
};

// A page's app bar over its scroll view: the content starts below the bar; the bar scrolls away with the
// content and comes back as soon as the reader scrolls back (FloatingHeader).
//
//   auto* list = Gtk::make_managed<ulo::LazySliverView>(...);
//   auto* page = Gtk::make_managed<ulo::BrindleScaffold>(*Gtk::make_managed<ulo::FloatingAppBar>(*list, *appBar));
class FloatingAppBar : public Gtk::Overlay {
 public:
  // `scroller`: the page's scroll view (a LazySliverView gets the bar's room as its first leading sliver,
  // another scrolled window above its content, on top of the content's own top margin); `content`: what holds the scroller (e.g. its ScrollToTop),
  // the scroller itself when null. `bar` and `content` may be managed: the overlay owns them then.
  FloatingAppBar(Gtk::ScrolledWindow& scroller, Gtk::Widget& bar, Gtk::Widget* content = nullptr);
  ~FloatingAppBar() override;

  [[nodiscard]] const FloatingHeader& header() const { return header_; }
  [[nodiscard]] Gtk::Widget& bar() { return bar_; }

 private:
  void onValueChanged();
  void setExtent(int extent);

  Gtk::ScrolledWindow& scroller_;
  Gtk::Widget& bar_;
  std::unique_ptr<SlidingSlot> slot_;
  Gtk::Box room_;  // the bar's height at the top of a lazy list
  FloatingHeader header_;
  int extent_ = -1;
  int ownMargin_ = -1;  // the plain scroller's content's own top margin
  sigc::connection valueChanged_;
  sigc::connection extentIdle_;
};

// A page whose content is one column rather than a list of items: the column scrolls (filling at least the
// view) under the page's floating app bar, with the scroll-to-top button bound to the page's scroll
// direction. `column` and `bar` may be managed: the page owns them then.
//
//   auto* frame = Gtk::make_managed<ulo::ScrollingColumn>(*column, *appBar, margin, 16);
//   pack_start(*Gtk::make_managed<ulo::BrindleScaffold>(*frame));
class ScrollingColumn : public Gtk::Box {
 public:
  ScrollingColumn(Gtk::Widget& column, Gtk::Widget& bar, int margin, int iconSize);

  [[nodiscard]] LazySliverView& view() { return *view_; }
  [[nodiscard]] ScrollToTop& scrollToTop() { return *scrollToTop_; }
  [[nodiscard]] FloatingAppBar& floating() { return *floating_; }

 private:
  LazySliverView* view_ = nullptr;
  // Destroyed in reverse: the bar's overlay first, which holds the button's, which holds the view.
  std::unique_ptr<ScrollDirectionListener> direction_;
  std::unique_ptr<ScrollToTop> scrollToTop_;
  std::unique_ptr<FloatingAppBar> floating_;
};

// A whole page of one short column without a scroll-to-top button: the column scrolls vertically on the
// scaffold's background under the page's floating app bar. `content` and `appBar`: new managed widgets; the
// result is one too.
[[nodiscard]] Gtk::Widget* scrollingPage(Gtk::Widget& content, Gtk::Widget& appBar);

}  // namespace ulo
