// The router's pages on screen: built when shown, kept per branch, routes above pages behind a barrier.

#include <gtest/gtest.h>
#include <gdkmm/frameclock.h>
#include <gtkmm.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "murmel/router/router_view.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"

namespace murmel::router {
namespace {

// Counts the widgets made by labelled() pages. Both counters are process-wide and SetUp() clears
// them, since a test's remaining pages are destroyed with its window after its last check.
int builds = 0;
int destroyed = 0;

// A page that counts its own end.
struct CountedLabel : Gtk::Label {
  explicit CountedLabel(const std::string& text) : Gtk::Label(text) {}
  ~CountedLabel() override { ++destroyed; }
};

// A page whose destructor still reads its child, as pages that clear their lists do.
int childrenAtDestruction = -1;
struct CountedBox : Gtk::Box {
  CountedBox() { pack_start(*Gtk::make_managed<Gtk::Label>("dialog")); }
  ~CountedBox() override {
    ++destroyed;
    // 1 says the label was still there; 0 would mean it went before this body ran, and -1 that no
    // box was destroyed at all.
    childrenAtDestruction = static_cast<int>(get_children().size());
  }
};

PageBuilder labelled(std::string text) {
  return [text](const RouteState& state) {
    Page page;
    page.screen = text;
    page.transition.kind = state.queryParameter("transition") == "fade" ? Transition::Kind::fade : Transition::Kind::slide;
    // Making the Page and making its widget are separate steps: this inner function runs when the
    // view needs the widget, so builds counts widgets, not navigations. The managed label belongs
    // to the container it is put into.
    page.build = [text](BuildContext&) -> Gtk::Widget* {
      ++builds;
      return Gtk::make_managed<CountedLabel>(text);
    };
    return page;
  };
}

class RouterViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // gtk_init_check reports a missing display instead of ending the process, so the suite can
    // fail with a message. No Gtk::Main object is made, so gtkmm's own setup has to be called by
    // hand.
    Gtk::Main::init_gtkmm_internals();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: run under xvfb-run";
    // With animations off, transitions end at once. The setting holds for the whole process, so a
    // test that turns it on must turn it off again.
    Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  }

  void SetUp() override {
    builds = 0;
    destroyed = 0;
    RouterConfig config;
    StatefulShellRoute shell;
    shell.branches = {
        ShellBranch{NavigatorKey("home"),
                    {GoRoute{"/a", "home", labelled("home"), {GoRoute{"user/:name", "user", labelled("user")}}}}, {}},
        ShellBranch{NavigatorKey("search"), {GoRoute{"/mysearch", "mysearch", labelled("search")}}, {}}};
    shell.pageBuilder = [this](const RouteState&, NavigationShell&) {
      Page page;
      // A changed key makes the view build a new shell widget. It is read each time the shell page
      // is made, so a test sets shellContent_ first and then navigates.
      page.contentKey = shellContent_;
      page.build = [](BuildContext& context) -> Gtk::Widget* {
        auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
        box->pack_start(*Gtk::make_managed<Gtk::Label>("rail"), Gtk::PACK_SHRINK);
        // shellBody carries the branch views. The builder has to place it in its own widget, or no
        // branch page would be on screen.
        box->pack_start(*context.shellBody, Gtk::PACK_EXPAND_WIDGET);
        box->show_all();
        return box;
      };
      return page;
    };
    config.routes.emplace_back(std::move(shell));
    config.initialLocation = "/a";
    router_ = std::make_shared<Router>(std::move(config));
    view_ = Gtk::make_managed<RouterView>(router_);
    window_.add(*view_);
    window_.set_default_size(400, 300);
    window_.show_all();
    testing::runUntilIdle();
  }

  // Goes from the navigator's visible route to the widget the view holds for it. An empty string
  // stands for no route, no widget, or a widget that is not a label, so this suits label pages
  // only.
  std::string shownText(int branch) {
    NavigatorView* view = view_->branchView(branch);
    auto route = view->visibleRoute();
    if (!route) return "";
    auto* label = dynamic_cast<Gtk::Label*>(view->widgetFor(*route));
    return label ? std::string(label->get_text()) : "";
  }

  Gtk::Window window_;
  std::string shellContent_ = "first";
  std::shared_ptr<Router> router_;
  RouterView* view_ = nullptr;
};

// The count runs home 1, ann 2, bob 3. Going to another user replaces the user page above home,
// and the pop merely uncovers home's kept widget, so it stays at 3.
TEST_F(RouterViewTest, PagesAreBuiltWhenTheyShowAndKeptWhileTheyAreStacked) {
  EXPECT_EQ(shownText(0), "home");
  EXPECT_EQ(builds, 1);
  router_->go("/a/user/ann");
  EXPECT_EQ(shownText(0), "user");
  EXPECT_EQ(builds, 2) << "the home page below was not built again";
  router_->go("/a/user/bob");
  EXPECT_EQ(builds, 3) << "another user is another page";
  router_->pop();
  testing::runUntilIdle();
  EXPECT_EQ(shownText(0), "home");
  EXPECT_EQ(builds, 3);
}

TEST_F(RouterViewTest, SwitchingBranchesKeepsEachBranchsWidgets) {
  router_->go("/a/user/ann");
  NavigatorView* home = view_->branchView(0);
  // The pointer is kept because a rebuilt page would show the same text; only its address tells
  // whether the widget survived the switch.
  Gtk::Widget* userWidget = home->widgetFor(*home->visibleRoute());
  router_->shell()->goBranch(1);
  EXPECT_EQ(shownText(1), "search");
  auto* branches = dynamic_cast<Gtk::Stack*>(home->get_parent());
  ASSERT_NE(branches, nullptr);
  EXPECT_EQ(branches->get_visible_child(), view_->branchView(1));
  router_->shell()->goBranch(0);
  EXPECT_EQ(branches->get_visible_child(), home);
  EXPECT_EQ(home->widgetFor(*home->visibleRoute()), userWidget) << "the same widget, with whatever state it had";
}

TEST_F(RouterViewTest, AShellBuiltAnewTakesTheBranchesAlong) {
  router_->go("/a/user/ann");
  NavigatorView* home = view_->branchView(0);
  Gtk::Widget* userWidget = home->widgetFor(*home->visibleRoute());
  // Kept for comparing addresses only: the old shell may be gone by the time of the check, so it
  // must not be dereferenced.
  Gtk::Widget* oldShell = view_->widgetFor(*router_->rootNavigator().top());
  shellContent_ = "second";  // e.g. another signed-in user
  router_->go("/mysearch");
  testing::runUntilIdle();
  Gtk::Widget* newShell = view_->widgetFor(*router_->rootNavigator().top());
  EXPECT_NE(newShell, oldShell);
  // is_ancestor asks whether its argument is the ancestor, so this checks that the branch view now
  // sits inside the new shell. It had to leave the old shell first, or it would have been
  // destroyed along with it.
  EXPECT_TRUE(home->is_ancestor(*newShell));
  EXPECT_EQ(shownText(1), "search");
  router_->shell()->goBranch(0);
  EXPECT_EQ(home->widgetFor(*home->visibleRoute()), userWidget);
}

TEST_F(RouterViewTest, ARouteAbovePagesShowsBehindABarrierUntilPopped) {
  auto route = std::make_shared<ModalRoute>(RouteKind::dialog, [](BuildContext&) -> Gtk::Widget* {
    return Gtk::make_managed<Gtk::Label>("dialog");
  });
  auto answer = router_->rootNavigator().push(route);
  Gtk::Widget* layer = view_->widgetFor(*route);
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layer->get_visible());
  EXPECT_TRUE(layer->get_style_context()->has_class("router-barrier"));
  // The popped value resolves the future that push() returned. The layer is out of the view at
  // once, with no idle turn needed, while the route itself lives on because the test holds it.
  EXPECT_TRUE(router_->pop(std::any(1)));
  EXPECT_EQ(view_->widgetFor(*route), nullptr);
  EXPECT_TRUE(answer.ready());
}

TEST_F(RouterViewTest, ALayerFadingInOnTheEaseInOutCurveBringsItsBarrierAlong) {
  // A hero dialog's layer, barrier and all, comes in slowly at first: a quarter of the way through it is
  // barely there (GTK's ease-out would be more than half there), and it ends fully shown. Where the desktop
  // turned animations off it stands at once.
  const auto push = [&] {
    ModalRouteOptions options;
    options.transition = Transition{Transition::Kind::fade, std::chrono::milliseconds(600), false};
    options.transition.curve = Transition::Curve::easeInOut;
    auto route = std::make_shared<ModalRoute>(
        RouteKind::heroDialog, [](BuildContext&) -> Gtk::Widget* { return Gtk::make_managed<Gtk::Label>("media"); },
        options);
    (void)router_->rootNavigator().push(route);
    return route;
  };
  auto still = push();
  EXPECT_EQ(view_->widgetFor(*still)->get_opacity(), 1.0) << "animations are off";
  router_->pop();
  testing::runUntilIdle();

  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  // Taken before the push, so a sample's fraction is never smaller than the fade's real progress.
  // The opacity bound below can only become easier to meet by that delay.
  const auto started = std::chrono::steady_clock::now();
  auto route = push();
  Gtk::Widget* layer = view_->widgetFor(*route);
  ASSERT_NE(layer, nullptr);
  std::vector<std::pair<double, double>> samples;  // (fraction of the duration, opacity)
  // Runs once per frame for as long as it returns true and reads locals by reference, so it is
  // removed before the test can return.
  const guint sampler = window_.add_tick_callback([&](const Glib::RefPtr<Gdk::FrameClock>&) {
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
    samples.emplace_back(elapsed.count() / 600.0, layer->get_opacity());
    return true;
  });
  const bool settled = testing::runUntil([&] { return !samples.empty() && samples.back().first > 1.2; });
  window_.remove_tick_callback(sampler);
  // Reset ahead of the assertion, which returns on failure and would leave animations on for the
  // tests that follow.
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  ASSERT_TRUE(settled);
  EXPECT_EQ(layer->get_opacity(), 1.0);
  int early = 0;
  for (const auto& [fraction, opacity] : samples) {
    // The window and the bound tell the curves apart. A cubic ease-in-out, for scale, is at 4 ×
    // 0.4³ = 0.256 when the window ends, still under 0.3; a cubic ease-out is already at 1 − 0.85³
    // ≈ 0.39 when it begins.
    if (fraction > 0.15 && fraction < 0.4) {
      ++early;
      EXPECT_LT(opacity, 0.3) << "at " << fraction << " of the fade";
    }
  }
  EXPECT_GT(early, 0) << "no frame ran in the fade's first part";
}

// A page that paints one half of itself (the left or the right) in one colour and leaves the rest clear.
struct HalfPainted : Gtk::DrawingArea {
  HalfPainted(bool left, double red, double blue) : left_(left), red_(red), blue_(blue) {}
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double half = get_allocated_width() / 2.0;
    cr->set_source_rgb(red_, 0, blue_);
    // In a widget 300 wide this fills 0 to 150 or 150 to 300. The other half is left as it was, so
    // a page below can be seen through it.
    cr->rectangle(left_ ? 0 : half, 0, half, get_allocated_height());
    cr->fill();
    return true;
  }
  bool left_;
  double red_, blue_;
};

TEST_F(RouterViewTest, AFadingPageComesInOverThePageBelowWhichStaysAsItIs) {
  // The old page paints the left half red, the new one the right half blue. While the new page fades in,
  // and out again on pop, the old page's red stays at full strength; only the blue comes and goes.
  NavigatorView* branch = view_->branchView(0);
  const auto push = [&](bool left, double red, double blue) {
    Page page;
    page.transition.kind = Transition::Kind::fade;
    page.transition.duration = std::chrono::milliseconds(400);
    page.build = [=](BuildContext&) -> Gtk::Widget* { return Gtk::make_managed<HalfPainted>(left, red, blue); };
    (void)branch->navigator().push(std::make_shared<PageRoute>(std::move(page)));
  };
  // Pushed while animations are still off, so the red page is at rest before the first sample.
  push(true, 1, 0);
  testing::runUntilIdle();
  testing::gtk::waitForPaint(window_);
  // (alpha of the left sample's red, alpha of the right sample's blue) in each frame.
  std::vector<std::pair<int, int>> frames;
  // Sampled after each frame's paint, when the layout is done.
  const std::function<void()> sample = [&] {
    const int width = branch->get_allocated_width();
    const int height = branch->get_allocated_height();
    // A new ARGB32 surface is fully transparent, and drawing the branch alone leaves out the
    // window's background. Colours are premultiplied by alpha, so pure red at half strength reads
    // about 128 in the red byte: the channel itself gives the alpha.
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
    auto cr = Cairo::Context::create(surface);
    gtk_widget_draw(GTK_WIDGET(branch->gobj()), cr->cobj());
    surface->flush();
    const auto pixel = [&](int x) {
      // The stride counts bytes, so the row is found before the cast, and x then counts pixels.
      // The quarter points used below fall in the middle of each page's painted half.
      return reinterpret_cast<const std::uint32_t*>(surface->get_data() + (height / 2) * surface->get_stride())[x];
    };
    const std::uint32_t left = pixel(width / 4);
    const std::uint32_t right = pixel(3 * width / 4);
    frames.emplace_back(static_cast<int>((left >> 16) & 0xff), static_cast<int>(right & 0xff));
  };
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window_.gobj()));
  ASSERT_NE(clock, nullptr);
  // The swapped form passes the pointer to sample as the callback's first argument, and the plus
  // turns the captureless lambda into a C function pointer. sample has to outlive the connection,
  // which is cut at the end of the test.
  const gulong sampler = g_signal_connect_swapped(clock, "after-paint",
                                                  G_CALLBACK(+[](gpointer s) { (*static_cast<std::function<void()>*>(s))(); }),
                                                  const_cast<std::function<void()>*>(&sample));
  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  const auto run = [&](bool coming) {
    // Frames left from the push would break the order check for the pop, since blue rises in one
    // and falls in the other.
    frames.clear();
    const bool settled =
        testing::runUntil([&] { return !frames.empty() && frames.back().second == (coming ? 255 : 0); });
    EXPECT_TRUE(settled);
    // Once the fade is over the page on top alone is drawn, as before.
    for (const auto& [red, blue] : frames) {
      if (blue > 0 && blue < 255) {
        EXPECT_EQ(red, 255) << "the page below faded";
      }
    }
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](const auto& f) { return f.second > 0 && f.second < 255; }))
        << "no frame in the middle of the fade";
    std::vector<int> blues;
    for (const auto& frame : frames) blues.push_back(frame.second);
    // Blue must not step back on its way. Reading the list from its end turns the falling case
    // into the same ascending check, and equal neighbours are allowed in both.
    EXPECT_TRUE(coming ? std::is_sorted(blues.begin(), blues.end()) : std::is_sorted(blues.rbegin(), blues.rend()));
  };
  {
    SCOPED_TRACE("push");
    push(false, 0, 1);
    run(true);
  }
  {
    SCOPED_TRACE("pop");
    branch->navigator().pop();
    run(false);
  }
  g_signal_handler_disconnect(clock, sampler);
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
}

TEST_F(RouterViewTest, PagesAndLayersThatLeaveAreDestroyed) {
  router_->go("/a/user/ann");
  router_->go("/a/user/bob");  // ann's page is on screen as it leaves
  router_->pop();
  testing::runUntilIdle();
  // ann's page went when bob's replaced it, and bob's with the pop; home is still stacked and not
  // counted.
  EXPECT_EQ(destroyed, 2);

  router_->go("/a/user/cid");
  Page extra;
  extra.build = [](BuildContext&) -> Gtk::Widget* { return Gtk::make_managed<CountedLabel>("extra"); };
  (void)view_->branchView(0)->navigator().push(std::make_shared<PageRoute>(std::move(extra)));
  EXPECT_EQ(shownText(0), "extra");
  router_->go("/a");  // cid's page leaves from below the one on screen
  testing::runUntilIdle();
  EXPECT_EQ(shownText(0), "home");
  // Two more: extra, which was on top, and cid below it, since /a keeps only home.
  EXPECT_EQ(destroyed, 4);

  auto route = std::make_shared<ModalRoute>(RouteKind::dialog, [](BuildContext&) -> Gtk::Widget* {
    return Gtk::make_managed<CountedBox>();
  });
  (void)router_->rootNavigator().push(route);
  EXPECT_TRUE(router_->pop());
  testing::runUntilIdle();
  EXPECT_EQ(destroyed, 5) << "the layer takes the route's page along";
  EXPECT_EQ(childrenAtDestruction, 1) << "the page's destructor runs before its children go";
}

// A dialog closed by its own button, as the cookie help's close button closes it: the page and the button
// live until that click has been handled, and go on the next idle turn.
bool survivedItsClose = false;
struct ClosingDialog : Gtk::Box {
  explicit ClosingDialog(std::function<void()> close) {
    auto* button = Gtk::make_managed<Gtk::Button>("Close");
    button->signal_clicked().connect([close = std::move(close)] {
      // before is on the stack and the other two values are globals, so nothing of the dialog is
      // read after close(), even if close() were to delete it.
      const int before = destroyed;
      close();
      survivedItsClose = destroyed == before;
    });
    pack_start(*button);
    show_all();
  }
  ~ClosingDialog() override { ++destroyed; }
};

TEST_F(RouterViewTest, APageClosedByItsOwnButtonIsDeletedAfterTheClick) {
  for (const bool layer : {true, false}) {
    SCOPED_TRACE(layer ? "a dialog layer" : "a page of the stack");
    ClosingDialog* dialog = nullptr;
    const auto build = [&](BuildContext&) -> Gtk::Widget* {
      dialog = Gtk::make_managed<ClosingDialog>([this] { router_->pop(); });
      return dialog;
    };
    std::shared_ptr<Route> route;
    if (layer) {
      route = std::make_shared<ModalRoute>(RouteKind::dialog, build);
    } else {
      Page page;
      page.transition.kind = Transition::Kind::fade;
      page.build = build;
      route = std::make_shared<PageRoute>(std::move(page));
    }
    (void)(layer ? router_->rootNavigator() : view_->branchView(0)->navigator()).push(route);
    testing::runUntilIdle();
    ASSERT_NE(dialog, nullptr);
    auto* button = dynamic_cast<Gtk::Button*>(dialog->get_children().front());
    ASSERT_NE(button, nullptr);
    // Taken anew in each round, as the first round has already raised the counter.
    const int before = destroyed;
    survivedItsClose = false;
    testing::gtk::pointerClick(*button);
    EXPECT_TRUE(survivedItsClose) << "the page was deleted inside its own button's handler";
    testing::runUntilIdle();
    EXPECT_EQ(destroyed, before + 1) << "the page that left is deleted once the click is handled";
  }
}

// A page that keeps back requests while told to, as an editor with changes does; it notes each request.
struct GuardedPage : Gtk::Label, BackRequestGuard {
  // Both references point at locals of the test, so the page must be gone before they are.
  // Returning true from onBackRequest lets the request go on; false keeps the page.
  GuardedPage(const bool& keep, std::vector<bool>& asked) : Gtk::Label("guarded"), keep_(keep), asked_(asked) {}
  bool onBackRequest(bool canPop) override {
    asked_.push_back(canPop);
    return !keep_;
  }
  const bool& keep_;
  std::vector<bool>& asked_;
};

TEST_F(RouterViewTest, ABackRequestAsksTheGuardingPageOnTopBeforeItGoes) {
  struct Case {
    NavigatorView::BackBy by;
    bool keep;
  };
  for (const Case& c : {Case{NavigatorView::BackBy::button, true}, Case{NavigatorView::BackBy::button, false},
                        Case{NavigatorView::BackBy::swipe, true}, Case{NavigatorView::BackBy::swipe, false}}) {
    const bool button = c.by == NavigatorView::BackBy::button;
    SCOPED_TRACE(std::string(button ? "the mouse's back button" : "a swipe back") + (c.keep ? ", kept" : ", let go"));
    bool keep = c.keep;
    std::vector<bool> asked;
    Page page;
    page.build = [&](BuildContext&) -> Gtk::Widget* { return Gtk::make_managed<GuardedPage>(keep, asked); };
    NavigatorView& home = *view_->branchView(0);
    (void)home.navigator().push(std::make_shared<PageRoute>(std::move(page)));
    testing::runUntilIdle();
    ASSERT_EQ(shownText(0), "guarded");
    if (button) {
      testing::gtk::pointerClick(*home.widgetFor(*home.visibleRoute()), 8);
    } else {
      // true means the request was dealt with, not that the page left: it is expected in both
      // swipe cases, kept or let go.
      EXPECT_TRUE(home.requestBack(NavigatorView::BackBy::swipe));
    }
    testing::runUntilIdle();
    EXPECT_EQ(asked, std::vector<bool>{true}) << "the page is asked once, with a route below it";
    EXPECT_EQ(shownText(0), c.keep ? "guarded" : "home");
    // A plain pop is not held back by the guard: keep is still true here, yet home must show again
    // afterwards. It also removes the page while the locals it refers to still exist, before the
    // next round makes new ones.
    if (c.keep) router_->pop();
    testing::runUntilIdle();
    ASSERT_EQ(shownText(0), "home");
  }
}

}  // namespace
}  // namespace murmel::router
