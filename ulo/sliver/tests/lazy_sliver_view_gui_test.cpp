// The lazy list on a real display: only the cache window is built, heights are reserved, the view stays
// anchored when items arrive above, scroll-to-index lands on the item, filling slivers take the rest of
// the viewport, keyed visibility and load-more follow the scrolling.

#include <gtest/gtest.h>
#include <atk/atk.h>
#include <gtkmm.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "murmel/async/promise.h"
#include "murmel/router/navigator.h"
#include "murmel/router/router_view.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "ulo/sliver/lazy_sliver_view.h"
#include "ulo/sliver/load_more.h"
#include "ulo/routes/curves.h"
#include "ulo/sliver/scroll_helpers.h"

namespace ulo {
namespace {

namespace gtk = murmel::testing::gtk;

// Row i is 30 + (i % 7) * 20 px high.
int rowHeight(std::size_t i) {
  return 30 + static_cast<int>(i % 7) * 20;
}

class LazySliverViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gtk::initToolkit(); }

  void SetUp() override {
    view_ = std::make_unique<LazySliverView>(
        [this](std::size_t i) -> std::unique_ptr<Gtk::Widget> {
          ++builds_;
          auto row = std::make_unique<Gtk::Label>(label(i));
          row->set_size_request(-1, rowHeight(i - shift_));
          return row;
        },
        50);
    window_.set_default_size(400, 600);
    window_.add(*view_);
    window_.show_all();
  }
  void TearDown() override { window_.remove(); }

  std::string label(std::size_t i) const { return "row " + std::to_string(i - shift_); }

  // Lays out and waits for the frame that allocates and paints it.
  void settle() {
    murmel::testing::runUntilIdle();
    view_->layoutNow();
    gtk::waitForPaint(window_);
  }

  // Where the widget of item i sits relative to the top of the viewport.
  double screenY(std::size_t i) const { return view_->geometry().offsetOf(i) - view_->offset(); }

  Gtk::Window window_;
  std::unique_ptr<LazySliverView> view_;
  int builds_ = 0;
  std::size_t shift_ = 0;  // items inserted at the top, so row labels stay those of the old items
};

TEST_F(LazySliverViewTest, BuildsOnlyTheCacheWindowAndReservesMeasuredHeights) {
  view_->setCount(10000);
  settle();
  ASSERT_TRUE(view_->firstLaidOutIndex());
  EXPECT_EQ(*view_->firstLaidOutIndex(), 0u);
  // 600 px viewport + 700 px below, rows 30..150 px: far fewer than 100 rows.
  EXPECT_LT(view_->builtCount(), 40u);
  EXPECT_EQ(view_->geometry().heightOf(3), rowHeight(3));
  EXPECT_TRUE(view_->geometry().measured(3));

  view_->jumpTo(20000);
  settle();
  const std::size_t first = *view_->firstLaidOutIndex();
  EXPECT_GT(first, 100u);
  EXPECT_FALSE(view_->itemWidget(3)) << "rows far above are freed";
  EXPECT_TRUE(view_->geometry().measured(3)) << "but their height is kept";
  EXPECT_LT(view_->builtCount(), 60u);
  const IndexRange visible = view_->visibleRange();
  EXPECT_TRUE(visible.first >= first && visible.last - 1 <= *view_->lastLaidOutIndex());
}

// The keyboard walks the rows one by one, past the rows built at first (each row given the focus is
// scrolled into view, which builds the next); a screen reader finds a list of list items; a row with the
// focus that scrolls far out of reach hands it to the first row that starts in view.
TEST(LazySliverViewKeyboard, TabWalksTheRowsIntoViewAndAFreedRowHandsOnTheFocus) {
  gtk::initToolkit();
  Gtk::Window window;
  LazySliverView view(
      [](std::size_t i) -> std::unique_ptr<Gtk::Widget> {
        auto row = std::make_unique<Gtk::Button>("row " + std::to_string(i));
        row->set_size_request(-1, rowHeight(i));
        return row;
      },
      50);
  window.set_default_size(400, 600);
  window.add(view);
  window.show_all();
  // Without a window manager no window is ever active, and GTK moves the focus only in an active one.
  GdkEvent* focusIn = gdk_event_new(GDK_FOCUS_CHANGE);
  focusIn->focus_change.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
  focusIn->focus_change.send_event = TRUE;
  focusIn->focus_change.in = TRUE;
  gdk_event_set_device(focusIn, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(focusIn);
  gdk_event_free(focusIn);
  view.setCount(300);
  murmel::testing::runUntilIdle();
  view.layoutNow();
  gtk::waitForPaint(window);
  ASSERT_NE(view.itemWidget(0), nullptr);
  EXPECT_EQ(atk_object_get_role(gtk_widget_get_accessible(view.get_child()->gobj())), ATK_ROLE_LIST);
  EXPECT_EQ(atk_object_get_role(gtk_widget_get_accessible(GTK_WIDGET(view.itemWidget(0)->get_parent()->gobj()))), ATK_ROLE_LIST_ITEM);

  const auto focusedRow = [&]() -> std::string {
    auto* button = dynamic_cast<Gtk::Button*>(window.get_focus());
    return button != nullptr ? button->get_label() : "";
  };
  const std::size_t firstBuilt = *view.lastLaidOutIndex();
  for (std::size_t i = 0; i < firstBuilt + 20; ++i) {
    ASSERT_TRUE(window.child_focus(Gtk::DIR_TAB_FORWARD));
    murmel::testing::runUntilIdle();
    view.layoutNow();
    gtk::waitForPaint(window);
    ASSERT_EQ(focusedRow(), "row " + std::to_string(i));
    const double top = view.geometry().offsetOf(i) - view.offset();
    EXPECT_GE(top, -0.5) << i;
    EXPECT_LE(top + rowHeight(i), view.metrics().viewport + 0.5) << i;
  }
  ASSERT_TRUE(window.child_focus(Gtk::DIR_TAB_BACKWARD));
  EXPECT_EQ(focusedRow(), "row " + std::to_string(firstBuilt + 18));

  view.jumpTo(view.geometry().offsetOf(200) + 3);
  murmel::testing::runUntilIdle();
  view.layoutNow();
  gtk::waitForPaint(window);
  ASSERT_EQ(focusedRow(), "row 201") << "the first row that starts in view";
  EXPECT_NEAR(view.offset(), view.geometry().offsetOf(200) + 3, 0.5) << "the view stays where it was put";
  window.remove();
}

TEST(LazySliverViewRecycling, RowsAreReusedAndReboundWhenScrolling) {
  Gtk::Window window;
  int created = 0;
  LazySliverView view(LazySliverView::Recycler{[&] {
                                                 ++created;
                                                 return std::make_unique<Gtk::Label>();
                                               },
                                               [](Gtk::Widget& row, std::size_t i) {
                                                 auto& label = static_cast<Gtk::Label&>(row);
                                                 label.set_text("row " + std::to_string(i));
                                                 label.set_size_request(-1, rowHeight(i));
                                               }},
                      50);
  window.set_default_size(400, 600);
  window.add(view);
  window.show_all();
  view.setCount(5000);
  for (double offset = 0; offset < 60000; offset += 3000) {
    view.jumpTo(offset);
    gtk::waitForPaint(window);
  }
  EXPECT_LT(created, 130) << "rows are made for about two cache windows, not for every item";
  const std::size_t first = *view.firstLaidOutIndex();
  ASSERT_TRUE(view.itemWidget(first + 5));
  EXPECT_EQ(static_cast<Gtk::Label*>(view.itemWidget(first + 5))->get_text(), "row " + std::to_string(first + 5));
  EXPECT_EQ(view.geometry().heightOf(first + 5), rowHeight(first + 5));
  window.remove();
}

TEST_F(LazySliverViewTest, ScrollToIndexAndAnchorOnPrepend) {
  view_->setCount(2000);
  settle();
  view_->scrollToIndex(500);
  settle();
  EXPECT_NEAR(screenY(500), 0, 1);
  ASSERT_TRUE(view_->itemWidget(500));
  EXPECT_EQ(static_cast<Gtk::Label*>(view_->itemWidget(500))->get_text(), "row 500");

  view_->jumpTo(view_->offset() + 25);  // read a little further: row 500 is 25 px above the top
  settle();
  shift_ = 40;  // forty newer rows arrive above
  view_->insertItems(0, 40);
  settle();
  EXPECT_NEAR(screenY(540), -25, 1) << "the row read stays where it was";
  EXPECT_EQ(static_cast<Gtk::Label*>(view_->itemWidget(540))->get_text(), "row 500");

  view_->scrollToIndex(1999, 1);  // the last row at the bottom of the viewport
  settle();
  EXPECT_NEAR(screenY(1999) + view_->geometry().heightOf(1999), view_->metrics().viewport, 1);
}

TEST_F(LazySliverViewTest, SliversBeforeAndAfterAndTheFillingStateRow) {
  Gtk::Label appBar("app bar");
  appBar.set_size_request(-1, 64);
  Gtk::Label state("loading");
  view_->addLeadingSliver(appBar);
  view_->addTrailingSliver(state, true);
  appBar.show();
  state.show();
  view_->setCount(3);
  settle();
  EXPECT_EQ(view_->geometry().offsetOf(0), 64);
  const double itemsEnd = view_->geometry().offsetOf(3);
  EXPECT_NEAR(view_->geometry().totalExtent(), 600, 1) << "the state row fills the rest of the viewport";
  EXPECT_NEAR(state.get_allocated_height(), 600 - itemsEnd, 1);
  EXPECT_EQ(view_->metrics().maxScrollExtent, 0);

  view_->setTrailingFill(state, false);
  view_->setCount(300);
  settle();
  EXPECT_LT(state.get_allocated_height(), 40);
  gtk::screenshot(window_, "toolkit-sliver-list");
}

TEST_F(LazySliverViewTest, VisibilityByKeyAndLoadMoreNearTheEnd) {
  std::vector<std::pair<std::string, bool>> heard;
  view_->setKeyOf([](std::size_t i) { return i % 10 == 0 ? "video-" + std::to_string(i) : std::string(); });
  view_->visibility().addListener([&](const std::string& key, bool v) { heard.emplace_back(key, v); });

  int loads = 0;
  std::shared_ptr<murmel::async::Promise<void>> pending;
  LoadMoreListener more(*view_, [&]() -> murmel::async::Task<void> {
    ++loads;
    pending = std::make_shared<murmel::async::Promise<void>>();
    co_await pending->future();
    view_->setCount(view_->count() + 100);
  });
  view_->setCount(100);
  settle();
  EXPECT_EQ(heard.front(), (std::pair<std::string, bool>{"video-0", true}));
  EXPECT_EQ(loads, 0);

  view_->scrollToIndex(99, 1);
  settle();
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(more.loading());
  EXPECT_TRUE(std::count(heard.begin(), heard.end(), std::pair<std::string, bool>{"video-0", false}) == 1);
  view_->jumpTo(view_->offset() - 10);
  settle();
  EXPECT_EQ(loads, 1) << "no second load while one runs";
  pending->setValue();
  settle();
  EXPECT_EQ(view_->count(), 200u);
  EXPECT_FALSE(more.loading());
  EXPECT_EQ(loads, 1) << "the new page puts the end far enough away";

  more.setListen(false);
  view_->scrollToIndex(199, 1);
  settle();
  EXPECT_EQ(loads, 1);
  more.setListen(true);
  settle();
  EXPECT_EQ(loads, 2) << "listening again at the end loads at once";
  pending->setValue();
  settle();
}

// A 1,000-row list of 50 px rows under a published direction and the scroll-to-top button.
class ScrollToTopButton : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gtk::initToolkit(); }
  void SetUp() override {
    window_.set_default_size(400, 600);
    window_.add(overlay_);
    window_.show_all();
    view_.setCount(1000);
    gtk::waitForPaint(window_);
  }
  void TearDown() override { window_.remove(); }

  void scrollTo(double offset) {
    view_.jumpTo(offset);
    gtk::waitForPaint(window_);
  }

  Gtk::Window window_;
  LazySliverView view_{[](std::size_t i) -> std::unique_ptr<Gtk::Widget> {
                         auto row = std::make_unique<Gtk::Label>("row " + std::to_string(i));
                         row->set_size_request(-1, 50);
                         return row;
                       },
                       50};
  ScrollDirectionListener direction_{view_};
  ScrollToTop overlay_{view_, &direction_, 16, 20};
};

TEST_F(ScrollToTopButton, ShownWhenScrollingBackUpBeyondOneViewport) {
  scrollTo(10);
  scrollTo(300);
  EXPECT_EQ(direction_.direction(), ScrollDirection::reverse);
  scrollTo(290);  // up, but within the first viewport: published after 16 px
  scrollTo(270);
  EXPECT_EQ(direction_.direction(), ScrollDirection::forward);
  EXPECT_FALSE(overlay_.shown());
  scrollTo(1000);
  scrollTo(2000);
  EXPECT_FALSE(overlay_.shown()) << "going down hides it";
  scrollTo(1990);
  scrollTo(1970);
  EXPECT_TRUE(overlay_.shown());
  overlay_.scrollToTop();  // 1970 < 5 × 600: glides
  EXPECT_TRUE(overlay_.animating());
  ASSERT_TRUE(murmel::testing::runUntil([&] { return !overlay_.animating(); }));
  EXPECT_EQ(view_.offset(), 0);

  ScrollToTop none(*Gtk::manage(new LazySliverView([](std::size_t) { return std::make_unique<Gtk::Label>("x"); })),
                   nullptr, 16, 20);
  EXPECT_FALSE(none.shown()) << "without a published direction the button never shows";
}

// The button fades and slides in together as the reader scrolls back up, and out again going down: in every
// frame of the glide it stands as far below its place as it is faded, one button height (its padding above
// and below counted) when faded out.
TEST_F(ScrollToTopButton, FadesAndSlidesInAndOutTogether) {
  const bool animations = Gtk::Settings::get_default()->property_gtk_enable_animations();
  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  auto* button = gtk::find<Gtk::Button>(overlay_, [](Gtk::Button&) { return true; });
  ASSERT_NE(button, nullptr);
  const auto opacity = [&] {
    double o = 1;
    for (Gtk::Widget* w = button; w != nullptr && w != &overlay_; w = w->get_parent()) o *= w->get_opacity();
    return o;
  };
  struct Frame {
    double opacity;
    int below;   // pixels below its place
    int travel;  // one button height, with its padding of 16 above and below
  };
  const auto glide = [&](double to) {
    std::vector<Frame> frames;
    EXPECT_TRUE(murmel::testing::runUntil([&] {
      gtk::waitForPaint(window_);
      int x = 0, y = 0;
      if (!button->get_mapped() || !button->translate_coordinates(overlay_, 0, 0, x, y)) {
        frames.push_back({0, -1, 0});
      } else {
        const int height = button->get_allocated_height();
        frames.push_back({opacity(), y - (overlay_.get_allocated_height() - 16 - height), height + 2 * 16});
      }
      return frames.back().opacity == to;
    }));
    return frames;
  };
  scrollTo(1000);
  scrollTo(2000);
  scrollTo(1990);
  scrollTo(1970);
  for (const double to : {1.0, 0.0}) {
    SCOPED_TRACE(to);
    const std::vector<Frame> frames = glide(to);
    bool between = false;
    for (const Frame& f : frames) {
      if (f.opacity <= 0 || f.opacity >= 1) continue;
      between = true;
      EXPECT_NEAR(f.below, (1 - f.opacity) * f.travel, 1.5) << "at opacity " << f.opacity;
    }
    EXPECT_TRUE(between) << "faded on the way";
    if (to == 1.0) {
      EXPECT_EQ(frames.back().below, 0);
    } else {
      EXPECT_FALSE(button->get_is_drawable()) << "gone, it takes no clicks";
    }
    scrollTo(2500);  // going down hides it
    scrollTo(3000);
  }
  Gtk::Settings::get_default()->property_gtk_enable_animations() = animations;
}

// Up to five window heights down, a tap glides to the top over 600 ms along the ease-out curve: at every
// frame the list stands where the curve puts it for the time since the glide's first frame.
TEST_F(ScrollToTopButton, GlidesToTheTopAlongTheEaseOutCurve) {
  const bool animations = Gtk::Settings::get_default()->property_gtk_enable_animations();
  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  scrollTo(2400);
  overlay_.scrollToTop();
  // The time of each frame, taken where the glide takes it; the list's place read once the frame is drawn.
  gint64 start = -1, frame = -1;
  int checked = 0;
  const guint watch = view_.add_tick_callback([&](const Glib::RefPtr<Gdk::FrameClock>& clock) {
    frame = clock->get_frame_time();
    if (start < 0) start = frame;
    return true;
  });
  ASSERT_TRUE(murmel::testing::runUntil([&] {
    gtk::waitForPaint(window_);
    if (frame >= 0) {
      const double t = std::min(1.0, static_cast<double>(frame - start) / (ScrollToTop::kAnimationMs * 1000.0));
      EXPECT_NEAR(view_.offset(), 2400 * (1 - transform(Curve::easeOut, t)), 3) << "at " << t;
      ++checked;
    }
    return !overlay_.animating();
  }));
  view_.remove_tick_callback(watch);
  EXPECT_GT(checked, 3);
  EXPECT_EQ(view_.offset(), 0);
  Gtk::Settings::get_default()->property_gtk_enable_animations() = animations;
}

// Scrolling back in small steps, each followed by a layout that leaves the place as it is (rows coming
// in, a page loaded at the foot): the steps still add up to the travel that turns the direction.
TEST_F(ScrollToTopButton, LayoutsBetweenSmallStepsBackDoNotRestartTheTravel) {
  scrollTo(1000);
  scrollTo(2000);
  for (const double at : {1995.0, 1990.0, 1985.0, 1980.0, 1975.0}) {
    scrollTo(at);
    view_.layoutNow();
    gtk::waitForPaint(window_);
  }
  EXPECT_EQ(direction_.direction(), ScrollDirection::forward);
  EXPECT_TRUE(overlay_.shown());
}

TEST_F(ScrollToTopButton, JumpsFromFarDown) {
  scrollTo(3100);  // more than 5 × 600
  overlay_.scrollToTop();
  EXPECT_FALSE(overlay_.animating());
  EXPECT_EQ(view_.offset(), 0);
}

// The same list under a 300 px header, in the 600 px window: the button's thresholds are the window's
// height, not the list's 300.
class ScrollToTopUnderAHeader : public ScrollToTopButton {
 protected:
  void SetUp() override {
    header_.set_size_request(-1, 300);
    column_.pack_start(header_, Gtk::PACK_SHRINK);
    column_.pack_start(overlay_, Gtk::PACK_EXPAND_WIDGET);
    window_.set_default_size(400, 600);
    window_.add(column_);
    window_.show_all();
    view_.setCount(1000);
    gtk::waitForPaint(window_);
    ASSERT_EQ(view_.metrics().viewport, 300);
  }

  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box header_;
};

TEST_F(ScrollToTopUnderAHeader, ShowsBeyondOneWindowHeightAndJumpsBeyondFive) {
  scrollTo(100);
  scrollTo(500);
  scrollTo(480);
  scrollTo(460);  // back up, past the list's height but within the window's
  EXPECT_EQ(direction_.direction(), ScrollDirection::forward);
  EXPECT_FALSE(overlay_.shown());
  scrollTo(1000);
  scrollTo(980);
  scrollTo(960);
  EXPECT_TRUE(overlay_.shown());

  struct Case {
    double from;
    bool jumps;
  };
  for (const Case c : {Case{2000, false}, Case{2940, false}, Case{3060, true}}) {
    SCOPED_TRACE(c.from);
    scrollTo(c.from);
    overlay_.scrollToTop();
    EXPECT_EQ(overlay_.animating(), !c.jumps);
    ASSERT_TRUE(murmel::testing::runUntil([&] { return !overlay_.animating(); }));
    EXPECT_EQ(view_.offset(), 0);
  }
}

// A page pushed over the list's page publishes forward, whatever the reader was doing: back on the list
// far down, the way to the top is offered. Pushes over other pages change nothing.
TEST(ScrollDirectionOfAPage, APagePushedOverItPublishesForward) {
  gtk::initToolkit();
  std::unique_ptr<ScrollDirectionListener> direction;  // outlives the page that holds its list
  Gtk::Window window;
  window.set_default_size(400, 600);
  murmel::router::Navigator navigator(murmel::router::NavigatorKey("branch"));
  LazySliverView* list = nullptr;
  ScrollToTop* button = nullptr;
  murmel::router::Page page;
  page.key = "list";
  page.build = [&](murmel::router::BuildContext&) -> Gtk::Widget* {
    list = Gtk::manage(new LazySliverView(
        [](std::size_t i) -> std::unique_ptr<Gtk::Widget> {
          auto row = std::make_unique<Gtk::Label>("row " + std::to_string(i));
          row->set_size_request(-1, 50);
          return row;
        },
        50));
    direction = std::make_unique<ScrollDirectionListener>(*list);
    button = Gtk::manage(new ScrollToTop(*list, direction.get(), 16, 20));
    return button;
  };
  const auto plainPage = [](const std::string& key) {
    murmel::router::Page next;
    next.key = key;
    next.build = [key](murmel::router::BuildContext&) -> Gtk::Widget* { return Gtk::manage(new Gtk::Label(key)); };
    return std::make_shared<murmel::router::PageRoute>(std::move(next));
  };
  (void)navigator.push(std::make_shared<murmel::router::PageRoute>(std::move(page)));
  auto* view = Gtk::manage(new murmel::router::NavigatorView(navigator));
  view->update();
  window.add(*view);
  window.show_all();
  ASSERT_NE(list, nullptr);
  list->setCount(1000);
  gtk::waitForPaint(window);
  const auto scrollTo = [&](double offset) {
    list->jumpTo(offset);
    gtk::waitForPaint(window);
  };
  scrollTo(1000);
  scrollTo(2000);
  ASSERT_EQ(direction->direction(), ScrollDirection::reverse);

  (void)navigator.push(plainPage("tweet"));
  murmel::testing::runUntilIdle();
  EXPECT_EQ(direction->direction(), ScrollDirection::forward);
  ASSERT_TRUE(navigator.pop());
  gtk::waitForPaint(window);
  EXPECT_TRUE(button->shown()) << "back on the list, far down";

  // Another page on top, then one over that: only the first covered the list.
  scrollTo(2100);
  scrollTo(2300);
  ASSERT_EQ(direction->direction(), ScrollDirection::reverse);
  (void)navigator.push(plainPage("user"));
  murmel::testing::runUntilIdle();
  direction->set(ScrollDirection::reverse);
  (void)navigator.push(plainPage("followers"));
  murmel::testing::runUntilIdle();
  EXPECT_EQ(direction->direction(), ScrollDirection::reverse);
  window.remove();
}

// A page's app bar floating over 1,000 rows of 50 px.
TEST(FloatingAppBarView, ScrollsAwayWithTheRowsAndComesBackOnScrollingUp) {
  gtk::initToolkit();
  Gtk::Window window;
  window.set_default_size(400, 600);
  auto* view = Gtk::manage(new LazySliverView(
      [](std::size_t i) -> std::unique_ptr<Gtk::Widget> {
        auto row = std::make_unique<Gtk::Label>("row " + std::to_string(i));
        row->set_size_request(-1, 50);
        return row;
      },
      50));
  auto* bar = Gtk::manage(new Gtk::Button("bar"));
  bar->set_size_request(-1, 64);
  FloatingAppBar page(*view, *bar);
  window.add(page);
  window.show_all();
  view->setCount(1000);
  const auto scrollTo = [&](double offset) {
    view->jumpTo(offset);
    murmel::testing::runUntilIdle();
    gtk::waitForPaint(window);
  };
  // Where the bar's top edge is relative to the page.
  const auto barTop = [&] {
    int x = 0, y = 0;
    bar->translate_coordinates(page, 0, 0, x, y);
    return y;
  };
  ASSERT_TRUE(murmel::testing::runUntil([&] {
    gtk::waitForPaint(window);
    return view->geometry().offsetOf(0) == 64;
  })) << "the first row starts below the bar";
  EXPECT_EQ(barTop(), 0);

  scrollTo(30);
  EXPECT_EQ(barTop(), -30) << "it scrolls with the rows";
  scrollTo(2000);
  EXPECT_EQ(page.header().shown(), 0);
  EXPECT_FALSE(bar->get_mapped()) << "a bar scrolled away catches no clicks over the rows";
  scrollTo(1980);
  EXPECT_EQ(barTop(), -44) << "20 px up bring 20 px of it back";
  EXPECT_TRUE(bar->get_mapped());
  scrollTo(1900);
  EXPECT_EQ(barTop(), 0);

  // Rows arriving above keep the reader's place without hiding the bar again.
  view->insertItems(0, 100);
  murmel::testing::runUntilIdle();
  view->layoutNow();
  gtk::waitForPaint(window);
  EXPECT_NEAR(view->offset(), 1900 + 100 * 50, 60);
  EXPECT_EQ(barTop(), 0);
  window.remove();
}

// A row that cannot be built (its builder or, for reused rows, its binder throws) leaves an empty row:
// the rows around it still show, the list keeps laying out as it scrolls, and the row shows once it can.
TEST(SoundnessLazySliverView, ARowThatCannotBeBuiltNeitherStopsNorFreezesTheList) {
  gtk::initToolkit();
  for (const bool recycled : {false, true}) {
    SCOPED_TRACE(recycled ? "recycled rows" : "built rows");
    std::set<std::size_t> failing{2};
    const auto fill = [&](Gtk::Label& row, std::size_t i) {
      if (failing.contains(i)) throw std::runtime_error("a record the row cannot show");
      row.set_text("row " + std::to_string(i));
      row.set_size_request(-1, 40);
    };
    std::unique_ptr<LazySliverView> view;
    if (recycled) {
      view = std::make_unique<LazySliverView>(
          LazySliverView::Recycler{[] { return std::make_unique<Gtk::Label>(); },
                                   [&](Gtk::Widget& row, std::size_t i) { fill(static_cast<Gtk::Label&>(row), i); }},
          40);
    } else {
      view = std::make_unique<LazySliverView>(
          [&](std::size_t i) -> std::unique_ptr<Gtk::Widget> {
            auto row = std::make_unique<Gtk::Label>();
            fill(*row, i);
            return row;
          },
          40);
    }
    Gtk::Window window;
    window.set_default_size(400, 600);
    window.add(*view);
    window.show_all();
    const auto text = [&](std::size_t i) {
      auto* label = dynamic_cast<Gtk::Label*>(view->itemWidget(i));
      return label != nullptr ? std::string(label->get_text()) : std::string("(no label)");
    };
    view->setCount(200);
    murmel::testing::runUntilIdle();
    EXPECT_NO_THROW(view->layoutNow());
    gtk::waitForPaint(window);
    EXPECT_FALSE(view->layingOut());
    EXPECT_EQ(text(1), "row 1");
    EXPECT_EQ(text(3), "row 3");
    EXPECT_NE(text(2), "row 2");

    failing.clear();
    view->rebuildItem(2);
    murmel::testing::runUntilIdle();
    gtk::waitForPaint(window);
    EXPECT_EQ(text(2), "row 2");
    view->jumpTo(4000);
    murmel::testing::runUntilIdle();
    gtk::waitForPaint(window);
    ASSERT_TRUE(view->firstLaidOutIndex());
    EXPECT_GT(*view->firstLaidOutIndex(), 50u) << "the list still follows the scroll";
    window.remove();
  }
}

}  // namespace
}  // namespace ulo
