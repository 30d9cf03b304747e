// Behaviour of the toolkit views that needs a display: the tab bar following its controller and
// scrolling to the tab where the selection rests, the tab view's swipe threshold and settling.
// Timers run on a fake clock; the desktop's animations are off, so every move lands at once (where they
// are on, the glides follow the window's frames).

#include <gtest/gtest.h>

#include <cmath>
#include <gtkmm.h>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "murmel/services/overlay_host.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/theme/default_themes.h"
#include "ulo/color/color.h"
#include "ulo/icons/icons.h"
#include "ulo/routes/curves.h"
#include "ulo/widgets/color_picker.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/layout_rules.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/shared_views.h"
#include "ulo/widgets/small_controls.h"
#include "ulo/widgets/tabs.h"
#include "ulo/widgets/wrappers.h"

namespace murmel {
namespace {

namespace gtk = testing::gtk;
using namespace std::chrono_literals;

class ToolkitViews : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gtk::initToolkit(); }
  void SetUp() override { ASSERT_TRUE(sheet_.apply(testing::builtInLightTheme())); }

  static const ulo::ThemeData& theme() { return testing::builtInLightTheme().themeData(); }

  std::vector<Gtk::Widget*> homeTabs(int count) {
    std::vector<Gtk::Widget*> tabs;
    for (int i = 0; i < count; ++i) {
      tabs.push_back(Gtk::manage(new ulo::BrindleTab(theme(), ulo::makeIcon(ulo::UloIcon::home, 20),
                                                     "Timeline " + std::to_string(i))));
    }
    return tabs;
  }

  void show(Gtk::Widget& content, int width, int height) {
    window_.set_default_size(width, height);
    window_.add(content);
    window_.show_all();
    gtk::waitForPaint(window_);
  }

  testing::InstalledFakeClock clock_;
  Gtk::Window window_;
  testing::ThemedSheet sheet_{window_};
};

TEST_F(ToolkitViews, TabBarFollowsTheControllerAndScrollsWhereTheSelectionRests) {
  ulo::TabController controller(8);
  ulo::BrindleTabBar bar(theme(), homeTabs(8), controller, 8);
  show(bar, 400, 80);
  const auto value = [&](int i) { return dynamic_cast<ulo::BrindleTab&>(*bar.tabs()[i]).selectionValue(); };
  EXPECT_EQ(value(0), 0);
  EXPECT_EQ(value(1), 1);

  // Half-way through a swipe from tab 0 to tab 1 both tabs are half selected.
  controller.setOffset(0.5);
  EXPECT_EQ(value(0), 0.5);
  EXPECT_EQ(value(1), 0.5);
  EXPECT_EQ(value(2), 1);

  // A fling across several tabs: the bar scrolls once, to the tab where the value rests for 100 ms.
  for (int i = 1; i <= 4; ++i) {
    controller.animateTo(i);
    clock_.advance(40ms);
  }
  EXPECT_EQ(bar.scrollOffset(), 0) << "the value never rested long enough";
  clock_.advance(100ms);
  testing::runUntilIdle();
  // The tabs whose labels folded or unfolded are laid out on the next frame, not on an idle turn.
  const auto centreOfFour = [&] {
    const Gtk::Allocation four = bar.tabs()[4]->get_parent()->get_allocation();
    return four.get_x() + four.get_width() / 2.0 - bar.scrollOffset();
  };
  (void)testing::runUntil([&] { return std::abs(centreOfFour() - 200) <= 1.5; });
  EXPECT_GT(bar.scrollTarget(), 0);
  EXPECT_EQ(bar.scrollOffset(), bar.scrollTarget());
  EXPECT_EQ(bar.get_allocated_width(), 400);
  EXPECT_NEAR(centreOfFour(), 200, 1.5) << "tab 4 in the middle";
  EXPECT_EQ(value(4), 0);
  // Near the end the row stops at its last tab rather than centring it.
  controller.animateTo(7);
  clock_.advance(100ms);
  testing::runUntilIdle();
  EXPECT_EQ(bar.scrollOffset(), bar.maxScrollOffset());
  EXPECT_GT(bar.maxScrollOffset(), 0);

  // A new controller (the home page makes one when its tabs change) counts the last tab as selected until
  // it moves.
  ulo::TabController replacement(8, 2);
  bar.setController(replacement);
  EXPECT_EQ(value(7), 0);
  replacement.animateTo(3);
  EXPECT_EQ(value(3), 0);
  EXPECT_EQ(value(7), 1);
}

// A tab's card and foreground blend with its selection value: from the selected colours at 0 to the
// card colour at 80 % of its opacity and the page's foreground at 1, in between on the way.
TEST_F(ToolkitViews, TabColoursBlendWithTheSelectionValue) {
  ulo::BrindleTab tab(theme(), ulo::makeIcon(ulo::UloIcon::home, 20), "Timeline");
  show(tab, 300, 60);
  auto* label = gtk::find<Gtk::Label>(tab, [](Gtk::Label&) { return true; });
  ASSERT_NE(label, nullptr);
  const auto styleColor = [](Gtk::Widget& widget, const char* property) {
    GdkRGBA* rgba = nullptr;
    GtkStyleContext* context = gtk_widget_get_style_context(widget.gobj());
    gtk_style_context_get(context, gtk_style_context_get_state(context), property, &rgba, nullptr);
    const auto channel = [](double c) { return static_cast<int>(std::lround(c * 255)); };
    const ulo::Color color =
        ulo::Color::fromArgb(channel(rgba->alpha), channel(rgba->red), channel(rgba->green), channel(rgba->blue));
    gdk_rgba_free(rgba);
    return color;
  };
  const auto near = [](ulo::Color a, ulo::Color b) {
    return std::abs(a.alpha() - b.alpha()) <= 2 && std::abs(a.red() - b.red()) <= 2 &&
           std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
  };
  const ulo::ThemeData& t = theme();
  const ulo::Color card = t.cardTheme.color;
  const ulo::Color unselectedCard = card.withOpacity(card.opacity() * 0.8);
  for (const double value : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    SCOPED_TRACE(value);
    tab.setSelectionValue(value);
    const ulo::Color foreground = ulo::blend(t.colorScheme.primary, t.colorScheme.onBackground, value);
    EXPECT_TRUE(near(styleColor(*label, "color"), foreground))
        << ulo::cssColor(styleColor(*label, "color")) << " for " << ulo::cssColor(foreground);
    const ulo::Color background = ulo::blend(card, unselectedCard, value);
    EXPECT_TRUE(near(styleColor(tab, "background-color"), background))
        << ulo::cssColor(styleColor(tab, "background-color")) << " for " << ulo::cssColor(background);
  }
}

TEST_F(ToolkitViews, TabLabelFoldsWithTheSelectionValue) {
  ulo::BrindleTab tab(theme(), ulo::makeIcon(ulo::UloIcon::home, 20), "Timeline");
  ulo::BrindleTab iconOnly(theme(), ulo::makeIcon(ulo::UloIcon::home, 20), "");
  const auto width = [](ulo::BrindleTab& t, double value) {
    t.setSelectionValue(value);
    int minimum = 0, natural = 0;
    t.get_preferred_width(minimum, natural);
    return natural;
  };
  const int selected = width(tab, 0), half = width(tab, 0.5), almost = width(tab, 0.98);
  EXPECT_GT(selected, half);
  EXPECT_NEAR(selected - half, half - almost, 0.02 * (selected - almost) + 2) << "cut to (1 - value) of its width";
  EXPECT_LE(width(tab, 1), almost) << "no jump at the end of the fold";
  EXPECT_GE(width(tab, 1), almost - 2);
  EXPECT_EQ(width(iconOnly, 0), width(iconOnly, 0.5));
  EXPECT_EQ(width(iconOnly, 0), width(iconOnly, 1)) << "a tab without text never changes its width";

  // The label fades out over the first half of the fold and comes back at the opacity of its value,
  // whatever values it went through folded away.
  auto* label = gtk::find<Gtk::Label>(tab, [](Gtk::Label&) { return true; });
  ASSERT_NE(label, nullptr);
  struct Fade {
    std::vector<double> values;
    double opacity;
  };
  for (const Fade& fade : {Fade{{0}, 1}, Fade{{0.25}, 0.5}, Fade{{0.4, 0.75}, 0}, Fade{{0.25, 1, 0.25}, 0.5},
                           Fade{{0, 1, 0}, 1}, Fade{{1, 0.1}, 0.8}, Fade{{0.5, 1, 0.9, 1, 0.3}, 0.4}}) {
    for (double value : fade.values) tab.setSelectionValue(value);
    EXPECT_NEAR(label->get_opacity(), fade.opacity, 0.01) << "after " << ::testing::PrintToString(fade.values);
  }
}

// What a rolling number shows: the prefix that stands still, the face rolling in and the one rolling out.
struct Faces {
  std::string prefix, incoming, outgoing;
  bool operator==(const Faces&) const = default;
  friend void PrintTo(const Faces& f, std::ostream* os) {
    *os << '"' << f.prefix << "\" in \"" << f.incoming << "\" out \"" << f.outgoing << '"';
  }
};

// The locale's compact form, as the callers give it.
std::string compactCount(long long n) {
  if (n < 1000) return std::to_string(n);
  return std::to_string(n / 1000) + "." + std::to_string((n % 1000) / 100) + "K";
}

Faces facesOf(const ulo::AnimatedNumber& number) { return {number.prefix(), number.incoming(), number.outgoing()}; }

// A shown number rolls on the window's frames, with the desktop's animations on.
class RollingNumber : public ToolkitViews {
 protected:
  void SetUp() override {
    ToolkitViews::SetUp();
    Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  }
  void TearDown() override { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }
};

// Both faces of a rolling number: the incoming one shows the new text past the unchanged prefix and the
// outgoing one the old text past that same prefix, so the number reads whole on both sides of the roll.
// Once the roll has ended the whole text is the old one for the next change.
TEST_F(RollingNumber, RollsTheOldTextOutAndTheNewTextInPastTheKeptPrefix) {
  struct Case {
    long long from, to;
    Faces expected;
  };
  const Case cases[] = {
      {12, 13, {"1", "3", "2"}},
      {19, 20, {"", "20", "19"}},
      {9, 10, {"", "10", "9"}},
      {99, 100, {"", "100", "99"}},
      {100, 99, {"", "99", "100"}},
      {120, 130, {"1", "30", "20"}},
      {1200, 1500, {"1.", "5K", "2K"}},
      {1500, 1200, {"1.", "2K", "5K"}},
      {999, 1000, {"", "1.0K", "999"}},
      {1200, 1250, {"", "1.2K", "1.2K"}},  // the same text: the whole text rolls
  };
  Gtk::Box holder;
  show(holder, 200, 60);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " → " + std::to_string(c.to));
    auto number = std::make_unique<ulo::AnimatedNumber>(theme(), c.from, compactCount);
    holder.add(*number);
    ASSERT_TRUE(testing::runUntil([&] { return number->get_mapped(); }));
    number->setNumber(c.to);
    EXPECT_TRUE(number->rolling());
    EXPECT_EQ(facesOf(*number), c.expected);
    EXPECT_EQ(number->text(), compactCount(c.to));
    // The same number again changes nothing.
    number->setNumber(c.to);
    EXPECT_EQ(facesOf(*number), c.expected);
    ASSERT_TRUE(testing::runUntil([&] { return !number->rolling(); }));
    EXPECT_EQ(facesOf(*number), (Faces{"", compactCount(c.to), compactCount(c.to)}));
    holder.remove(*number);
  }
}

// The number's width glides from the old text's to the new one's along an ease-out-cubic curve over the
// roll, growing and shrinking alike.
TEST_F(RollingNumber, ItsWidthGlidesFromTheOldTextsToTheNewOnes) {
  for (const auto& [from, to] : {std::pair<long long, long long>{99, 1000}, {1000, 99}}) {
    SCOPED_TRACE(std::to_string(from) + " → " + std::to_string(to));
    auto* number = Gtk::make_managed<ulo::AnimatedNumber>(theme(), from, compactCount);
    number->set_halign(Gtk::ALIGN_START);
    show(*number, 200, 60);
    const int before = number->get_allocated_width();
    number->setNumber(to);
    std::vector<std::pair<double, int>> frames;  // progress of the roll, width
    ASSERT_TRUE(testing::runUntil([&] {
      gtk::waitForPaint(*number);
      if (!number->rolling()) return true;
      frames.emplace_back(number->rollProgress(), number->get_allocated_width());
      return false;
    }));
    gtk::waitForPaint(*number);
    const int after = number->get_allocated_width();
    ASSERT_NE(before, after);
    int between = 0;
    for (const auto& [progress, width] : frames) {
      EXPECT_NEAR(width, before + (after - before) * ulo::transform(ulo::Curve::easeOutCubic, progress), 1.0)
          << "at " << progress;
      between += progress > 0 && progress < 1;
    }
    EXPECT_GT(between, 0);
    window_.remove();
  }
}

// A change that comes during a roll changes only the text rolling in, against the text the roll started
// from, and the roll goes on from where it was; the next change after it rolls from the text it ended on.
TEST_F(RollingNumber, AChangeDuringARollUpdatesTheNewTextAndTheRollGoesOn) {
  ulo::AnimatedNumber number(theme(), 1200, compactCount);
  show(number, 200, 60);
  number.setNumber(1500);
  EXPECT_EQ(facesOf(number), (Faces{"1.", "5K", "2K"}));
  ASSERT_TRUE(testing::runUntil([&] { return number.rollProgress() > 0.2; }));
  const double reached = number.rollProgress();
  ASSERT_LT(reached, 1.0);

  number.setNumber(1250);  // the same text as the one rolling out: the whole text moves
  EXPECT_TRUE(number.rolling());
  EXPECT_GE(number.rollProgress(), reached) << "the roll went on, not from the start";
  EXPECT_EQ(facesOf(number), (Faces{"", "1.2K", "1.2K"}));
  number.setNumber(999);  // fewer characters, and less than the number the roll started from
  EXPECT_EQ(facesOf(number), (Faces{"", "999", "1.2K"}));
  EXPECT_GE(number.rollProgress(), reached);

  ASSERT_TRUE(testing::runUntil([&] { return !number.rolling(); }));
  EXPECT_EQ(number.text(), "999");
  number.setNumber(1000);
  EXPECT_TRUE(number.rolling());
  EXPECT_EQ(number.rollProgress(), 0);
  EXPECT_EQ(facesOf(number), (Faces{"", "1.0K", "999"}));
}

TEST_F(ToolkitViews, TabBarTapsSelectOnlyWhenEnabled) {
  ulo::TabController controller(3);
  ulo::BrindleTabBar bar(theme(), homeTabs(3), controller, 8, false);
  show(bar, 600, 80);
  gtk::tap(*bar.tabs()[2]->get_parent());
  EXPECT_EQ(controller.index(), 0) << "a disabled bar ignores taps";
  bar.setEnabled(true);
  std::vector<int> indices;
  controller.signalIndexChanged().connect([&](int i) { indices.push_back(i); });
  gtk::tap(*bar.tabs()[2]->get_parent());
  EXPECT_EQ(controller.index(), 2);
  EXPECT_EQ(controller.animationValue(), 2);
  EXPECT_EQ(indices, std::vector<int>{2});
}

TEST_F(ToolkitViews, TabBarTakesAScrolledWindowOnlyOnceItsTabsDoNotFit) {
  const auto scroller = [](ulo::BrindleTabBar& bar) {
    return gtk::find<Gtk::ScrolledWindow>(bar, [](Gtk::ScrolledWindow&) { return true; });
  };
  const auto rowWidth = [](ulo::BrindleTabBar& bar) {
    const Gtk::Widget* last = bar.tabs().back()->get_parent();
    return last->get_allocation().get_x() + last->get_allocated_width() - bar.tabs().front()->get_parent()->get_allocation().get_x();
  };
  ulo::TabController controller(3);
  ulo::BrindleTabBar bar(theme(), homeTabs(3), controller, 8);
  show(bar, 600, 80);
  EXPECT_EQ(scroller(bar), nullptr) << "three tabs fit in 600 pixels";
  EXPECT_EQ(bar.maxScrollOffset(), 0);
  const int fitted = rowWidth(bar);
  EXPECT_GT(fitted, 0);
  EXPECT_LT(fitted, 600);

  // Narrower than its tabs: the row moves into a scrolled window and keeps its tabs' widths.
  window_.resize(fitted / 2, 80);
  ASSERT_TRUE(testing::runUntil([&] { return bar.get_allocated_width() < fitted; }));
  gtk::waitForPaint(window_);
  ASSERT_NE(scroller(bar), nullptr);
  EXPECT_EQ(rowWidth(bar), fitted);
  EXPECT_GT(bar.maxScrollOffset(), 0);
  gtk::tap(*bar.tabs()[2]->get_parent());
  EXPECT_EQ(controller.index(), 2) << "a scrolled row still takes taps";

  // A bar that never scrolls asks for all of its tabs and has no scrolled window.
  Gtk::Window other;
  ulo::TabController fixed(8);
  ulo::BrindleTabBar whole(theme(), homeTabs(8), fixed, 8);
  whole.setScrollable(false);
  other.set_default_size(100, 80);
  other.add(whole);
  other.show_all();
  gtk::waitForPaint(other);
  EXPECT_EQ(scroller(whole), nullptr);
  int minimum = 0, natural = 0;
  whole.get_preferred_width(minimum, natural);
  EXPECT_GT(minimum, 100);
  EXPECT_GE(whole.get_allocated_width(), minimum);
}

// The tabs' cards stand side by side in the bar's row, inside the bar's padding, with no gap between them.
TEST_F(ToolkitViews, TabBarSetsItsTabsSideBySide) {
  for (const double padding : {8.0, 4.0}) {
    SCOPED_TRACE(padding);
    ulo::TabController controller(4);
    ulo::BrindleTabBar bar(theme(), homeTabs(4), controller, padding);
    show(bar, 800, 80);
    int previousEnd = -1;
    for (Gtk::Widget* tab : bar.tabs()) {
      int x = 0, y = 0;
      ASSERT_TRUE(tab->get_parent()->translate_coordinates(bar, 0, 0, x, y));
      if (previousEnd < 0) {
        EXPECT_EQ(x, static_cast<int>(padding)) << "the first tab inside the padding";
        EXPECT_EQ(y, static_cast<int>(padding));
      } else {
        EXPECT_EQ(x, previousEnd) << "touching the tab before it";
      }
      previousEnd = x + tab->get_parent()->get_allocated_width();
    }
    window_.remove();
  }
}

TEST_F(ToolkitViews, TabViewSwipesOnlyAfterATenthOfTheScreenAndSettlesOnAPage) {
  ulo::TabController controller(3);
  std::vector<Gtk::Widget*> pages;
  for (int i = 0; i < 3; ++i) pages.push_back(Gtk::manage(new Gtk::Label("Page " + std::to_string(i))));
  ulo::BrindleTabView view(pages, controller, 1000);
  show(view, 1000, 600);
  EXPECT_EQ(view.dragStartThreshold(), 100);
  EXPECT_TRUE(pages[0]->get_child_visible());
  EXPECT_FALSE(pages[1]->get_child_visible());

  view.dragBegin();
  view.dragUpdate(-99, 3);
  EXPECT_FALSE(view.swiping()) << "shorter than a tenth of the screen";
  EXPECT_EQ(controller.animationValue(), 0);
  view.dragUpdate(-600, 10);
  EXPECT_TRUE(view.swiping());
  EXPECT_DOUBLE_EQ(controller.animationValue(), 0.5);
  gtk::waitForPaint(window_);
  EXPECT_TRUE(pages[0]->get_child_visible());
  EXPECT_TRUE(pages[1]->get_child_visible()) << "the next page slides in beside it";
  EXPECT_EQ(pages[1]->get_allocation().get_x(), 500);
  EXPECT_FALSE(pages[2]->get_child_visible());
  view.dragEnd();
  EXPECT_EQ(controller.index(), 1);
  EXPECT_EQ(controller.animationValue(), 1);

  // A short fling backwards returns to the previous page.
  view.dragBegin();
  view.dragUpdate(250, 0);
  EXPECT_DOUBLE_EQ(controller.animationValue(), 0.85);
  view.dragEnd(2000);
  EXPECT_EQ(controller.index(), 0);

  // A drag that goes vertical first belongs to the page.
  view.dragBegin();
  view.dragUpdate(5, 150);
  view.dragUpdate(-600, 160);
  EXPECT_FALSE(view.swiping());
  EXPECT_EQ(controller.animationValue(), 0);
  view.dragEnd();
}

TEST_F(ToolkitViews, DismissibleSpringsBackUpToFivePercentAndClosesBeyond) {
  int dismissed = 0;
  auto* content = Gtk::manage(new Gtk::Label("picture"));
  ulo::BrindleDismissible view(theme(), *content, [&] { ++dismissed; });
  show(view, 400, 400);
  ASSERT_EQ(view.get_allocated_height(), 400);

  view.dragBegin();
  view.dragUpdate(20);  // exactly 5 %
  EXPECT_EQ(view.offset(), 20);
  gtk::waitForPaint(window_);
  EXPECT_EQ(content->get_allocation().get_y(), 20) << "the child follows the finger";
  view.dragEnd();
  EXPECT_EQ(dismissed, 0);
  EXPECT_EQ(view.offset(), 0) << "sprung back";

  view.dragBegin();
  view.dragUpdate(-21);  // upwards, just past 5 %
  view.dragEnd();
  EXPECT_EQ(dismissed, 1);

  // With animations on, a view caught while it springs back (on the window's frames) carries on from
  // where it is.
  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  view.dragBegin();
  view.dragUpdate(10);
  view.dragEnd();
  ASSERT_TRUE(view.springing());
  ASSERT_TRUE(testing::runUntil([&] { return view.offset() < 10; }));
  const double caught = view.offset();
  EXPECT_GT(caught, 0);
  EXPECT_LT(caught, 10);
  view.dragBegin();
  EXPECT_FALSE(view.springing());
  EXPECT_DOUBLE_EQ(view.offset(), caught);
  view.dragUpdate(-4);
  EXPECT_DOUBLE_EQ(view.offset(), caught - 4);
  view.dragEnd();
  ASSERT_TRUE(testing::runUntil([&] { return !view.springing(); }));
  EXPECT_EQ(view.offset(), 0);
  EXPECT_EQ(dismissed, 1);
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
}

// A pointer drag moves the dismissible view only once it has gone further up or down than sideways past
// the slop, and only where the view may move that way; it then follows the pointer from the press. A click and a
// sideways swipe are left to the child.
TEST_F(ToolkitViews, ADismissiblesPointerDragIsItsOwnOnlyWhenItGoesUpOrDown) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> moves;  // (dx, dy) from the press point
    bool mayMoveDown;
    bool taken;
    double offset;  // after the last move
    int dismissed;  // after the release
  };
  const std::vector<Case> cases{
      {"a click with a shaking hand", {{3, 5}}, true, false, 0, 0},
      {"a sideways swipe", {{30, 10}, {90, 40}}, true, false, 0, 0},
      {"down", {{2, 10}, {3, 50}}, true, true, 50, 1},
      {"down by 5 %, springing back", {{0, 9}, {0, 20}}, true, true, 20, 0},
      {"up", {{0, -10}, {4, -60}}, false, true, -60, 1},
      {"down where the child pans", {{0, 20}, {0, 90}}, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int dismissed = 0;
    auto* content = Gtk::manage(new Gtk::Label("picture"));
    auto* view = Gtk::manage(new ulo::BrindleDismissible(theme(), *content, [&] { ++dismissed; }));
    view->setMayMove([&](double dy) { return dy < 0 || c.mayMoveDown; });
    show(*view, 400, 400);
    bool taken = false;
    for (const auto& [dx, dy] : c.moves) taken = view->pointerMoved(dx, dy);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(view->offset(), c.offset);
    view->pointerUp();
    EXPECT_EQ(dismissed, c.dismissed);
    window_.remove();
  }
}

// Rows that answer taps take the keyboard focus and answer Enter and Space; a disabled row and one
// without an action do not, and a switch row is one stop, not two (row and switch).
TEST_F(ToolkitViews, TappableListTilesTakeTheKeyboardFocusAndAnswerEnterAndSpace) {
  int opened = 0;
  std::vector<bool> switched;
  const auto tile = [](std::string title, std::function<void()> onTap, bool enabled) {
    ulo::UloListTileOptions o;
    o.titleText = std::move(title);
    o.onTap = std::move(onTap);
    o.enabled = enabled;
    return Gtk::manage(new ulo::UloListTile(theme(), o));
  };
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  auto* open = tile("Open", [&] { ++opened; }, true);
  column.pack_start(*open, Gtk::PACK_SHRINK);
  column.pack_start(*tile("Disabled", [&] { ++opened; }, false), Gtk::PACK_SHRINK);
  column.pack_start(*tile("Caption only", nullptr, true), Gtk::PACK_SHRINK);
  auto* toggle = Gtk::manage(new ulo::UloSwitchTile(theme(), false, "Autoplay", "", [&](bool v) { switched.push_back(v); }));
  column.pack_start(*toggle, Gtk::PACK_SHRINK);
  show(column, 400, 300);

  // The first Tab lands on the first row that answers taps.
  window_.unset_focus();
  g_signal_emit_by_name(window_.gobj(), "move-focus", GTK_DIR_TAB_FORWARD);
  EXPECT_EQ(window_.get_focus(), open);
  for (auto* row : column.get_children()) {
    const bool answers = row == open || row == toggle;
    EXPECT_EQ(row->get_can_focus(), answers) << static_cast<ulo::UloListTile*>(row)->titleLabel()->get_text();
  }
  EXPECT_FALSE(toggle->toggle().get_can_focus()) << "a switch row is one stop, not two";

  open->grab_focus();
  gtk::pressKey(window_, GDK_KEY_Return);
  gtk::pressKey(window_, GDK_KEY_space);
  EXPECT_EQ(opened, 2);
  toggle->grab_focus();
  gtk::pressKey(window_, GDK_KEY_KP_Enter);
  EXPECT_EQ(switched, std::vector<bool>{true});
  gtk::pressKey(window_, GDK_KEY_a);
  EXPECT_EQ(opened, 2) << "other keys pass";
  window_.remove();
}

// A disabled tile dims the icons on both sides to 50 %, as its title; an enabled one shows them whole.
TEST_F(ToolkitViews, DisabledTileDimsItsLeadingAndTrailingViews) {
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    ulo::UloListTileOptions o;
    o.titleText = "Download folder";
    o.leading = ulo::makeIcon(ulo::UloIcon::home, 20);
    o.trailing = ulo::makeIcon(ulo::UloIcon::add, 20);
    o.enabled = enabled;
    o.onTap = [] {};
    ulo::UloListTile tile(theme(), o);
    show(tile, 400, 80);
    const double expected = enabled ? 1.0 : 0.5;  // GTK keeps an opacity in 255ths
    EXPECT_NEAR(tile.titleLabel()->get_opacity(), expected, 0.01);
    EXPECT_NEAR(o.leading->get_opacity(), expected, 0.01);
    EXPECT_NEAR(o.trailing->get_opacity(), expected, 0.01);
    window_.remove();
  }
}

// A switch row's switch sits at the row's far end: the row keeps no padding after it.
TEST_F(ToolkitViews, SwitchTileEndsWithItsSwitch) {
  ulo::UloSwitchTile toggle(theme(), true, "Play videos muted", "", [](bool) {});
  show(toggle, 400, 80);
  int x = 0, y = 0;
  ASSERT_TRUE(toggle.toggle().translate_coordinates(toggle, 0, 0, x, y));
  EXPECT_EQ(x + toggle.toggle().get_allocated_width(), toggle.get_allocated_width());
  window_.remove();
}

// A switch row's icon keeps `base` on every side, as any row's leading view does: the title starts two `base`
// after the icon (its end padding and the title's start padding) and the row is high enough for both.
TEST_F(ToolkitViews, SwitchTileLeadingIconKeepsBaseOnEverySide) {
  auto* icon = ulo::makeIcon(ulo::UloIcon::home, 20);
  ulo::UloSwitchTile toggle(theme(), true, "Play videos muted", "", [](bool) {}, true, icon);
  show(toggle, 400, 120);
  const int base = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(theme()).base);
  const auto at = [&](Gtk::Widget& w) {
    int x = 0, y = 0;
    EXPECT_TRUE(w.translate_coordinates(toggle, 0, 0, x, y));
    return std::pair{x, y};
  };
  const auto [ix, iy] = at(*icon);
  EXPECT_EQ(ix, base);
  EXPECT_GE(iy, base);
  EXPECT_GE(toggle.get_allocated_height() - iy - icon->get_allocated_height(), base);
  EXPECT_EQ(at(*toggle.titleLabel()->get_parent()).first - ix - icon->get_allocated_width(), 2 * base)
      << "the icon's end padding, then the title's own";
  window_.remove();
}

// A filter's switch row: the title `base` from the start and max(base − 8, 0) before the switch, nothing above
// or below it (so the row is as high as its tallest part).
TEST_F(ToolkitViews, FilterSwitchTilePadsItsTitleAtTheStartAndLessAtTheEnd) {
  struct Case {
    double base;
    int end;
  };
  for (const Case c : {Case{16, 8}, Case{12, 4}, Case{8, 0}, Case{6, 0}}) {
    SCOPED_TRACE(c.base);
    ulo::ThemeData t = theme();
    t.extensions.add(ulo::UloSpacingTheme{c.base / 2, c.base, c.base * 2});
    ulo::FilterSwitchTile row(t, "Include replies", true, [](bool) {}, true);
    row.set_valign(Gtk::ALIGN_START);
    show(row, 400, 80);
    Gtk::Widget& middle = *row.titleLabel()->get_parent();
    int mx = 0, my = 0, sx = 0, sy = 0;
    ASSERT_TRUE(middle.translate_coordinates(row, 0, 0, mx, my));
    ASSERT_TRUE(row.toggle().get_parent()->translate_coordinates(row, 0, 0, sx, sy));
    EXPECT_EQ(mx, static_cast<int>(c.base));
    EXPECT_EQ(sx - (mx + middle.get_allocated_width()), c.end);
    EXPECT_EQ(row.get_allocated_height(),
              std::max(middle.get_allocated_height(), row.toggle().get_parent()->get_allocated_height()));
    // The title in the medium title style, at 14 pixels.
    const Pango::FontDescription font = row.titleLabel()->get_style_context()->get_font(row.titleLabel()->get_state_flags());
    EXPECT_TRUE(row.titleLabel()->get_style_context()->has_class("title-medium"));
    EXPECT_EQ(font.get_size(), 14 * PANGO_SCALE * 3 / 4) << "14 pixels are 10.5 points";
    window_.remove();
  }
}

// Transparent buttons given no padding of their own have `base` on every side: the popup menu's button, the app
// bar's back and close buttons, a field's clear button and a filter entry's add button.
TEST_F(ToolkitViews, TransparentButtonsWithoutAPaddingOfTheirOwnHaveBaseOnEverySide) {
  const int base = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(theme()).base);
  struct Case {
    const char* name;
    std::function<Gtk::Widget*()> make;  // the view holding the button
  };
  const auto inBar = [](ulo::AppBarLeading leading) {
    return [leading]() -> Gtk::Widget* {
      return Gtk::manage(new ulo::BrindleSliverAppBar(theme(), "Lists", {}, leading, [] {}));
    };
  };
  const Case cases[] = {
      {"popup menu button",
       [] {
         return ulo::uloPopupMenuButton(theme(), [] { return std::vector<ulo::UloMenuEntry>{}; },
                                        [](const std::string&) {});
       }},
      {"app bar back", inBar(ulo::AppBarLeading::back)},
      {"app bar close", inBar(ulo::AppBarLeading::close)},
      {"clear button",
       [] { return Gtk::manage(new ulo::ClearableTextField(theme(), "murmel", "Search", "Clear", {}, {}, [] {})); }},
      {"filter add button",
       [] {
         auto* entry = Gtk::manage(
             new ulo::FilterListEntry(theme(), "hashtags", {}, [](const std::string&) {}, [](std::size_t) {}));
         entry->entry().set_text("gtk");  // the button shows once the field holds text
         return entry;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gtk::Widget* view = c.make();
    view->set_valign(Gtk::ALIGN_START);
    view->set_halign(Gtk::ALIGN_START);
    show(*view, 400, 200);
    auto* button = gtk::find<ulo::UloButton>(*view, [](ulo::UloButton& b) { return b.get_mapped(); });
    ASSERT_NE(button, nullptr);
    const Gtk::Border padding = button->get_style_context()->get_padding(button->get_state_flags());
    EXPECT_EQ(padding.get_left(), base);
    EXPECT_EQ(padding.get_right(), base);
    EXPECT_EQ(padding.get_top(), base);
    EXPECT_EQ(padding.get_bottom(), base);
    // Its natural height (a row may stretch it to the field's); its width as allocated, less the sheet's margins
    // (inside the allocation).
    int contentHeight = 0, height = 0, ignored = 0;
    button->get_child()->get_preferred_height(ignored, contentHeight);
    button->get_preferred_height(ignored, height);
    const Gtk::Border margin = button->get_style_context()->get_margin(button->get_state_flags());
    EXPECT_EQ(button->get_allocated_width() - margin.get_left() - margin.get_right(),
              button->get_child()->get_allocated_width() + 2 * base);
    EXPECT_EQ(height, contentHeight + 2 * base);
    window_.remove();
  }
}

// The app bar continues the page's gradient at 80 %: over a black page its top is 80 % of the theme's first
// background colour and its foot 80 % of the colour the page has at the bar's height (the window's height
// standing for the screen's); a theme of one background colour gives a flat bar.
TEST_F(ToolkitViews, AppBarContinuesThePageGradientAtEightyPercent) {
  const auto& themes = predefinedThemeData();
  const auto sunset = std::find_if(themes.begin(), themes.end(), [](const auto& d) { return d.name == "Sunset Glow"; });
  ASSERT_NE(sunset, themes.end());
  ASSERT_EQ(sunset->backgroundColors.size(), 2u);
  for (const BrindleThemeData* data : {&freshSkyThemeData(), &*sunset}) {
    SCOPED_TRACE(data->name);
    const BrindleTheme brindle(*data, false, 0, "", "");
    ASSERT_TRUE(sheet_.apply(brindle));
    Gtk::Overlay page;
    Gtk::DrawingArea black;
    black.signal_draw().connect([](const Cairo::RefPtr<Cairo::Context>& cr) {
      cr->set_source_rgb(0, 0, 0);
      cr->paint();
      return true;
    });
    page.add(black);
    ulo::BrindleSliverAppBar bar(brindle.themeData(), "Lists", {}, ulo::AppBarLeading::none, {});
    bar.set_valign(Gtk::ALIGN_START);
    page.add_overlay(bar);
    show(page, 400, 600);
    const auto picture = gtk::drawToPng(window_, "toolkit-app-bar-" + std::to_string(data->backgroundColors.size()) + ".png");
    const auto channels = [&](int y) {
      const unsigned char* p = picture->get_data() + y * picture->get_stride() + 390 * 4;
      return std::array<int, 3>{p[2], p[1], p[0]};
    };
    const auto over = [](ulo::Color c) {
      const ulo::Color shown = c.withOpacity(0.8);
      const auto mix = [&](int v) { return static_cast<int>(std::lround(v * shown.alpha() / 255.0)); };
      return std::array<int, 3>{mix(c.red()), mix(c.green()), mix(c.blue())};
    };
    std::vector<ulo::Color> colors(data->backgroundColors.begin(), data->backgroundColors.end());
    const int h = bar.get_allocated_height();
    const auto near = [](std::array<int, 3> a, std::array<int, 3> b) {
      for (int i = 0; i < 3; ++i) {
        if (std::abs(a[i] - b[i]) > 3) return false;
      }
      return true;
    };
    EXPECT_TRUE(near(channels(0), over(colors[0])));
    EXPECT_TRUE(near(channels(h - 1), over(ulo::appBarLowerColor(colors.data(), colors.size(), h, 600))));
    EXPECT_TRUE(near(channels(h + 2), {0, 0, 0})) << "the page below the bar";
    if (colors.size() == 2) {
      EXPECT_FALSE(near(channels(0), channels(h - 1))) << "a gradient";
    }
    window_.remove();
  }
}

// A title too long for the bar shrinks to fit, whole; the web page's (not fitted) is cut with an ellipsis.
// Either stays one line high from the bar's first showing.
TEST_F(ToolkitViews, AppBarShrinksALongTitleToFitUnlessItIsCut) {
  const std::string title = "A list whose name is far too long for the bar of a narrow window";
  for (const bool fitted : {true, false}) {
    SCOPED_TRACE(fitted);
    ulo::BrindleSliverAppBar bar(theme(), title, {}, ulo::AppBarLeading::back, [] {}, "", fitted);
    bar.set_valign(Gtk::ALIGN_START);
    show(bar, 360, 100);
    (void)gtk::drawToPng(window_, std::string("toolkit-app-bar-long-title-") + (fitted ? "fitted" : "cut") + ".png");
    Gtk::Label& label = bar.title();
    const int w = label.get_allocated_width(), h = label.get_allocated_height();
    ASSERT_LT(w, 360);
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w, h);
    gtk_widget_draw(GTK_WIDGET(label.gobj()), Cairo::Context::create(surface)->cobj());
    surface->flush();
    int right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (surface->get_data()[y * surface->get_stride() + x * 4 + 3] == 0) continue;
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    Pango::Rectangle ink, logical;
    label.get_layout()->get_pixel_extents(ink, logical);
    int minimum = 0, natural = 0;
    label.get_preferred_height(minimum, natural);
    EXPECT_EQ(natural, logical.get_height()) << "asks for one line";
    if (!fitted) {
      EXPECT_TRUE(label.get_layout()->is_ellipsized());
    }
    EXPECT_GT(right, w * 9 / 10) << "the text reaches the end of its room";
    if (fitted) {
      EXPECT_LT(bottom - top + 1, ink.get_height() * 3 / 4) << "drawn smaller";
    }
    window_.remove();
  }
}

// The desktop's animations on for one test: the glides then follow the window's frames.
class WithAnimations {
 public:
  WithAnimations() : was_(Gtk::Settings::get_default()->property_gtk_enable_animations()) {
    Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  }
  ~WithAnimations() { Gtk::Settings::get_default()->property_gtk_enable_animations() = was_; }
  WithAnimations(const WithAnimations&) = delete;
  WithAnimations& operator=(const WithAnimations&) = delete;

 private:
  bool was_;
};

// The chevron as drawn, alone on a clear picture.
std::vector<unsigned char> drawn(Gtk::Widget& w) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w.get_allocated_width(), w.get_allocated_height());
  gtk_widget_draw(w.gobj(), Cairo::Context::create(surface)->cobj());
  surface->flush();
  std::vector<unsigned char> alpha;
  for (int y = 0; y < surface->get_height(); ++y) {
    for (int x = 0; x < surface->get_width(); ++x) alpha.push_back(surface->get_data()[y * surface->get_stride() + x * 4 + 3]);
  }
  return alpha;
}

// A collapsed card shows only its header with the chevron turned half a turn (upwards); a tap opens the body
// gliding to the children's height while the chevron turns down, and a second tap closes it again, the
// children then out of reach of the keyboard.
TEST_F(ToolkitViews, ExpansionCardGlidesOpenAndTurnsItsChevron) {
  auto* entry = Gtk::manage(new Gtk::Entry());
  ulo::ExpansionCard card(theme(), "Media", {ulo::styledLabel("Autoplay videos", ""), entry}, true);
  card.set_valign(Gtk::ALIGN_START);
  show(card, 400, 400);
  Gtk::Widget& chevron = card.chevron();
  const int w = chevron.get_allocated_width(), h = chevron.get_allocated_height();
  const std::vector<unsigned char> up = drawn(chevron);
  // The chevron's button: 1.5 × base at the left and right, base above and below, nothing outside it.
  const int base = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(theme()).base);
  Gtk::Button& button = card.toggleButton();
  const Gtk::Border padding = button.get_style_context()->get_padding(button.get_state_flags());
  EXPECT_EQ(padding.get_left(), base * 3 / 2);
  EXPECT_EQ(padding.get_right(), base * 3 / 2);
  EXPECT_EQ(padding.get_top(), base);
  EXPECT_EQ(padding.get_bottom(), base);
  EXPECT_EQ(button.get_margin_start(), 0);
  EXPECT_EQ(button.get_margin_end(), 0);
  EXPECT_EQ(button.get_allocated_width(), w + 3 * base);
  // Closed, the card ends with its header.
  const auto headerOnly = [&] {
    return !card.body().get_mapped() && card.get_allocated_height() == card.get_children().front()->get_allocated_height();
  };
  EXPECT_TRUE(headerOnly());
  EXPECT_FALSE(entry->get_mapped());

  {
    WithAnimations animations;
    gtk::pointerClick(card.toggleButton());
    EXPECT_FALSE(card.collapsed());
    // Half-way the body is part of the way open.
    ASSERT_TRUE(testing::runUntil([&] { return card.openness() > 0.2 && card.openness() < 0.8; }));
    gtk::waitForPaint(card);
    ASSERT_TRUE(testing::runUntil([&] { return card.openness() >= 1; }));
  }
  gtk::waitForPaint(card);
  int minimum = 0, natural = 0;
  static_cast<Gtk::Bin&>(card.body()).get_child()->get_preferred_height_for_width(card.get_allocated_width(), minimum,
                                                                                   natural);
  EXPECT_EQ(card.body().get_allocated_height(), natural);
  EXPECT_TRUE(entry->get_mapped());
  const std::vector<unsigned char> down = drawn(chevron);
  // Open, the chevron is the collapsed one turned half a turn about its middle.
  ASSERT_EQ(up.size(), down.size());
  int differing = 0, turnedAway = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int here = down[y * w + x], turned = up[(h - 1 - y) * w + (w - 1 - x)], same = up[y * w + x];
      if (std::abs(here - turned) > 8) ++differing;
      if (std::abs(here - same) > 8) ++turnedAway;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(turnedAway, 10) << "the chevron points the other way";
  ASSERT_TRUE(sheet_.apply(testing::builtInDarkTheme()));
  gtk::screenshot(window_, "toolkit-expansion-card-open-dark");
  ASSERT_TRUE(sheet_.apply(testing::builtInLightTheme()));
  gtk::screenshot(window_, "toolkit-expansion-card-open-light");

  // Closing, the chevron turns back with ease-out in time too (the body's frames run their curves backwards):
  // more than half-way round at half time.
  {
    WithAnimations animations;
    card.toggle();
    std::vector<std::pair<double, double>> seen;  // openness, turns
    ASSERT_TRUE(testing::runUntil([&] {
      seen.emplace_back(card.openness(), card.chevronTurns());
      return card.openness() <= 0;
    }));
    int checked = 0;
    for (const auto& [openness, turns] : seen) {
      if (openness <= 0.1 || openness >= 0.9) continue;
      ++checked;
      EXPECT_NEAR(turns, 0.5 * ulo::transform(ulo::Curve::easeOut, 1 - openness), 1e-6) << "at " << openness;
    }
    EXPECT_GT(checked, 0) << "seen on the way";
  }
  EXPECT_DOUBLE_EQ(card.chevronTurns(), 0.5);
  card.toggle();  // animations off: at once
  gtk::waitForPaint(card);
  EXPECT_EQ(card.chevronTurns(), 0);
  card.toggle();
  gtk::waitForPaint(card);
  EXPECT_TRUE(headerOnly());
  EXPECT_FALSE(entry->get_mapped()) << "no keyboard stop inside a closed card";
  window_.remove();
}

// A dialog whose content grows glides to its new height rather than jumping; with the desktop's animations off
// it takes the new height at once.
TEST_F(ToolkitViews, DialogGlidesToANewSize) {
  auto* rows = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  rows->pack_start(*ulo::styledLabel("English", ""), Gtk::PACK_SHRINK);
  ulo::UloDialogOptions options;
  options.title = "Language";
  options.content = rows;
  ulo::UloDialog dialog(theme(), options);
  dialog.set_halign(Gtk::ALIGN_CENTER);
  dialog.set_valign(Gtk::ALIGN_START);
  show(dialog, 800, 900);
  const int before = dialog.get_allocated_height();
  const auto add = [&](int count) {
    for (int i = 0; i < count; ++i) {
      auto* row = ulo::styledLabel("Language " + std::to_string(i), "");
      row->set_size_request(-1, 40);
      row->show();
      rows->pack_start(*row, Gtk::PACK_SHRINK);
    }
  };
  {
    WithAnimations animations;
    add(5);
    std::vector<int> heights;
    ASSERT_TRUE(testing::runUntil([&] {
      gtk::waitForPaint(dialog);
      heights.push_back(dialog.get_allocated_height());
      return !dialog.animatedSize().animating() && heights.back() >= before + 200;
    }));
    EXPECT_TRUE(std::any_of(heights.begin(), heights.end(), [&](int h) { return h > before && h < before + 200; }))
        << "seen on the way";
    EXPECT_TRUE(std::is_sorted(heights.begin(), heights.end())) << "growing only";
  }
  const int grown = dialog.get_allocated_height();
  add(2);
  gtk::waitForPaint(dialog);
  testing::runUntilIdle();
  EXPECT_EQ(dialog.get_allocated_height(), grown + 80) << "at once without animations";
  window_.remove();
}

// The opacity `widget` shows with, its own and that of every view around it up to `top`.
double shownOpacity(Gtk::Widget& widget, Gtk::Widget& top) {
  double opacity = 1;
  for (Gtk::Widget* w = &widget; w != nullptr && w != &top; w = w->get_parent()) opacity *= w->get_opacity();
  return opacity;
}

// A filter entry's "+" button fades in once the field holds text and out again when it is emptied, over
// the theme's short duration; gone, it takes no room and no clicks.
TEST_F(ToolkitViews, FilterEntryAddButtonFadesInAndOut) {
  ulo::FilterListEntry entry(theme(), "hashtags", {}, [](const std::string&) {}, [](std::size_t) {});
  entry.set_valign(Gtk::ALIGN_START);
  show(entry, 400, 200);
  auto* add = gtk::find<ulo::UloButton>(entry, [](ulo::UloButton&) { return true; });
  ASSERT_NE(add, nullptr);
  EXPECT_FALSE(add->get_mapped());
  WithAnimations animations;
  for (const char* text : {"gtk", ""}) {
    SCOPED_TRACE(text);
    const bool coming = *text != '\0';
    entry.entry().set_text(text);
    std::vector<double> seen;
    ASSERT_TRUE(testing::runUntil([&] {
      gtk::waitForPaint(entry);
      seen.push_back(add->get_mapped() ? shownOpacity(*add, entry) : 0.0);
      return seen.back() == (coming ? 1.0 : 0.0);
    }));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double o) { return o > 0 && o < 1; })) << "faded";
    EXPECT_TRUE(coming ? std::is_sorted(seen.begin(), seen.end()) : std::is_sorted(seen.rbegin(), seen.rend()));
  }
  EXPECT_FALSE(add->get_mapped());
  window_.remove();
}

// A filter entry's label stands in the field, 14 px, rather than a placeholder that typing hides; once the field
// holds text the label floats onto the outline and stays shown. The "+" button stands inside the outline.
TEST_F(ToolkitViews, FilterEntryLabelFloatsOntoItsOutline) {
  ulo::FilterListEntry entry(theme(), "hashtags", {}, [](const std::string&) {}, [](std::size_t) {});
  entry.set_valign(Gtk::ALIGN_START);
  show(entry, 400, 200);
  window_.unset_focus();  // the window's only field took the focus
  gtk::waitForPaint(entry);
  EXPECT_EQ(entry.entry().get_placeholder_text(), "");
  Gtk::Label& label = entry.field().label();
  EXPECT_EQ(label.get_text(), "hashtags");
  EXPECT_TRUE(label.get_mapped());
  EXPECT_FALSE(entry.field().floating());
  const auto pixels = [](Gtk::Label& l) {
    const Pango::FontDescription font = l.get_style_context()->get_font(l.get_state_flags());
    return static_cast<double>(font.get_size()) / PANGO_SCALE * (font.get_size_is_absolute() ? 1.0 : 96.0 / 72.0);
  };
  EXPECT_NEAR(pixels(label), 14, 0.1);
  // Overlaid, the label lives in a window of its own: its place is measured in the field.
  const auto labelY = [&] {
    int x = 0, y = 0;
    return label.translate_coordinates(entry.field(), 0, 0, x, y) ? y : -1;
  };
  const int restingY = labelY();
  EXPECT_GT(restingY, 0);
  entry.entry().set_text("gtk");
  ASSERT_TRUE(testing::runUntil([&] {
    gtk::waitForPaint(entry);
    return entry.showsAddButton() && labelY() >= 0 && labelY() < restingY;
  }));
  EXPECT_TRUE(entry.field().floating());
  EXPECT_TRUE(label.get_mapped());
  auto* add = gtk::find<ulo::UloButton>(entry, [](ulo::UloButton&) { return true; });
  ASSERT_NE(add, nullptr);
  int x = 0, y = 0;
  ASSERT_TRUE(add->translate_coordinates(entry.field(), 0, 0, x, y));
  const Gtk::Allocation outline = entry.entry().get_parent()->get_allocation();
  const Gtk::Allocation own = entry.field().get_allocation();
  EXPECT_GE(x, outline.get_x() - own.get_x());
  EXPECT_LE(x + add->get_allocated_width(), outline.get_x() - own.get_x() + outline.get_width());
  EXPECT_TRUE(add->is_ancestor(*entry.entry().get_parent())) << "inside the outline";
  window_.remove();
}

// Switching from one child to another, the new one fades in along ease-in while the old one fades out along
// ease-out played back, both on one clock: in every frame the two opacities belong to the same moment. The
// switcher is as large as the larger while both show, then as the new one.
TEST_F(ToolkitViews, AnimatedSwitcherCrossFadesEaseInAndEaseOut) {
  ulo::UloAnimatedSwitcher switcher(theme());
  auto* small = ulo::styledLabel("1", "");
  auto* large = ulo::styledLabel("a much longer text", "");
  switcher.setChild(small);
  switcher.set_halign(Gtk::ALIGN_START);
  switcher.set_valign(Gtk::ALIGN_START);
  show(switcher, 400, 200);
  const int smallWidth = switcher.get_allocated_width();
  WithAnimations animations;
  switcher.setChild(large);
  int pairs = 0;
  ASSERT_TRUE(testing::runUntil([&] {
    gtk::waitForPaint(switcher);
    const double in = large->get_opacity();
    const double out = small->get_visible() ? small->get_opacity() : 0.0;
    if (in > 0.05 && in < 0.95) {
      // The moment at which ease-in gives `in`.
      double lo = 0, hi = 1;
      for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (ulo::transform(ulo::Curve::easeIn, mid) < in ? lo : hi) = mid;
      }
      EXPECT_NEAR(out, ulo::transform(ulo::Curve::easeOut, 1 - lo), 0.03) << "incoming at " << in;
      EXPECT_GE(switcher.get_allocated_width(), large->get_allocated_width());
      ++pairs;
    }
    return !switcher.switching();
  }));
  EXPECT_GT(pairs, 0);
  EXPECT_FALSE(small->get_visible()) << "the old child has left";
  EXPECT_EQ(large->get_opacity(), 1.0);
  switcher.setChild(nullptr);
  ASSERT_TRUE(testing::runUntil([&] { return !switcher.switching(); }));
  gtk::waitForPaint(window_);
  int minimum = 0, natural = 0;
  switcher.get_preferred_width(minimum, natural);
  EXPECT_EQ(natural, 0) << "empty, it takes no room";
  switcher.setChild(small);
  ASSERT_TRUE(testing::runUntil([&] { return !switcher.switching(); }));
  gtk::waitForPaint(window_);
  EXPECT_EQ(switcher.get_allocated_width(), smallWidth) << "a child given again comes back";
  window_.remove();
}

// A click on a page or a dialog that no control takes (a plain text, an empty part) takes the keyboard
// focus away from the field; a click in the field keeps it there.
TEST_F(ToolkitViews, AClickOutsideAnyControlDropsTheFocus) {
  struct Case {
    const char* name;
    std::function<Gtk::Widget*(Gtk::Widget& column)> frame;
  };
  const Case cases[] = {
      {"page", [](Gtk::Widget& column) -> Gtk::Widget* { return Gtk::manage(new ulo::BrindleScaffold(column)); }},
      {"dialog",
       [](Gtk::Widget& column) -> Gtk::Widget* {
         ulo::UloDialogOptions options;
         options.title = "Mute";
         options.content = &column;
         return Gtk::manage(new ulo::UloDialog(theme(), options));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
    auto* field = Gtk::manage(new Gtk::Entry());
    auto* text = ulo::styledLabel("Words you mute are hidden from your timelines.", "");
    text->set_size_request(-1, 80);
    column->pack_start(*field, Gtk::PACK_SHRINK);
    column->pack_start(*text, Gtk::PACK_SHRINK);
    show(*c.frame(*column), 400, 400);
    field->grab_focus();
    ASSERT_EQ(window_.get_focus(), field);
    gtk::pointerClick(*field, 10, field->get_allocated_height() / 2);
    EXPECT_EQ(window_.get_focus(), field) << "a click in the field";
    gtk::pointerClick(*text);
    testing::runUntilIdle();
    EXPECT_EQ(window_.get_focus(), nullptr) << "a click on the text";
    window_.remove();
  }
}

TEST_F(ToolkitViews, RadioDialogTileReportsOnlyANewChoice) {
  enum class Engine { google, deeplx, none };
  const std::vector<std::pair<Engine, std::string>> engines{
      {Engine::google, "Google"}, {Engine::deeplx, "DeepLX"}, {Engine::none, "Off"}};
  std::vector<Engine> changes;
  OverlayHost host;
  auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  ulo::BrindleRadioDialogTile<Engine> tile(theme(), "Translation engine", "Translate with", engines, Engine::deeplx,
                                           [&](const Engine& e) { changes.push_back(e); });
  column->pack_start(tile, Gtk::PACK_SHRINK);
  host.add(*column);
  show(host, 480, 360);
  ASSERT_NE(tile.subtitleLabel(), nullptr);
  EXPECT_EQ(tile.subtitleLabel()->get_text(), "DeepLX") << "the row names the current choice";

  // Windows on screen (the pointer's passing makes GTK's own hidden tooltip window).
  const auto shownWindows = [] {
    const auto all = Gtk::Window::list_toplevels();
    return std::count_if(all.begin(), all.end(), [](Gtk::Window* w) { return w->get_visible(); });
  };
  const auto windows = shownWindows();
  gtk::pointerClick(tile);
  ASSERT_EQ(host.dialogCount(), 1u) << "a tap opens the dialog on the window's dialog stack";
  EXPECT_EQ(shownWindows(), windows) << "no window of its own";
  auto* dialog = gtk::find<ulo::UloDialog>(host, [](auto&) { return true; });
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(gtk::findLabel(*dialog, "Translate with"), nullptr);
  std::vector<std::string> rows;
  gtk::find<ulo::UloRadioTile>(*dialog, [&](ulo::UloRadioTile& r) {
    rows.push_back(r.titleLabel()->get_text());
    return false;
  });
  EXPECT_EQ(rows, (std::vector<std::string>{"Google", "DeepLX", "Off"}));
  gtk::screenshot(window_, "toolkit-radio-dialog");

  tile.choose(1);  // the current choice
  EXPECT_EQ(host.dialogCount(), 0u) << "the dialog closes";
  EXPECT_TRUE(changes.empty());
  tile.openDialog();
  tile.choose(0);
  EXPECT_EQ(changes, std::vector<Engine>{Engine::google});
  testing::runUntilIdle();

  // Escape closes it without a choice; the row can open it again.
  ASSERT_NE(tile.openDialog(), nullptr);
  gtk::pressKey(window_, GDK_KEY_Escape);
  EXPECT_EQ(host.dialogCount(), 0u);
  EXPECT_EQ(changes.size(), 1u);
  ASSERT_NE(tile.openDialog(), nullptr);
  tile.choose(2);
  EXPECT_EQ(changes.back(), Engine::none);
  testing::runUntilIdle();

  // A row that goes while its dialog is open takes the dialog with it; nothing calls into the gone row.
  auto* passing = new ulo::BrindleRadioDialogTile<Engine>(theme(), "Engine", "Translate with", engines, Engine::none,
                                                          [&](const Engine& e) { changes.push_back(e); });
  column->pack_start(*passing, Gtk::PACK_SHRINK);
  passing->show();
  ASSERT_NE(passing->openDialog(), nullptr);
  delete passing;
  EXPECT_EQ(host.dialogCount(), 0u);
  testing::runUntilIdle();
  EXPECT_EQ(changes.size(), 2u);
  window_.remove();
}

TEST_F(ToolkitViews, ConnectionCountShowsTheExactNumberOnlyWhenShortened) {
  const auto label = [](const std::string& text) { return Gtk::manage(new Gtk::Label(text)); };
  Gtk::Widget* small = ulo::connectionCount(999, label);
  Gtk::Widget* large = ulo::connectionCount(1234, label);
  EXPECT_EQ(dynamic_cast<Gtk::Label*>(small)->get_text(), "999");
  EXPECT_EQ(small->get_tooltip_text(), "");
  EXPECT_EQ(dynamic_cast<Gtk::Label*>(large)->get_text(), "1.2K");
  EXPECT_EQ(large->get_tooltip_text(), "1,234");
  delete small;
  delete large;
}

TEST_F(ToolkitViews, ReorderHandleStartsAtThePress) {
  std::vector<std::string> events;
  ulo::BrindleReorderableDragStartListener handle(
      theme(), 2,
      {.onStart = [&](int i) { events.push_back("start " + std::to_string(i)); },
       .onMove = [&](int i, double) { events.push_back("move " + std::to_string(i)); },
       .onEnd = [&](int i, double) { events.push_back("end " + std::to_string(i)); }});
  show(handle, 40, 40);
  gtk::clickAt(handle, 10, 10);
  EXPECT_EQ(events, std::vector<std::string>{"start 2"}) << "no long press needed";
  gtk::releaseAt(handle, 10, 10);
  EXPECT_EQ(events.back(), "end 2");
}

// The hexadecimal field is dense, 8 pixels inside on every side. Beside the area (landscape) the swatch and the
// sliders touch; under it (portrait) a `spacing` gap stands between them.
TEST_F(ToolkitViews, ColorPickerHexFieldIsDenseAndTheSwatchTouchesTheSlidersInLandscape) {
  for (const bool landscape : {true, false}) {
    SCOPED_TRACE(landscape ? "landscape" : "portrait");
    ulo::ColorPickerOptions options;
    options.color = ulo::Color(0xFF2080FF);
    options.areaSize = 200;
    options.spacing = 16;
    options.landscape = landscape;
    ulo::ColorPicker picker(theme(), options);
    picker.set_valign(Gtk::ALIGN_START);
    show(picker, 600, 500);
    Gtk::Entry& hex = picker.hexField();
    const Gtk::Border padding = hex.get_style_context()->get_padding(hex.get_state_flags());
    EXPECT_EQ(padding.get_left(), 8);
    EXPECT_EQ(padding.get_right(), 8);
    EXPECT_EQ(padding.get_top(), 8);
    EXPECT_EQ(padding.get_bottom(), 8);
    auto* slider = gtk::find<Gtk::Widget>(picker, [](Gtk::Widget& w) {
      return w.get_style_context()->has_class("color-slider");
    });
    ASSERT_NE(slider, nullptr);
    Gtk::Widget* column = slider->get_parent();
    auto* row = dynamic_cast<Gtk::Container*>(column->get_parent());
    ASSERT_NE(row, nullptr);
    Gtk::Widget* swatch = row->get_children().front();
    EXPECT_EQ(swatch->get_allocated_width(), 50);
    EXPECT_EQ(column->get_allocation().get_x() - (swatch->get_allocation().get_x() + swatch->get_allocated_width()),
              landscape ? 0 : 16);
    window_.remove();
  }
}

TEST_F(ToolkitViews, ColorPickerTakesTypedHexadecimalColours) {
  std::vector<ulo::Color> reported;
  ulo::ColorPickerOptions options;
  options.color = ulo::Color(0xFFFF0000);
  options.enableAlpha = true;
  options.onColorChanged = [&](ulo::Color c) { reported.push_back(c); };
  ulo::ColorPicker picker(theme(), options);
  EXPECT_EQ(picker.sliderCount(), 2) << "hue and opacity";
  EXPECT_EQ(picker.hexField().get_text(), "#ff0000ff");

  struct Case {
    const char* typed;
    const char* shown;
    std::optional<std::uint32_t> color;
  };
  const std::vector<Case> cases = {
      {"#00ff0080", "#00ff0080", 0x8000FF00},  // alpha typed last
      {"00ff0080", "00ff0080", 0x00FF0080},    // without "#" read alpha first
      {"#0F0", "#0f0", 0xFF00FF00},            // shown in lower case, kept short as typed
      {"#12345", "#12345", std::nullopt},      // five digits: nothing, the colour stays
      {"#abcdef123", "#abcdef12", 0x12ABCDEF}, // a ninth digit is dropped
      {"#ab!cd", "#ab", std::nullopt},         // everything from a bad character goes
  };
  for (const Case& c : cases) {
    reported.clear();
    const ulo::Color before = picker.color();
    picker.hexField().set_text(c.typed);
    EXPECT_EQ(picker.hexField().get_text(), c.shown) << c.typed;
    if (c.color) {
      ASSERT_EQ(reported.size(), 1u) << c.typed;
      EXPECT_EQ(reported.back(), ulo::Color(*c.color)) << c.typed;
      EXPECT_EQ(picker.color(), ulo::Color(*c.color)) << c.typed;
    } else {
      EXPECT_TRUE(reported.empty()) << c.typed;
      EXPECT_EQ(picker.color(), before) << c.typed;
    }
  }
  // A change in the area rewrites the field.
  picker.pickInArea(1, 1);
  EXPECT_EQ(picker.hexField().get_text(), ulo::hexText(picker.color(), true));

  ulo::ColorPickerOptions plain;
  plain.color = ulo::Color(0xFF336699);
  ulo::ColorPicker opaque(theme(), plain);
  EXPECT_EQ(opaque.sliderCount(), 1);
  EXPECT_EQ(opaque.hexField().get_text(), "#336699");
  opaque.pickOnSlider(0, 0);  // hue to red, saturation and value kept
  ulo::HsvColor red = ulo::HsvColor::fromColor(ulo::Color(0xFF336699));
  red.hue = 0;
  EXPECT_EQ(opaque.color(), red.toColor());
}

TEST_F(ToolkitViews, ColorPickerDialogDiscardsSelectsOrYieldsNothing) {
  OverlayHost host;
  auto* page = Gtk::manage(new Gtk::Box());
  host.add(*page);
  show(host, 900, 700);
  const ulo::Color start(0xFF1DA1F2);
  struct Run {
    std::vector<ulo::Color> changes;
    std::vector<std::optional<ulo::Color>> closed;
  };
  const auto open = [&](Run& run) {
    return ulo::showColorPickerDialog(*page, theme(), start, false,
                                      [&run](ulo::Color c) { run.changes.push_back(c); },
                                      [&run](std::optional<ulo::Color> c) { run.closed.push_back(c); });
  };
  const auto dialog = [&] { return gtk::find<ulo::ColorPickerDialog>(host, [](auto&) { return true; }); };

  Run discarded;
  auto shown = open(discarded);
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(host.dialogCount(), 1u);
  gtk::waitForPaint(window_);
  gtk::drawToPng(window_, "toolkit-color-picker-dialog.png");
  dialog()->picker().pickInArea(0.2, 0.9);
  dialog()->picker().pickOnSlider(0, 0.8);
  EXPECT_EQ(discarded.changes.size(), 2u) << "every change is reported for a preview";
  ASSERT_NE(gtk::findButton(*dialog(), "discard"), nullptr);
  gtk::pointerClick(*gtk::findButton(*dialog(), "discard"));
  EXPECT_EQ(discarded.closed, (std::vector<std::optional<ulo::Color>>{start}));
  EXPECT_FALSE(shown->isOpen());
  testing::runUntilIdle();

  Run selected;
  shown = open(selected);
  dialog()->picker().hexField().set_text("#ff8800");
  ASSERT_NE(gtk::findButton(*dialog(), "select"), nullptr);
  gtk::pointerClick(*gtk::findButton(*dialog(), "select"));
  EXPECT_EQ(selected.closed, (std::vector<std::optional<ulo::Color>>{ulo::Color(0xFFFF8800)}));
  testing::runUntilIdle();

  Run escaped;
  shown = open(escaped);
  dialog()->picker().hexField().set_text("#000000");
  gtk::pressKey(window_, GDK_KEY_Escape);
  EXPECT_EQ(escaped.closed, (std::vector<std::optional<ulo::Color>>{std::nullopt}));
  EXPECT_EQ(host.dialogCount(), 0u);
  testing::runUntilIdle();
  window_.remove();
}

TEST_F(ToolkitViews, ShimmerSweepsTheSecondaryColourOverThePlaceholders) {
  EXPECT_EQ(ulo::shimmerPhase(0us), 0);
  EXPECT_EQ(ulo::shimmerPhase(750ms), 0.5);
  EXPECT_EQ(ulo::shimmerPhase(1500ms), 0) << "one sweep every 1500 ms";
  EXPECT_EQ(ulo::shimmerPhase(1875ms), 0.25);

  // Animations off: the highlight rests in the middle of the sweep.
  Gtk::Widget* shimmer = ulo::loadingShimmer(theme(), ulo::PlaceholderKind::user, 1);
  show(*shimmer, 600, 120);
  const auto picture = gtk::drawToPng(window_, "toolkit-shimmer.png");
  const auto pixel = [&](int x, int y) {
    const unsigned char* p = picture->get_data() + y * picture->get_stride() + x * 4;
    return std::array<int, 3>{p[2], p[1], p[0]};
  };
  const auto distance = [](std::array<int, 3> a, ulo::Color b) {
    return std::abs(a[0] - b.red()) + std::abs(a[1] - b.green()) + std::abs(a[2] - b.blue());
  };
  // The user placeholder's first bar: 15 high, starting after the avatar; sample its row.
  const Gtk::Allocation a = shimmer->get_allocation();
  const int y = a.get_y() + 7;
  const ulo::Color secondary = theme().colorScheme.secondary;
  int nearest = 0;
  int best = 1 << 30;
  for (int x = a.get_x(); x < a.get_x() + a.get_width(); ++x) {
    const int d = distance(pixel(x, y), secondary);
    if (d < best) best = d, nearest = x;
  }
  EXPECT_LT(best, 60) << "the highlight takes the secondary colour ";
  EXPECT_NEAR(nearest, a.get_x() + a.get_width() / 2, a.get_width() * 0.1) << "in the middle of the sweep";
  EXPECT_GT(distance(pixel(a.get_x() + 70, y), secondary), 3 * best + 30) << "away from it, the grey block";
}

// The blocks of a placeholder as rows and columns of single blocks lay them out: the picture a placeholder
// card, painted by one widget, must match.
Gtk::Widget* boxedPlaceholder(const ulo::ThemeData& t, ulo::PlaceholderKind kind, double fontSizeDelta) {
  const int base = static_cast<int>(std::lround(ulo::UloSpacingThemeExtension::spacing(t).base));
  const int small = static_cast<int>(std::lround(ulo::UloSpacingThemeExtension::spacing(t).small));
  const auto box = [](Gtk::Orientation o, int spacing) { return Gtk::manage(new Gtk::Box(o, spacing)); };
  const auto bars = [&](Gtk::Box& lines, std::initializer_list<double> factors) {
    for (double f : factors) lines.pack_start(*ulo::placeholderBox(0, 15, f), Gtk::PACK_SHRINK);
  };
  const auto circle = [](int size) { return ulo::placeholderBox(size, size, {}, true); };
  switch (kind) {
    case ulo::PlaceholderKind::tweet: {
      auto* outer = box(Gtk::ORIENTATION_VERTICAL, 0);
      auto* head = box(Gtk::ORIENTATION_HORIZONTAL, base);
      head->pack_start(*circle(42), Gtk::PACK_SHRINK);
      auto* lines = box(Gtk::ORIENTATION_VERTICAL, small);
      lines->set_valign(Gtk::ALIGN_CENTER);
      bars(*lines, {0.75, 0.5});
      head->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
      outer->pack_start(*head, Gtk::PACK_SHRINK);
      outer->pack_start(*ulo::verticalSpacer(t), Gtk::PACK_SHRINK);
      auto* body = box(Gtk::ORIENTATION_VERTICAL, small);
      bars(*body, {0.6, 1, 0.8});
      outer->pack_start(*body, Gtk::PACK_SHRINK);
      return outer;
    }
    case ulo::PlaceholderKind::user: {
      auto* outer = box(Gtk::ORIENTATION_HORIZONTAL, base);
      Gtk::Widget* avatar = circle(42);
      avatar->set_valign(Gtk::ALIGN_START);
      outer->pack_start(*avatar, Gtk::PACK_SHRINK);
      auto* lines = box(Gtk::ORIENTATION_VERTICAL, small);
      bars(*lines, {0.75, 0.3, 1});
      outer->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
      return outer;
    }
    case ulo::PlaceholderKind::trends: {
      auto* outer = box(Gtk::ORIENTATION_HORIZONTAL, 2 * base);
      outer->pack_start(*circle(28), Gtk::PACK_SHRINK);
      auto* lines = box(Gtk::ORIENTATION_VERTICAL, small);
      lines->set_valign(Gtk::ALIGN_CENTER);
      bars(*lines, {0.75, 0.3});
      outer->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
      return outer;
    }
    case ulo::PlaceholderKind::infoRow: {
      auto* outer = box(Gtk::ORIENTATION_HORIZONTAL, base);
      auto* avatarColumn = box(Gtk::ORIENTATION_HORIZONTAL, 0);
      avatarColumn->set_size_request(static_cast<int>(std::lround(2 * (20 + fontSizeDelta))), -1);
      avatarColumn->pack_start(*circle(28), Gtk::PACK_SHRINK);
      outer->pack_start(*avatarColumn, Gtk::PACK_SHRINK);
      outer->pack_start(*ulo::placeholderBox(0, 15, 0.3), Gtk::PACK_EXPAND_WIDGET);
      return outer;
    }
  }
  return nullptr;
}

// The loading lists as laid out: the trends list keeps `base` above and below its placeholders; the info row's
// avatar column grows with the display font size, which the icon theme's size carries (20 + the delta).
TEST_F(ToolkitViews, LoadingShimmersPadTrendsAndGrowTheInfoRowWithTheFontSize) {
  const int base = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(theme()).base);
  Gtk::Widget* trends = ulo::trendsListLoadingSliver(theme());
  EXPECT_EQ(trends->get_margin_top(), base);
  EXPECT_EQ(trends->get_margin_bottom(), base);
  EXPECT_EQ(trends->get_margin_start(), 2 * base);
  EXPECT_EQ(trends->get_margin_end(), 2 * base);
  g_object_ref_sink(trends->gobj());
  g_object_unref(trends->gobj());

  for (const double delta : {0.0, 12.0}) {
    SCOPED_TRACE(delta);
    ulo::ThemeData t = theme();
    t.iconTheme.size = 20 + delta;
    auto* row = dynamic_cast<Gtk::Container*>(ulo::tweetListInfoMessageLoadingShimmer(t));
    ASSERT_NE(row, nullptr);
    Gtk::Widget* card = row->get_children().front();
    Gtk::Widget* expected = ulo::placeholder(t, ulo::PlaceholderKind::infoRow, delta);
    int width = 0, height = 0, expectedWidth = 0, expectedHeight = 0;
    card->get_size_request(width, height);
    expected->get_size_request(expectedWidth, expectedHeight);
    EXPECT_EQ(width, expectedWidth) << "laid out as a row made for the font size";
    for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(row), expected}) {
      g_object_ref_sink(w->gobj());
      g_object_unref(w->gobj());
    }
  }
}

TEST_F(ToolkitViews, PlaceholderCardPaintsTheBlocksWhereRowsOfBlocksWouldLieInBothDirections) {
  struct Case {
    ulo::PlaceholderKind kind;
    double fontSizeDelta;
    Gtk::TextDirection direction;
    const char* name;
  };
  const Case cases[] = {
      {ulo::PlaceholderKind::tweet, 0, Gtk::TEXT_DIR_LTR, "tweet"},
      {ulo::PlaceholderKind::user, 0, Gtk::TEXT_DIR_LTR, "user"},
      {ulo::PlaceholderKind::trends, 0, Gtk::TEXT_DIR_LTR, "trends"},
      {ulo::PlaceholderKind::infoRow, 0, Gtk::TEXT_DIR_LTR, "info row"},
      {ulo::PlaceholderKind::infoRow, 12, Gtk::TEXT_DIR_LTR, "info row, larger font"},
      {ulo::PlaceholderKind::tweet, 0, Gtk::TEXT_DIR_RTL, "tweet, right to left"},
      {ulo::PlaceholderKind::user, 0, Gtk::TEXT_DIR_RTL, "user, right to left"},
      {ulo::PlaceholderKind::infoRow, 12, Gtk::TEXT_DIR_RTL, "info row, right to left"},
  };
  constexpr int kWidth = 301;  // odd, so that rounding of the bars' shares shows
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The card and its boxed twin, one above the other at the same width.
    auto* pair = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0));
    Gtk::Widget* card = ulo::placeholder(theme(), c.kind, c.fontSizeDelta);
    Gtk::Widget* boxed = boxedPlaceholder(theme(), c.kind, c.fontSizeDelta);
    pair->pack_start(*card, Gtk::PACK_SHRINK);
    pair->pack_start(*boxed, Gtk::PACK_SHRINK);
    pair->set_direction(c.direction);
    card->set_direction(c.direction);
    boxed->set_direction(c.direction);
    for (Gtk::Widget* w : {card, boxed}) {
      if (auto* container = dynamic_cast<Gtk::Container*>(w)) {
        std::function<void(Gtk::Widget&)> flip = [&](Gtk::Widget& child) {
          child.set_direction(c.direction);
          if (auto* inner = dynamic_cast<Gtk::Container*>(&child)) inner->foreach(flip);
        };
        container->foreach(flip);
      }
    }
    window_.set_default_size(kWidth, 10);
    window_.resize(kWidth, 10);
    show(*pair, kWidth, 10);
    ASSERT_EQ(card->get_allocated_height(), boxed->get_allocated_height()) << "the same height";
    ASSERT_EQ(card->get_allocated_width(), boxed->get_allocated_width());
    const auto picture = gtk::drawToPng(window_, "toolkit-placeholder-card.png");
    const int cardTop = card->get_allocation().get_y();
    const int boxedTop = boxed->get_allocation().get_y();
    const int left = card->get_allocation().get_x();
    const auto at = [&](int x, int y) {
      const unsigned char* p = picture->get_data() + y * picture->get_stride() + x * 4;
      return std::array<int, 3>{p[2], p[1], p[0]};
    };
    int differing = 0;
    int painted = 0;
    const auto background = at(0, 0);
    for (int y = 0; y < card->get_allocated_height(); ++y) {
      for (int x = 0; x < card->get_allocated_width(); ++x) {
        const auto mine = at(left + x, cardTop + y);
        if (mine != at(left + x, boxedTop + y)) ++differing;
        if (mine != background) ++painted;
      }
    }
    EXPECT_EQ(differing, 0) << "pixels that differ from the boxed blocks";
    EXPECT_GT(painted, 28 * 28 / 2) << "the blocks are painted at all";
    window_.remove();
  }
}

TEST_F(ToolkitViews, PopupMenuOpensOverItsAnchorOnTheNearerSide) {
  std::vector<std::string> chosen;
  int built = 0;
  auto* bar = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL));
  auto* button = ulo::uloPopupMenuButton(
      theme(),
      [&] {
        ++built;
        return built == 1 ? std::vector<ulo::UloMenuEntry>{}
                          : std::vector<ulo::UloMenuEntry>{{"edit-copy-symbolic", "Copy link", "copy"},
                                                           {"", "Open in browser", "open"}};
      },
      [&](const std::string& v) { chosen.push_back(v); });
  bar->pack_end(*button, Gtk::PACK_SHRINK);
  // A toolbar row near the window's top, as menus are anchored in the program.
  bar->set_valign(Gtk::ALIGN_START);
  bar->set_margin_top(80);
  show(*bar, 800, 600);
  const auto menu = [&] { return ulo::openUloMenu(window_); };
  gtk::pointerClick(*button);
  EXPECT_EQ(menu(), nullptr) << "no entries: nothing opens";

  gtk::pointerClick(*button);
  ASSERT_NE(menu(), nullptr);
  EXPECT_TRUE(dynamic_cast<Gtk::Window*>(menu()->get_toplevel()) == &window_) << "no window of its own";
  gtk::waitForPaint(window_);
  testing::runUntilIdle();
  auto* view = gtk::find<ulo::UloMenuView>(*menu(), [](auto&) { return true; });
  ASSERT_NE(view, nullptr);
  // The surface (inside the view's shadow room) in the window's coordinates.
  int sx = 0, sy = 0, bx = 0, by = 0;
  view->translate_coordinates(window_, view->shadowMargin(), view->shadowMargin(), sx, sy);
  const int sw = view->get_allocated_width() - 2 * view->shadowMargin();
  button->translate_coordinates(window_, 0, 0, bx, by);
  EXPECT_EQ(sy, std::max(8 + view->shadowMargin() + 4, by)) << "the menu's top on the anchor's, with room for its shadow";
  EXPECT_EQ(sx + sw, std::min(800 - 8 - view->shadowMargin() - 4, bx + button->get_allocated_width()))
      << "closer to the right edge: right edges aligned, kept inside";
  EXPECT_EQ(sw % 56, 0);
  // The texts stand in one column, with or without an icon before them.
  std::vector<int> textX;
  gtk::find<ulo::UloListTile>(*menu(), [&](ulo::UloListTile& t) {
    int x = 0, y = 0;
    t.titleLabel()->translate_coordinates(window_, 0, 0, x, y);
    textX.push_back(x);
    return false;
  });
  ASSERT_EQ(textX.size(), 2u);
  EXPECT_EQ(textX[0], textX[1]);
  gtk::screenshot(window_, "toolkit-popup-menu");

  auto* open = gtk::find<ulo::UloListTile>(*menu(), [](ulo::UloListTile& t) { return t.titleLabel()->get_text() == "Open in browser"; });
  ASSERT_NE(open, nullptr);
  gtk::pointerClick(*open);
  EXPECT_EQ(chosen, std::vector<std::string>{"open"});
  EXPECT_EQ(menu(), nullptr) << "a choice closes the menu";

  gtk::pointerClick(*button);
  ASSERT_NE(menu(), nullptr);
  gtk::pressKey(window_, GDK_KEY_Escape);
  EXPECT_EQ(menu(), nullptr);
  EXPECT_EQ(chosen.size(), 1u) << "Escape closes without a choice";

  // The same menu in the dark theme.
  ASSERT_TRUE(sheet_.apply(testing::builtInDarkTheme()));
  ulo::showUloMenu(testing::builtInDarkTheme().themeData(), *button,
                   {{"edit-copy-symbolic", "Copy link", "copy"}, {"", "Open in browser", "open"}},
                   [](const std::string&) {});
  gtk::screenshot(window_, "toolkit-popup-menu-dark");
  gtk::pressKey(window_, GDK_KEY_Escape);
  ASSERT_TRUE(sheet_.apply(testing::builtInLightTheme()));

  gtk::pointerClick(*button);
  Gtk::Popover* shown = menu();
  ASSERT_NE(shown, nullptr);
  button->hide();  // the button leaves the screen while its menu is open
  EXPECT_EQ(menu(), nullptr) << "the menu goes with its anchor";
  // Not a pointer click: the menu left the screen with its anchor; its entry is pressed from its code.
  gtk::find<ulo::UloListTile>(*shown, [](auto&) { return true; })->activate();
  EXPECT_EQ(chosen.size(), 1u) << "a choice after the button left calls nothing";
  testing::runUntilIdle();
}

// A menu taller than its window is bounded by the window (its surface kept inside as any menu's) and its entries
// scroll: the last one is reached by scrolling, the first stays where the menu opened.
TEST_F(ToolkitViews, PopupMenuTallerThanItsWindowScrollsItsEntries) {
  auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  auto* anchor = Gtk::manage(new Gtk::Button("more"));
  anchor->set_halign(Gtk::ALIGN_START);
  column->pack_start(*anchor, Gtk::PACK_SHRINK);
  show(*column, 500, 300);
  std::vector<ulo::UloMenuEntry> entries;
  for (int i = 0; i < 20; ++i) entries.push_back({"", "Entry " + std::to_string(i), std::to_string(i)});
  std::vector<std::string> chosen;
  Gtk::Popover* menu = ulo::showUloMenu(theme(), *anchor, entries, [&](const std::string& v) { chosen.push_back(v); });
  ASSERT_NE(menu, nullptr);
  gtk::waitForPaint(window_);
  testing::runUntilIdle();
  auto* view = gtk::find<ulo::UloMenuView>(*menu, [](auto&) { return true; });
  ASSERT_NE(view, nullptr);
  int vx = 0, vy = 0;
  view->translate_coordinates(window_, 0, 0, vx, vy);
  const int margin = view->shadowMargin();
  EXPECT_GE(vy + margin, 8) << "the surface's top inside the window";
  EXPECT_LE(vy + view->get_allocated_height() - margin, 300 - 8) << "and its foot";
  auto* scroller = gtk::find<Gtk::ScrolledWindow>(*view, [](auto&) { return true; });
  ASSERT_NE(scroller, nullptr);
  const auto adjustment = scroller->get_vadjustment();
  EXPECT_GT(adjustment->get_upper(), adjustment->get_page_size()) << "more entries than room";

  const auto inWindow = [&](Gtk::Widget& entry) {
    int x = 0, y = 0;
    entry.translate_coordinates(*scroller, 0, 0, x, y);
    return y >= 0 && y + entry.get_allocated_height() <= scroller->get_allocated_height();
  };
  Gtk::Widget& first = *view->entries().front();
  Gtk::Widget& last = *view->entries().back();
  EXPECT_TRUE(inWindow(first));
  EXPECT_FALSE(inWindow(last));
  adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
  gtk::waitForPaint(window_);
  EXPECT_TRUE(inWindow(last)) << "scrolled to the end";
  gtk::pointerClick(last);
  EXPECT_EQ(chosen, std::vector<std::string>{"19"});
  testing::runUntilIdle();
  window_.remove();
}

// The menu's surface is the popup-menu theme's colour up to its edge: no outline around it.
TEST_F(ToolkitViews, PopupMenuSurfaceHasNoOutline) {
  auto* anchor = Gtk::manage(new Gtk::Button("more"));
  anchor->set_halign(Gtk::ALIGN_START);
  anchor->set_valign(Gtk::ALIGN_START);
  show(*anchor, 500, 300);
  Gtk::Popover* menu = ulo::showUloMenu(theme(), *anchor, {{"", "Copy link", "copy"}, {"", "Share", "share"}},
                                        [](const std::string&) {});
  ASSERT_NE(menu, nullptr);
  gtk::waitForPaint(window_);
  testing::runUntilIdle();
  auto* view = gtk::find<ulo::UloMenuView>(*menu, [](auto&) { return true; });
  ASSERT_NE(view, nullptr);
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, view->get_allocated_width(),
                                             view->get_allocated_height());
  gtk_widget_draw(GTK_WIDGET(view->gobj()), Cairo::Context::create(surface)->cobj());
  surface->flush();
  const int margin = view->shadowMargin();
  const ulo::Color colour = theme().popupMenuTheme.color;
  // The edges along the second entry, where no corner rounds them and the first entry's focus ring is not:
  // the left and right columns, the bottom row.
  const int w = view->get_allocated_width() - 2 * margin, h = view->get_allocated_height() - 2 * margin;
  for (const auto& [x, y] : {std::pair{margin, margin + h * 3 / 4}, std::pair{margin + w - 1, margin + h * 3 / 4},
                             std::pair{margin + w / 2, margin + h - 1}}) {
    SCOPED_TRACE(::testing::Message() << x << "," << y);
    const unsigned char* p = surface->get_data() + y * surface->get_stride() + x * 4;
    EXPECT_NEAR(p[2], colour.red(), 2);
    EXPECT_NEAR(p[1], colour.green(), 2);
    EXPECT_NEAR(p[0], colour.blue(), 2);
  }
  gtk::pressKey(window_, GDK_KEY_Escape);
  testing::runUntilIdle();
  window_.remove();
}

TEST_F(ToolkitViews, PopupMenuOfAnAnchorAtTheBottomLeftStaysInsideTheWindow) {
  auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  auto* anchor = Gtk::manage(new Gtk::Button("more"));
  anchor->set_halign(Gtk::ALIGN_START);
  column->pack_end(*anchor, Gtk::PACK_SHRINK);
  show(*column, 500, 300);
  std::vector<ulo::UloMenuEntry> entries;
  for (int i = 0; i < 4; ++i) entries.push_back({"", "Entry " + std::to_string(i), std::to_string(i)});
  Gtk::Popover* menu = ulo::showUloMenu(theme(), *anchor, entries, [](const std::string&) {});
  ASSERT_NE(menu, nullptr);
  gtk::waitForPaint(window_);
  testing::runUntilIdle();
  auto* view = gtk::find<ulo::UloMenuView>(*menu, [](auto&) { return true; });
  int vx = 0, vy = 0, ax = 0, ay = 0;
  view->translate_coordinates(window_, 0, 0, vx, vy);
  anchor->translate_coordinates(window_, 0, 0, ax, ay);
  EXPECT_GE(vx, 0);
  EXPECT_LE(vy + view->get_allocated_height(), 300) << "lifted to stay inside";
  EXPECT_LT(vy, ay) << "so it starts above its anchor";
  EXPECT_EQ(vx + view->shadowMargin(), std::max(ax, 8 + view->shadowMargin() + 4)) << "left edges aligned";

  // The anchor going away with its window open closes the menu and destroys nothing twice.
  window_.remove();
  EXPECT_EQ(ulo::openUloMenu(window_), nullptr);
  testing::runUntilIdle();
}

}  // namespace
}  // namespace murmel
