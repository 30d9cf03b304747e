// The whole program in this process, signed in, against the fake service, used from the keyboard and as
// a screen reader sees it. Keys go through the display server (xdotool) into the window: Tab reaches a
// tweet's controls and Enter presses them, Page Down and Ctrl+Down scroll the page shown (home, a user's
// page, search results) wherever the focus is, F5 and Ctrl+R refresh nothing.
// The names and roles are read from the widgets' accessibles, in English and in German, on home, a card, the
// user page, a settings page and the pages with a close or back button; every page of the route table is
// opened for a button without a name. Pictures of the keyboard walk (focus ring at each step, light and
// dark) go to test-artifacts/keyboard-*.png.

#include <atk/atk.h>
#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <any>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "every_page.h"
#include "murmel/api/twitter_api_v3.h"
#include "murmel/app_router/routes.h"
#include "murmel/application/application_state.h"
#include "murmel/async/promise.h"
#include "murmel/authentication/authentication.h"
#include "murmel/authentication/login_users.h"
#include "murmel/data_test/captures.h"
#include "murmel/l10n/s.h"
#include "murmel/login/switch_dialog.h"
#include "murmel/main/brindle_app.h"
#include "murmel/main/murmel_app.h"
#include "murmel/media/media_gallery.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/services/connectivity.h"
#include "murmel/services/device_info.h"
#include "murmel/services/picture_loader.h"
#include "murmel/services/platform_brightness.h"
#include "murmel/settings/locale_preferences.h"
#include "murmel/startup/app_globals.h"
#include "murmel/test_support/fake_platform.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/program.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/timeline/local_database_provider.h"
#include "murmel/timeline/timeline_filter_store.h"
#include "murmel/timeline_view/timeline_view.h"
#include "murmel/tweet/glyph_button.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/video_player/media_views.h"
#include "murmel/video_player/tweet_video.h"
#include "signed_in_services.h"
#include "ulo/image/brindle_image.h"
#include "ulo/image/photo_gallery.h"
#include "ulo/misc/is_test.h"
#include "ulo/sliver/lazy_sliver_view.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/shared_views.h"
#include "ulo/widgets/tabs.h"

namespace murmel {
namespace {

using testing::FakeService;
using testing::Reply;
namespace xvfb = testing::xvfb;

constexpr const char* kTitle = "murmel-keyboard-test";

std::string readSource(const std::string& relative) {
  const char* dir = std::getenv("MURMEL_SOURCE_DIR");
  return testing::readFile(std::filesystem::path(dir != nullptr ? dir : ".") / relative);
}

using testing::gtk::shown;

std::string accessibleName(Gtk::Widget& widget) {
  const char* name = atk_object_get_name(gtk_widget_get_accessible(widget.gobj()));
  return name != nullptr ? name : "";
}
AtkRole accessibleRole(Gtk::Widget& widget) { return atk_object_get_role(gtk_widget_get_accessible(widget.gobj())); }

bool hasState(Gtk::Widget& w, AtkStateType state) {
  AtkStateSet* states = atk_object_ref_state_set(gtk_widget_get_accessible(w.gobj()));
  const bool has = atk_state_set_contains_state(states, state);
  g_object_unref(states);
  return has;
}

std::string describe(Gtk::Widget& w) {
  return std::string(G_OBJECT_TYPE_NAME(w.gobj())) + " '" + w.get_name() + "' read as '" + accessibleName(w) +
         "'";
}

Gtk::Widget* named(Gtk::Widget& root, const std::string& name) {
  for (auto* w : shown<Gtk::Widget>(root)) {
    if (w->get_name() == name) return w;
  }
  return nullptr;
}

class KeyboardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Gtk::Main::init_gtkmm_internals();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: run under xvfb-run";
    // The timelines load their first page themselves, as in the program.
    unsetenv(ulo::kTestEnvironmentVariable);
    Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
    appGlobals().isFullEdition = true;
    appGlobals().isCheckVersion = false;
    registerCoreScreens();
  }

  KeyboardTest() {
    const std::string table = readSource("Murmel/api/assets/config/placeholder.json");
    const boost::json::value root = boost::json::parse(table);
    const auto path = [&](const char* operation) {
      return "/i/api/graphql/" + std::string(root.at(operation).at("queryId").as_string()) + "/" + operation;
    };
    for (const char* method : {"GET", "POST"}) {
      service.on(method, path("HomeTimeline"), Reply::json(data_test::homeTimelineReply("twscrape/raw_list_timeline.json")));
      for (const auto& [operation, capture] : test::kCaptured) {
        service.on(method, path(operation.c_str()), Reply::json(data_test::readCapture(capture)));
      }
      service.on(method, path("ListsManagementPageTimeline"), Reply::json(test::listsPage()));
      service.on(method, path("FavoriteTweet"), Reply::json(R"({"data":{"favorite_tweet":"Done"}})"));
    }
    service.setFallback(Reply::json(R"({"data":{}})"));
    favoritePath = path("FavoriteTweet");
    homePath = path("HomeTimeline");
    operations = table;
  }

  ~KeyboardTest() override {
    // The C call: gtkmm's remove() would keep the program alive, its timers firing into the next test.
    if (app != nullptr) gtk_container_remove(GTK_CONTAINER(window.gobj()), GTK_WIDGET(app->gobj()));
    app = nullptr;
    testing::runUntilIdle();
    container.reset();
  }

  // The program at home, its first tweets on screen; `country` chooses the interface language.
  void start(const std::string& country = "") {
    testing::runSync(secrets->store(kCookieKey, "auth_token=a; ct0=b"));
    prefs->setString(kUserIdKey, "42");
    // The account's dark theme is a dark one (Dark Ocean), so the pictures of the walk in the dark show it.
    prefs->setInt("42.darkThemeId", 1);
    std::vector<state::Override> overrides = test::signedInServices(
        prefs, secrets, service.url(), operations, database,
        testing::pictureLoader(dir / "images", [](const std::string& url) {
          const bool avatar = url.find("profile_images") != std::string::npos;
          return testing::gradientPng(avatar ? 96 : 480, avatar ? 96 : 300, {0.25, 0.45, 0.6}, {0.6, 0.75, 0.9}, avatar);
        }));
    overrides.push_back(brightnessSourceProvider.overrideWithValue(brightness));
    overrides.push_back(
        loginUserStoreProvider.overrideWithValue(std::make_shared<db::LoginUserStore>(database, secrets)));
    overrides.push_back(packageInfoReaderProvider.overrideWithValue([]() -> async::Task<PackageInfo> {
      co_return PackageInfo{"Murmel", "murmel", "1.0.0", "1"};
    }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    if (!country.empty()) container->read(localePreferencesProvider.notifier()).setLocaleLanguage(country);
    window.set_default_size(800, 980);
    app = Gtk::make_managed<BrindleApp>(*container);
    window.add(*app);
    window.show_all();
    window.set_title(kTitle);
    ASSERT_TRUE(testing::runUntil([&] { return router().location() == "/a?transition=fade"; })) << router().location();
    ASSERT_TRUE(testing::runUntil([&] { return !shown<tweet::TweetCard>(window).empty(); }));
    ASSERT_TRUE(xvfb::waitForStillScreen());
    ASSERT_TRUE(xvfb::focusWindow(kTitle).has_value());
  }

  router::Router& router() { return app->routerView()->router(); }
  Gtk::Widget* focus() { return window.get_focus(); }

  // The scroll view of the page shown: the largest one on screen that can scroll.
  Gtk::ScrolledWindow* pageScroller() {
    Gtk::ScrolledWindow* best = nullptr;
    for (auto* view : shown<Gtk::ScrolledWindow>(window)) {
      auto a = view->get_vadjustment();
      if (a->get_upper() - a->get_page_size() < 1) continue;
      if (best == nullptr || view->get_allocated_height() * view->get_allocated_width() >
                                 best->get_allocated_height() * best->get_allocated_width()) {
        best = view;
      }
    }
    return best;
  }

  // Page Down scrolls the page's scroll view by its page, Ctrl+Down by its line, Page Up back.
  void expectKeysScroll(const std::string& where) {
    SCOPED_TRACE(where);
    Gtk::ScrolledWindow* view = nullptr;
    ASSERT_TRUE(testing::runUntil([&] { return (view = pageScroller()) != nullptr; }));
    auto adjustment = view->get_vadjustment();
    const struct {
      const char* key;
      double by;
    } steps[] = {{"Page_Down", adjustment->get_page_increment()},
                 {"ctrl+Down", adjustment->get_step_increment()},
                 {"Page_Up", -adjustment->get_page_increment()}};
    for (const auto& step : steps) {
      SCOPED_TRACE(step.key);
      ASSERT_GT(std::abs(step.by), 1.0);
      const double before = adjustment->get_value();
      xvfb::keys({step.key});
      ASSERT_TRUE(testing::runUntil([&] { return std::abs(adjustment->get_value() - before) > 0.5; }))
          << "the page did not scroll";
      EXPECT_NEAR(adjustment->get_value() - before, step.by, 2.0);
    }
  }

  testing::TempDir dir;
  FakeService service;
  std::string operations, favoritePath, homePath;
  std::shared_ptr<prefs::PreferenceStore> prefs = prefs::PreferenceStore::load(dir / "preferences.json");
  std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
  std::shared_ptr<test::SwitchableBrightness> brightness = std::make_shared<test::SwitchableBrightness>();
  db::LocalDatabase database = db::openLocalDatabase(dir.path());
  std::unique_ptr<state::ProviderContainer> container;
  Gtk::Window window;
  BrindleApp* app = nullptr;
};

std::size_t requestsTo(const FakeService& service, const std::string& path) {
  std::size_t n = 0;
  for (const auto& request : service.requests()) n += request.path == path ? 1 : 0;
  return n;
}

TEST_F(KeyboardTest, TabWalksFromTheRailIntoACardAndEnterLikesIt) {
  start();
  bool cardFocused = false;
  tweet::GlyphButton* like = nullptr;
  const std::string likeName = S::current().like();
  for (int step = 0; step < 80 && like == nullptr; ++step) {
    xvfb::keys({"Tab"});
    Gtk::Widget* now = focus();
    ASSERT_NE(now, nullptr) << "the focus left the window at step " << step;
    if (dynamic_cast<tweet::TweetCard*>(now) != nullptr) {
      if (!cardFocused) {
        EXPECT_TRUE(xvfb::settledScreenshot("keyboard-card-light"));
      }
      cardFocused = true;
    }
    auto* button = dynamic_cast<tweet::GlyphButton*>(now);
    if (button != nullptr && accessibleName(*button) == likeName) like = button;
    if (step == 0) {
      EXPECT_TRUE(xvfb::settledScreenshot("keyboard-rail-light"));
    }
  }
  ASSERT_TRUE(cardFocused) << "Tab never stopped on a card";
  ASSERT_NE(like, nullptr) << "Tab never reached a like button";
  // The focused control is in view, and shows its ring (the theme's outline on :focus).
  int x = 0, y = 0;
  ASSERT_TRUE(like->translate_coordinates(window, 0, 0, x, y));
  EXPECT_GE(y, 0);
  EXPECT_LE(y + like->get_allocated_height(), window.get_allocated_height());
  EXPECT_TRUE(like->has_visible_focus());
  EXPECT_TRUE(xvfb::settledScreenshot("keyboard-like-light"));
  brightness->change(ulo::Brightness::dark);
  ASSERT_TRUE(xvfb::waitForStillScreen());
  EXPECT_EQ(focus(), like) << "a change of theme keeps the focus";
  EXPECT_TRUE(xvfb::settledScreenshot("keyboard-like-dark"));
  xvfb::keys({"shift+Tab"});
  EXPECT_TRUE(xvfb::settledScreenshot("keyboard-before-like-dark"));
  xvfb::keys({"Tab"});

  xvfb::keys({"Return"});
  ASSERT_TRUE(testing::runUntil([&] { return requestsTo(service, favoritePath) == 1; })) << "no like was sent";

  // Back up to the card itself: Enter opens its tweet.
  for (int step = 0; step < 12 && dynamic_cast<tweet::TweetCard*>(focus()) == nullptr; ++step) xvfb::keys({"shift+Tab"});
  ASSERT_NE(dynamic_cast<tweet::TweetCard*>(focus()), nullptr);
  EXPECT_TRUE(xvfb::settledScreenshot("keyboard-card-dark"));
  xvfb::keys({"Return"});
  ASSERT_TRUE(testing::runUntil([&] { return router().location().find("/status/") != std::string::npos; }))
      << router().location();
}

TEST_F(KeyboardTest, PageDownAndCtrlDownScrollTheShownPageWhereverTheFocusIs) {
  start();
  xvfb::keys({"Tab"});  // on the rail
  ASSERT_NE(focus(), nullptr);
  ASSERT_EQ(dynamic_cast<ulo::LazySliverView*>(pageScroller()) != nullptr, true) << "the timeline";
  expectKeysScroll("home, the focus on the rail");

  router().goNamed("user", {{"screenName", "XDevelopers"}});
  ASSERT_TRUE(testing::runUntil([&] {
    auto cards = shown<tweet::TweetCard>(window);
    return !cards.empty();
  }));
  ASSERT_TRUE(xvfb::waitForStillScreen());
  expectKeysScroll("a user's page");

  router().goNamed("all_search", {}, {{"query", "murmel"}});
  ASSERT_TRUE(testing::runUntil([&] { return router().location().find("all_search") != std::string::npos; }));
  ASSERT_TRUE(testing::runUntil([&] { return !shown<tweet::TweetCard>(window).empty(); }));
  ASSERT_TRUE(xvfb::waitForStillScreen());
  expectKeysScroll("search results");
}

// The program has no refresh key: F5 and Ctrl+R ask the service for nothing.
TEST_F(KeyboardTest, F5AndCtrlRRefreshNothing) {
  start();
  xvfb::keys({"Tab"});
  ASSERT_NE(focus(), nullptr);
  ASSERT_EQ(focus()->get_name().substr(0, 7), "branch-") << "on the rail";
  ASSERT_TRUE(testing::runUntil([&] { return !shown<tweet::TweetCard>(window).empty(); }));
  const std::size_t loads = requestsTo(service, homePath);
  ASSERT_GE(loads, 1u);
  for (const char* key : {"F5", "ctrl+r"}) {
    SCOPED_TRACE(key);
    Gtk::Widget* before = focus();
    // The keys reach the window in order: once the focus has moved on, the refresh key came before it.
    xvfb::keys({key, "Tab"});
    ASSERT_TRUE(testing::runUntil([&] { return focus() != before; }));
    testing::runUntilIdle();
    EXPECT_EQ(requestsTo(service, homePath), loads);
    for (const auto* view : shown<timeline_view::TimelineView>(window)) EXPECT_FALSE(view->refreshing());
  }
}

// ---- The focus in view, tabs, media and fields from the keys ----

Gdk::Rectangle rectIn(Gtk::Widget& w, Gtk::Widget& window) {
  int x = 0, y = 0;
  w.translate_coordinates(window, 0, 0, x, y);
  return {x, y, w.get_allocated_width(), w.get_allocated_height()};
}

bool overlap(const Gdk::Rectangle& a, const Gdk::Rectangle& b) {
  return a.get_x() < b.get_x() + b.get_width() && b.get_x() < a.get_x() + a.get_width() &&
         a.get_y() < b.get_y() + b.get_height() && b.get_y() < a.get_y() + a.get_height();
}

bool inside(const Gtk::Widget& ancestor, Gtk::Widget& w) {
  for (Gtk::Widget* at = &w; at != nullptr; at = at->get_parent()) {
    if (at == &ancestor) return true;
  }
  return false;
}

// Why the focused control cannot be seen whole: out of the window, out of a scroll view around it (when it
// fits in it), or under a tab bar that floats over the page. Empty when it can.
std::string focusHidden(Gtk::Window& window) {
  Gtk::Widget* focus = window.get_focus();
  if (focus == nullptr || !focus->get_mapped()) return "";
  const Gdk::Rectangle at = rectIn(*focus, window);
  const std::string what =
      describe(*focus) + " at y " + std::to_string(at.get_y()) + "+" + std::to_string(at.get_height());
  if (at.get_y() < 0 || at.get_y() + at.get_height() > window.get_allocated_height())
    return what + ": out of the window";
  for (Gtk::Widget* up = focus->get_parent(); up != nullptr; up = up->get_parent()) {
    auto* view = dynamic_cast<Gtk::ScrolledWindow*>(up);
    if (view == nullptr) continue;
    const Gdk::Rectangle room = rectIn(*view, window);
    if (at.get_height() <= room.get_height() &&
        (at.get_y() < room.get_y() || at.get_y() + at.get_height() > room.get_y() + room.get_height())) {
      return what + ": out of its scroll view";
    }
  }
  for (auto* bar : shown<Gtk::Widget>(window)) {
    auto style = bar->get_style_context();
    if (!style->has_class("home-tab-bar") && !style->has_class("brindle-tab-bar")) continue;
    if (inside(*bar, *focus) || inside(*focus, *bar)) continue;
    bool faded = false;
    for (Gtk::Widget* up = bar; up != nullptr; up = up->get_parent())
      faded = faded || up->get_opacity() < 0.01;
    if (faded) continue;
    const Gdk::Rectangle covered = rectIn(*bar, window);
    if (overlap(at, covered)) {
      return what + ": under a tab bar at y " + std::to_string(covered.get_y()) + "+" +
             std::to_string(covered.get_height());
    }
  }
  return "";
}

// Presses `key` up to `steps` times, each focus seen whole; stops once `done` holds for the focus.
// Returns the steps taken, or -1 when `done` never held.
int walkFocus(Gtk::Window& window, const std::string& key, int steps,
              const std::function<bool(Gtk::Widget&)>& done, std::vector<std::string>& hidden) {
  for (int step = 0; step < steps; ++step) {
    xvfb::keys({key});
    const std::string why = focusHidden(window);
    if (!why.empty()) hidden.push_back(key + " " + std::to_string(step) + ": " + why);
    if (window.get_focus() != nullptr && done(*window.get_focus())) return step + 1;
  }
  return -1;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += "\n  " + line;
  return out;
}

// Down the home timeline and back up: every control Tab and Shift+Tab reach shows whole, never under the
// tab bar that floats over the top of the list.
TEST_F(KeyboardTest, EveryControlTheKeysReachStandsWhollyInViewClearOfTheFloatingTabBar) {
  start();
  std::vector<std::string> hidden;
  const auto never = [](Gtk::Widget&) { return false; };
  walkFocus(window, "Tab", 55, never, hidden);
  EXPECT_TRUE(xvfb::settledScreenshot("keyboard-deep-focus-light"));
  walkFocus(window, "shift+Tab", 35, never, hidden);
  EXPECT_TRUE(hidden.empty()) << joined(hidden);
}

// The user page scrolled down, its header slid up and its back and more buttons faded out: the keys still
// reach those buttons, and each control of the header comes down into view as it is reached.
TEST_F(KeyboardTest, TheUserPagesButtonsAndHeaderComeIntoViewForTheKeys) {
  start();
  router().goNamed("user", {{"screenName", "XDevelopers"}});
  ASSERT_TRUE(testing::runUntil([&] { return !shown<tweet::TweetCard>(window).empty(); }));
  ASSERT_TRUE(xvfb::waitForStillScreen());
  xvfb::keys({"Page_Down", "Page_Down", "Page_Down"});
  ASSERT_TRUE(xvfb::waitForStillScreen());
  ASSERT_EQ(named(window, "user-page-back"), nullptr) << "the buttons faded out";
  std::vector<std::string> hidden;
  const std::string back = S::current().back(), more = S::current().moreActions();
  // From the rail on into the page: the back button first.
  const int toBack = walkFocus(
      window, "Tab", 40, [&](Gtk::Widget& w) { return accessibleName(w) == back; }, hidden);
  ASSERT_GT(toBack, 0) << "Tab never reached the back button" << joined(hidden);
  EXPECT_TRUE(xvfb::settledScreenshot("keyboard-user-back-light"));
  const int toMore = walkFocus(
      window, "Tab", 40, [&](Gtk::Widget& w) { return accessibleName(w) == more; }, hidden);
  EXPECT_GT(toMore, 0) << "Tab never reached the more button";
  // On through the header to the tab row, and back up again.
  walkFocus(
      window, "Tab", 25, [](Gtk::Widget& w) { return accessibleRole(w) == ATK_ROLE_PAGE_TAB; }, hidden);
  walkFocus(
      window, "shift+Tab", 25, [&](Gtk::Widget& w) { return accessibleName(w) == back; }, hidden);
  EXPECT_TRUE(hidden.empty()) << joined(hidden);
}

// The tabs of the user page and of the search results: stops of the focus, read as page tabs with their
// names, the chosen one as selected; the arrows move the focus along the row without choosing (a choice
// loads a timeline), Enter and Space choose the focused tab.
TEST_F(KeyboardTest, TheTabRowsAreNamedFocusStopsThatTheArrowsWalkAndEnterOrSpaceChoose) {
  start();
  struct Row {
    const char* route;
    router::PathParameters path;
    router::QueryParameters query;
    std::function<std::vector<std::string>()> names;
  };
  const std::vector<Row> rows{
      {"user",
       {{"screenName", "XDevelopers"}},
       {},
       [] {
         const S& s = S::current();
         return std::vector<std::string>{s.tweets(), s.replies(), s.media(), s.likes()};
       }},
      {"all_search",
       {},
       {{"query", "murmel"}},
       [] {
         return std::vector<std::string>{"Latest", "Photo", "Videos", "People"};
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.route);
    router().goNamed(row.route, row.path, row.query);
    ASSERT_TRUE(testing::runUntil([&] {
      return router().location().find(row.route) != std::string::npos ||
             !shown<tweet::TweetCard>(window).empty();
    }));
    ASSERT_TRUE(testing::runUntil([&] { return !shown<ulo::BrindleTabBar>(window).empty(); }));
    ASSERT_TRUE(xvfb::waitForStillScreen());
    ulo::BrindleTabBar* bar = shown<ulo::BrindleTabBar>(window).front();
    const std::vector<std::string> names = row.names();
    std::vector<std::string> hidden;
    const int steps = walkFocus(
        window, "Tab", 60, [](Gtk::Widget& w) { return accessibleRole(w) == ATK_ROLE_PAGE_TAB; }, hidden);
    ASSERT_GT(steps, 0) << "Tab never reached a tab";
    EXPECT_EQ(accessibleName(*focus()), names.front());
    EXPECT_TRUE(xvfb::settledScreenshot(std::string("keyboard-tab-") + row.route + "-light"));
    const struct {
      const char* key;
      int index;
    } moves[] = {{"Right", 1}, {"Right", 2}, {"Left", 1}, {"Right", 2},
                 {"Right", 3}, {"Right", 3}, {"Left", 2}};
    EXPECT_TRUE(hasState(*focus(), ATK_STATE_SELECTED)) << "the first tab is the chosen one";
    for (const auto& move : moves) {
      SCOPED_TRACE(std::string(move.key) + " to " + std::to_string(move.index));
      xvfb::keys({move.key});
      const std::string name = names.at(static_cast<std::size_t>(move.index));
      ASSERT_TRUE(testing::runUntil([&] { return focus() != nullptr && accessibleName(*focus()) == name; }))
          << "the focus is on " << (focus() ? describe(*focus()) : "nothing");
      EXPECT_EQ(accessibleRole(*focus()), ATK_ROLE_PAGE_TAB);
      EXPECT_EQ(bar->controller().index(), 0) << "an arrow chose a tab";
      EXPECT_FALSE(hasState(*focus(), ATK_STATE_SELECTED)) << "a tab the arrows reached reads as chosen";
    }
    // Space chooses the focused tab (the third), which then reads as the selected one.
    xvfb::keys({"space"});
    ASSERT_TRUE(testing::runUntil([&] { return bar->controller().index() == 2; })) << "Space chooses";
    EXPECT_TRUE(testing::runUntil([&] { return hasState(*focus(), ATK_STATE_SELECTED); }));
    brightness->change(ulo::Brightness::dark);
    ASSERT_TRUE(xvfb::waitForStillScreen());
    EXPECT_TRUE(xvfb::settledScreenshot(std::string("keyboard-tab-") + row.route + "-dark"));
    brightness->change(ulo::Brightness::light);
    ASSERT_TRUE(xvfb::waitForStillScreen());
    bar = shown<ulo::BrindleTabBar>(window).front();
    ASSERT_NE(focus(), nullptr);
    ASSERT_EQ(accessibleRole(*focus()), ATK_ROLE_PAGE_TAB);
    xvfb::keys({"Left"});
    xvfb::keys({"Return"});
    EXPECT_TRUE(testing::runUntil([&] { return bar->controller().index() == 1; }))
        << "Enter chooses the focused tab";
    EXPECT_TRUE(hidden.empty()) << joined(hidden);
  }
}

// Tab from the rail down the home timeline to a card's picture, passing a video's still on the way (kept in
// `still`): the picture, or none.
Gtk::Widget* tabToACardsPicture(Gtk::Window& window, MediaThumbnail*& still, std::vector<std::string>& hidden) {
  const auto inMedia = [](Gtk::Widget& w) {
    for (Gtk::Widget* at = &w; at != nullptr; at = at->get_parent()) {
      if (at->get_name() == "tweet-media") return true;
    }
    return false;
  };
  const int steps = walkFocus(
      window, "Tab", 120,
      [&](Gtk::Widget& w) {
        if (auto* thumbnail = dynamic_cast<MediaThumbnail*>(&w)) still = thumbnail;
        return inMedia(w) && dynamic_cast<ulo::BrindleImage*>(&w) != nullptr;
      },
      hidden);
  return steps > 0 ? window.get_focus() : nullptr;
}

// Enter on a video's still (given the focus) starts the video: its view, once the still has made way for
// the player (or for the error of a start that failed); none when it never did.
TweetVideoView* startByEnter(MediaThumbnail& still) {
  auto* view = dynamic_cast<TweetVideoView*>(still.get_parent());
  if (view == nullptr) return nullptr;
  still.grab_focus();
  if (!testing::runUntil([&] { return still.has_focus(); })) return nullptr;
  xvfb::keys({"Return"});
  const bool started = testing::runUntil([&] {
    // Loading, playing, or (here, with no video behind the address) a fresh still after a failed start.
    auto* now = dynamic_cast<MediaThumbnail*>(view->get_child());
    return now == nullptr || now != &still || now->badge() != MediaThumbnail::Badge::play;
  });
  return started ? view : nullptr;
}

// A card's picture and a video's still are stops of the focus: Enter opens the picture in the gallery and
// plays the video.
TEST_F(KeyboardTest, EnterOpensAPictureAndPlaysAVideoThatTheKeysReached) {
  start();
  MediaThumbnail* still = nullptr;
  std::vector<std::string> hidden;
  Gtk::Widget* picture = tabToACardsPicture(window, still, hidden);
  ASSERT_NE(picture, nullptr) << "Tab never reached a picture of a card";
  ASSERT_NE(still, nullptr) << "Tab passed the video's still by";
  EXPECT_FALSE(accessibleName(*picture).empty());
  EXPECT_TRUE(xvfb::settledScreenshot("keyboard-picture-light"));

  // The video first: its still takes Enter (the focus put back on it).
  EXPECT_NE(startByEnter(*still), nullptr) << "the video did not start";

  picture->grab_focus();
  ASSERT_TRUE(testing::runUntil([&] { return picture->has_focus(); }));
  xvfb::keys({"Return"});
  EXPECT_TRUE(testing::runUntil([&] { return !shown<MediaGalleryOverlay>(window).empty(); })) << "no gallery";
}

// The gallery opened by Enter on a card's picture closes on Escape wherever its focus is: on the picture,
// and on each button of its bars that Tab reaches. A video's still started by Enter hands the focus to the
// player that replaces it, and Tab goes on from there, not from the rail.
TEST_F(KeyboardTest, EscapeClosesTheGalleryWhereverItsFocusIsAndAStartedVideoKeepsTheFocus) {
  start();
  MediaThumbnail* still = nullptr;
  std::vector<std::string> hidden;
  Gtk::Widget* picture = tabToACardsPicture(window, still, hidden);
  ASSERT_NE(picture, nullptr) << "Tab never reached a picture of a card";
  ASSERT_NE(still, nullptr) << "Tab passed the video's still by";
  const auto gallery = [&]() -> MediaGalleryOverlay* {
    auto open = shown<MediaGalleryOverlay>(window);
    return open.empty() ? nullptr : open.front();
  };
  for (int tabs = 0; tabs < 6; ++tabs) {
    SCOPED_TRACE(std::to_string(tabs) + " Tab presses into the gallery");
    picture->grab_focus();
    ASSERT_TRUE(testing::runUntil([&] { return picture->has_focus(); }));
    xvfb::keys({"Return"});
    ASSERT_TRUE(testing::runUntil([&] { return gallery() != nullptr; })) << "no gallery";
    ASSERT_TRUE(xvfb::waitForStillScreen());
    for (int i = 0; i < tabs; ++i) xvfb::keys({"Tab"});
    ASSERT_NE(focus(), nullptr);
    ASSERT_TRUE(inside(*gallery(), *focus())) << "the focus left the gallery: " << describe(*focus());
    const std::string where = describe(*focus());
    if (tabs == 0) {
      EXPECT_TRUE(xvfb::settledScreenshot("keyboard-gallery-light"));
    }
    xvfb::keys({"Escape"});
    ASSERT_TRUE(testing::runUntil([&] { return gallery() == nullptr; })) << "Escape on " << where;
  }

  // The video: Enter on its still starts it; the focus stays in the player.
  TweetVideoView* view = startByEnter(*still);
  ASSERT_NE(view, nullptr) << "the video did not start";
  ASSERT_TRUE(testing::runUntil([&] { return focus() != nullptr && inside(*view, *focus()); }))
      << "the focus left the player for " << (focus() ? describe(*focus()) : "nothing");
  Gtk::Widget* rail = named(window, "branch-0")->get_parent();
  xvfb::keys({"Tab"});
  ASSERT_NE(focus(), nullptr);
  EXPECT_FALSE(inside(*rail, *focus())) << "Tab went back to the rail";
  EXPECT_TRUE(hidden.empty()) << joined(hidden);
}

// Compose opened from the rail with the keys: the page leaves the focus where it was (its text takes it on
// a click on the card), and Tab reaches the text, which takes what is typed.
TEST_F(KeyboardTest, ComposeOpenedFromTheRailTakesTheKeysInItsText) {
  start();
  std::vector<std::string> hidden;
  const std::string compose = S::current().tweet();
  ASSERT_GT(walkFocus(
                window, "Tab", 12, [&](Gtk::Widget& w) { return accessibleName(w) == compose; }, hidden),
            0)
      << "Tab never reached the rail's compose";
  xvfb::keys({"Return"});
  ASSERT_TRUE(testing::runUntil([&] { return !shown<Gtk::TextView>(window).empty(); })) << "no compose page";
  Gtk::TextView* text = shown<Gtk::TextView>(window).front();
  testing::runUntilIdle();
  EXPECT_FALSE(text->has_focus()) << "the page does not take the focus on opening";
  ASSERT_GT(walkFocus(window, "Tab", 30, [&](Gtk::Widget& w) { return &w == text; }, hidden), 0)
      << "Tab never reached compose's text";
  xvfb::keys({"h", "i"});
  EXPECT_TRUE(testing::runUntil([&] { return text->get_buffer()->get_text() == "hi"; }));
  EXPECT_TRUE(xvfb::settledScreenshot("keyboard-compose-light"));
}

// Shift+Tab back up the user page passes the user's name by: the name is no focus stop and keeps nothing
// selected.
TEST_F(KeyboardTest, ShiftTabOverTheUsersNameLeavesNoSelectionBehind) {
  start();
  router().goNamed("user", {{"screenName", "XDevelopers"}});
  ASSERT_TRUE(testing::runUntil([&] { return !shown<tweet::TweetCard>(window).empty(); }));
  ASSERT_TRUE(xvfb::waitForStillScreen());
  std::vector<std::string> hidden;
  ASSERT_GT(walkFocus(
                window, "Tab", 40, [](Gtk::Widget& w) { return accessibleRole(w) == ATK_ROLE_PAGE_TAB; }, hidden),
            0);
  auto* name = dynamic_cast<Gtk::Label*>(named(window, "user-page-name"));
  ASSERT_NE(name, nullptr);
  EXPECT_LT(walkFocus(
                window, "shift+Tab", 25, [&](Gtk::Widget& w) { return &w == name; }, hidden),
            0)
      << "Shift+Tab stopped on the name";
  int start = 0, end = 0;
  EXPECT_FALSE(name->get_selection_bounds(start, end)) << "selected " << start << ".." << end;
  EXPECT_TRUE(xvfb::settledScreenshot("keyboard-user-name-light"));
}

// In a one-line field the arrows move the cursor and never the focus out of it; Ctrl with Up or Down
// scrolls the page around it.
TEST_F(KeyboardTest, ArrowsStayInAOneLineFieldAndCtrlArrowsScrollThePage) {
  start();
  router().goNamed("search");
  ASSERT_TRUE(testing::runUntil([&] { return !shown<Gtk::Entry>(window).empty(); }));
  ASSERT_TRUE(xvfb::waitForStillScreen());
  Gtk::Entry* field = shown<Gtk::Entry>(window).front();
  ASSERT_NO_FATAL_FAILURE(testing::gtk::pointerClick(*field));
  ASSERT_TRUE(testing::runUntil([&] { return field->has_focus(); }));
  xvfb::keys({"m", "u", "r"});
  ASSERT_TRUE(testing::runUntil([&] { return field->get_text() == "mur"; })) << field->get_text();
  for (const char* key :
       {"Down", "Up", "Left", "Right", "ctrl+Down", "ctrl+Up", "ctrl+Left", "ctrl+Right", "Down"}) {
    SCOPED_TRACE(key);
    xvfb::keys({key});
    EXPECT_EQ(focus(), field) << "the focus left the field for "
                              << (focus() ? describe(*focus()) : "nothing");
    if (focus() != field) field->grab_focus();
  }
  EXPECT_EQ(field->get_text(), "mur");
  if (Gtk::ScrolledWindow* page = pageScroller()) {
    auto adjustment = page->get_vadjustment();
    const double before = adjustment->get_value();
    xvfb::keys({"ctrl+Down"});
    EXPECT_TRUE(testing::runUntil([&] { return adjustment->get_value() > before; }))
        << "Ctrl+Down scrolls the page";
    EXPECT_EQ(focus(), field);
  }
}

// ---- Names and roles ----

struct Expected {
  const char* where;
  std::function<Gtk::Widget*(Gtk::Widget& window)> find;
  std::function<std::string()> name;  // empty: any name but none
  AtkRole role;
};

template <typename W>
Gtk::Widget* first(Gtk::Widget& root) {
  auto all = shown<W>(root);
  return all.empty() ? nullptr : all.front();
}

// Widgets of type W below `root`, shown or hidden (a gallery's arrow at its end).
template <typename W>
std::vector<W*> everyWidget(Gtk::Widget& root) {
  std::vector<W*> out;
  if (auto* typed = dynamic_cast<W*>(&root)) out.push_back(typed);
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) {
      for (W* inner : everyWidget<W>(*child)) out.push_back(inner);
    }
  }
  return out;
}

Gtk::Widget* buttonNamed(Gtk::Widget& root, const std::string& name) {
  for (auto* b : shown<Gtk::Button>(root)) {
    if (accessibleName(*b) == name) return b;
  }
  return nullptr;
}

// A scroll view holding a control passes the focus on to it and is never a stop of its own: a container.
// One that holds none takes the focus itself, and is a control that needs a name.
bool passesTheFocusOn(Gtk::Widget& w) {
  auto* view = dynamic_cast<Gtk::ScrolledWindow*>(&w);
  if (view == nullptr || view->get_child() == nullptr) return false;
  for (auto* inner : shown<Gtk::Widget>(*view->get_child())) {
    if (inner->get_can_focus() && inner->is_sensitive()) return true;
  }
  return false;
}

// A control: what the keyboard reaches, and what works as one whether or not it takes the focus now (a
// disabled button, a switch whose row takes the focus for it).
bool isControl(Gtk::Widget& w) {
  return w.get_can_focus() || dynamic_cast<Gtk::Button*>(&w) != nullptr ||
         dynamic_cast<Gtk::Switch*>(&w) != nullptr || dynamic_cast<Gtk::Entry*>(&w) != nullptr ||
         dynamic_cast<Gtk::Range*>(&w) != nullptr || dynamic_cast<Gtk::ComboBox*>(&w) != nullptr;
}

// Every control (of type W) on screen below `root` has a name; the ones without are listed.
template <typename W = Gtk::Widget>
std::vector<std::string> unnamedControls(Gtk::Widget& root) {
  std::vector<std::string> unnamed;
  for (Gtk::Widget* w : shown<W>(root)) {
    if (!isControl(*w) || passesTheFocusOn(*w)) continue;
    // A web view is a document: a screen reader reads the page it shows, not a name of the view.
    if (std::string(G_OBJECT_TYPE_NAME(w->gobj())) == "WebKitWebView") continue;
    if (dynamic_cast<Gtk::Label*>(w) != nullptr && !dynamic_cast<Gtk::Label*>(w)->get_text().empty()) continue;
    if (accessibleName(*w).empty()) {
      unnamed.push_back(std::string(G_OBJECT_TYPE_NAME(w->gobj())) + " '" + w->get_name() + "' tooltip '" +
                        w->get_tooltip_text() + "'");
    }
  }
  return unnamed;
}

std::string firstText(Gtk::Widget& root) {
  for (auto* label : shown<Gtk::Label>(root)) {
    if (!label->get_text().empty()) return label->get_text();
  }
  return "";
}

int actionCount(Gtk::Widget& w) {
  AtkObject* accessible = gtk_widget_get_accessible(w.gobj());
  return ATK_IS_ACTION(accessible) ? atk_action_get_n_actions(ATK_ACTION(accessible)) : 0;
}

// The invisible marks that steer the direction of a piece of text (U+200E, U+200F, U+061C, U+202A to U+202E,
// U+2066 to U+2069).
bool hasDirectionMarks(const std::string& name) {
  for (const char* mark : {"\u200E", "\u200F", "\u061C", "\u202A", "\u202B", "\u202C", "\u202D", "\u202E",
                           "\u2066", "\u2067", "\u2068", "\u2069"}) {
    if (name.find(mark) != std::string::npos) return true;
  }
  return false;
}

// What a screen reader reads wrongly below `root`: a switch row that is not a toggle with its title and
// state, a row that answers a tap read as a panel or without an action to press, a name that carries
// direction marks, a button without text named after its icon rather than what it does, a swatch not named
// as its label reads, a link of a text without a name, an item of a list that holds nothing to read (the
// gap between two entries).
std::vector<std::string> misreadControls(Gtk::Widget& root) {
  std::vector<std::string> wrong;
  for (auto* row : shown<ulo::UloSwitchTile>(root)) {
    const std::string title = row->titleLabel() != nullptr ? row->titleLabel()->get_text() : "";
    if (accessibleRole(*row) != ATK_ROLE_TOGGLE_BUTTON || accessibleName(*row) != title ||
        hasState(*row, ATK_STATE_CHECKED) != row->toggle().get_active()) {
      wrong.push_back("switch row " + describe(*row) + " as " + atk_role_get_name(accessibleRole(*row)) +
                      (hasState(*row, ATK_STATE_CHECKED) ? " (on)" : " (off)") + ", shown " +
                      (row->toggle().get_active() ? "on" : "off"));
    }
  }
  for (auto* button : shown<Gtk::Button>(root)) {
    const std::string tip = button->get_tooltip_text();
    if (firstText(*button).empty() && !tip.empty() && accessibleName(*button) != tip) {
      wrong.push_back("button " + describe(*button) + " that says '" + tip + "'");
    }
  }
  for (auto* row : shown<ulo::UloListTile>(root)) {
    if (!row->answersTaps()) continue;
    const AtkRole role = accessibleRole(*row);
    const bool pressable = role == ATK_ROLE_PUSH_BUTTON || role == ATK_ROLE_TOGGLE_BUTTON ||
                           role == ATK_ROLE_RADIO_BUTTON || role == ATK_ROLE_MENU_ITEM;
    // One that cannot be changed (a switch that is always on) offers nothing to press.
    if (!pressable || (actionCount(*row) == 0 && !hasState(*row, ATK_STATE_READ_ONLY))) {
      wrong.push_back("row " + describe(*row) + " as " + atk_role_get_name(role) + " with " +
                      std::to_string(actionCount(*row)) + " actions");
    }
  }
  for (auto* control : shown<Gtk::Widget>(root)) {
    if ((isControl(*control) || dynamic_cast<ulo::UloListTile*>(control) != nullptr) &&
        hasDirectionMarks(accessibleName(*control))) {
      wrong.push_back("direction marks in the name of " + describe(*control));
    }
  }
  for (auto* swatch : shown<Gtk::Widget>(root)) {
    if (!swatch->get_style_context()->has_class("theme-card")) continue;
    if (accessibleName(*swatch) != firstText(*swatch)) wrong.push_back("swatch " + describe(*swatch));
  }
  for (auto* label : shown<Gtk::Label>(root)) {
    AtkObject* text = gtk_widget_get_accessible(GTK_WIDGET(label->gobj()));
    for (int i = 0; i < atk_object_get_n_accessible_children(text); ++i) {
      AtkObject* link = atk_object_ref_accessible_child(text, i);
      const char* name = link != nullptr ? atk_object_get_name(link) : nullptr;
      if (link != nullptr && (ATK_IS_HYPERLINK_IMPL(link) || atk_object_get_role(link) == ATK_ROLE_LINK) &&
          (name == nullptr || *name == '\0')) {
        wrong.push_back("a link without a name in " + describe(*label));
      }
      if (link != nullptr) g_object_unref(link);
    }
  }
  for (auto* list : shown<ulo::LazySliverView>(root)) {
    auto* rows = dynamic_cast<Gtk::Container*>(list->get_child());
    if (rows == nullptr) continue;
    for (Gtk::Widget* row : rows->get_children()) {
      if (!row->get_mapped() || accessibleRole(*row) != ATK_ROLE_LIST_ITEM) continue;
      bool readable = false;
      for (auto* inner : shown<Gtk::Widget>(*row)) readable = readable || !accessibleName(*inner).empty();
      if (!readable) wrong.push_back("an empty list item in " + describe(*list));
    }
  }
  return wrong;
}

// The hover texts below `root` that the screens do not call for. The only one they give is a shortened
// count's exact number (a user's following and followers): digits of any script with their grouping.
std::vector<std::string> tooltipsNoScreenGives(Gtk::Widget& root) {
  const auto exactCount = [](const Glib::ustring& text) {
    bool digit = false;
    for (gunichar c : text) {
      if (g_unichar_isdigit(c)) {
        digit = true;
      } else if (!g_unichar_ispunct(c) && !g_unichar_isspace(c)) {
        return false;
      }
    }
    return digit;
  };
  std::vector<std::string> extra;
  for (auto* w : shown<Gtk::Widget>(root)) {
    const Glib::ustring tip = w->get_tooltip_text();
    if (!tip.empty() && !exactCount(tip)) extra.push_back(describe(*w) + " shows '" + tip + "'");
  }
  return extra;
}

class AccessibleNames : public KeyboardTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AccessibleNames, EveryControlHasANameInTheInterfaceLanguageAndListsHaveTheirRoles) {
  start(GetParam());
  const std::vector<Expected> home{
      {"a rail destination", [](Gtk::Widget& w) { return named(w, "branch-0"); }, [] { return S::current().homeTab(); },
       ATK_ROLE_PUSH_BUTTON},
      {"refresh", [](Gtk::Widget& w) { return buttonNamed(w, S::current().refresh()); },
       [] { return S::current().refresh(); }, ATK_ROLE_PUSH_BUTTON},
      {"a card's like", [](Gtk::Widget& w) { return buttonNamed(w, S::current().like()); },
       [] { return S::current().like(); }, ATK_ROLE_PUSH_BUTTON},
      {"a card's more", [](Gtk::Widget& w) { return buttonNamed(w, S::current().moreActions()); },
       [] { return S::current().moreActions(); }, ATK_ROLE_PUSH_BUTTON},
      {"the timeline's list", [](Gtk::Widget& w) -> Gtk::Widget* {
         auto* list = dynamic_cast<ulo::LazySliverView*>(first<ulo::LazySliverView>(w));
         return list != nullptr ? list->get_child() : nullptr;
       }, nullptr, ATK_ROLE_LIST},
      {"a row of it", [](Gtk::Widget& w) -> Gtk::Widget* {
         auto* card = first<tweet::TweetCard>(w);
         Gtk::Widget* row = card;
         while (row != nullptr && accessibleRole(*row) != ATK_ROLE_LIST_ITEM) row = row->get_parent();
         return row;
       }, nullptr, ATK_ROLE_LIST_ITEM},
      {"an author's picture", [](Gtk::Widget& w) { return named(w, "tweet-avatar"); }, nullptr, ATK_ROLE_IMAGE},
  };
  for (const Expected& e : home) {
    SCOPED_TRACE(e.where);
    Gtk::Widget* widget = e.find(window);
    ASSERT_NE(widget, nullptr);
    if (e.name) {
      EXPECT_EQ(accessibleName(*widget), e.name());
    } else if (e.role != ATK_ROLE_LIST && e.role != ATK_ROLE_LIST_ITEM) {
      EXPECT_FALSE(accessibleName(*widget).empty());
    }
    EXPECT_EQ(accessibleRole(*widget), e.role) << atk_role_get_name(accessibleRole(*widget));
  }
  const auto cardName = accessibleName(*first<tweet::TweetCard>(window));
  EXPECT_NE(cardName.find(": "), std::string::npos) << "who wrote it, and what: " << cardName;
  if (std::string(GetParam()) == "DE") {
    EXPECT_EQ(S::current().like(), "Gefällt mir") << "the German catalogue";
  }
  auto unnamed = unnamedControls(window);
  EXPECT_TRUE(unnamed.empty()) << "home: " << ::testing::PrintToString(unnamed);

  router().goNamed("user", {{"screenName", "XDevelopers"}});
  ASSERT_TRUE(testing::runUntil([&] { return !shown<tweet::TweetCard>(window).empty(); }));
  ASSERT_TRUE(xvfb::waitForStillScreen());
  unnamed = unnamedControls(window);
  EXPECT_TRUE(unnamed.empty()) << "user page: " << ::testing::PrintToString(unnamed);

  router().goNamed("media_settings");
  ASSERT_TRUE(testing::runUntil([&] { return router().location().find("media") != std::string::npos; }));
  ASSERT_TRUE(xvfb::waitForStillScreen());
  unnamed = unnamedControls(window);
  EXPECT_TRUE(unnamed.empty()) << "settings page: " << ::testing::PrintToString(unnamed);
}

// The pages over the whole window (advanced search, the timeline filters, a web page) are closed by their
// app bar's leading button and the tweet page is left by it: each names it in the interface language, and
// names every other control it shows.
TEST_P(AccessibleNames, ThePagesWithAnAppBarNameItsLeadingButtonAndEveryControl) {
  start(GetParam());
  struct Page {
    const char* route;
    router::PathParameters path;
    router::QueryParameters query;
    const char* shownAt;  // a piece of the location once it is open
    std::function<std::string()> leading;
  };
  const std::vector<Page> pages{
      {"tweet_search_filter", {}, {{"query", "murmel"}}, "/filter", [] { return S::current().close(); }},
      {"home_timeline_filter", {}, {}, "home_timeline_filter", [] { return S::current().close(); }},
      {"timeline_filter_creation", {}, {}, "/create", [] { return S::current().close(); }},
      {"webview", {}, {{"initialUrl", service.url() + "/"}}, "webview", [] { return S::current().close(); }},
      {"detail", {{"userId", "2244994945"}, {"id", "1649191520250245121"}}, {}, "/status/",
       [] { return S::current().back(); }},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.route);
    router().goNamed(page.route, page.path, page.query);
    const auto opened = [&] { return router().location().find(page.shownAt) != std::string::npos; };
    ASSERT_TRUE(testing::runUntil(opened)) << router().location();
    ASSERT_TRUE(xvfb::waitForStillScreen());
    const std::string name = page.leading();
    Gtk::Widget* leading = nullptr;
    for (auto* bar : shown<ulo::BrindleSliverAppBar>(window)) {
      if (auto* button = buttonNamed(*bar, name)) leading = button;
    }
    if (leading == nullptr) {
      ADD_FAILURE() << "no button named '" << name << "' in an app bar";
    } else {
      EXPECT_EQ(accessibleRole(*leading), ATK_ROLE_PUSH_BUTTON);
    }
    const auto unnamed = unnamedControls(window);
    EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
    // A clear button is disabled while its field is empty, so the check above passes it by; it has its name
    // all the same.
    for (auto* field : shown<ulo::ClearableTextField>(window)) {
      EXPECT_EQ(accessibleName(field->clearButton()), S::current().clear()) << "a field's clear button";
    }
    router().go("/a");
    ASSERT_TRUE(testing::runUntil([&] { return router().location().starts_with("/a"); }))
        << router().location();
  }
  if (std::string(GetParam()) == "DE") {
    EXPECT_EQ(S::current().close(), "Schließen") << "the German catalogue";
    EXPECT_EQ(S::current().clear(), "Leeren") << "the German catalogue";
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, AccessibleNames, ::testing::Values("", "DE"));

// In Arabic, as a screen reader reads them: the gallery's buttons by what they do (close, download, more,
// the previous and next picture, retweet and like, never their counts) and its picture area; the video's
// still as a button; the card's more sheet and retweet menu as buttons and menu items with their action,
// their names without the handle's direction marks; the media settings' rows that are always on as on and
// not changeable, the others as toggles to press.
TEST_F(KeyboardTest, AScreenReaderReadsTheGalleryTheSheetsAndTheRowsAsWhatTheyDo) {
  start("SA");
  const S& s = S::current();
  ASSERT_EQ(s.close(), "إغلاق") << "the Arabic catalogue";
  MediaThumbnail* still = nullptr;
  std::vector<std::string> hidden;
  Gtk::Widget* picture = tabToACardsPicture(window, still, hidden);
  ASSERT_NE(picture, nullptr) << "Tab never reached a picture of a card";
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(accessibleRole(*still), ATK_ROLE_PUSH_BUTTON) << "the video's still";
  EXPECT_FALSE(accessibleName(*still).empty());
  auto* card = dynamic_cast<tweet::TweetCard*>(
      testing::gtk::find<tweet::TweetCard>(window, [&](tweet::TweetCard& c) { return inside(c, *picture); }));
  ASSERT_NE(card, nullptr);

  // The gallery.
  xvfb::keys({"Return"});
  ASSERT_TRUE(testing::runUntil([&] { return !shown<MediaGalleryOverlay>(window).empty(); })) << "no gallery";
  ASSERT_TRUE(xvfb::waitForStillScreen());
  MediaGalleryOverlay* gallery = shown<MediaGalleryOverlay>(window).front();
  std::vector<std::string> names;
  for (auto* button : everyWidget<Gtk::Button>(*gallery)) {
    const std::string name = accessibleName(*button);
    names.push_back(name);
    EXPECT_EQ(name.find_first_not_of("0123456789.,KMB "), 0u) << "a button read as its count: " << name;
    EXPECT_EQ(accessibleRole(*button), ATK_ROLE_PUSH_BUTTON) << name;
  }
  for (const std::string& expected :
       {s.close(), s.download(), s.moreActions(), s.retweet(), s.like()}) {
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end())
        << "no button named '" << expected << "' among " << ::testing::PrintToString(names);
  }
  auto* area = dynamic_cast<ulo::BrindlePhotoGallery*>(first<ulo::BrindlePhotoGallery>(*gallery));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(accessibleName(*area), s.picture());
  EXPECT_EQ(accessibleRole(*area), ATK_ROLE_IMAGE);
  EXPECT_TRUE(xvfb::settledScreenshot("keyboard-gallery-arabic-light"));
  brightness->change(ulo::Brightness::dark);
  ASSERT_TRUE(xvfb::waitForStillScreen());
  EXPECT_TRUE(xvfb::settledScreenshot("keyboard-gallery-arabic-dark"));
  brightness->change(ulo::Brightness::light);
  xvfb::keys({"Escape"});
  ASSERT_TRUE(testing::runUntil([&] { return shown<MediaGalleryOverlay>(window).empty(); }));

  // The card's more sheet and its retweet menu, opened from the keys.
  // The rows of the sheet or menu that has the focus on one of them.
  const auto rowsAround = [&]() -> std::vector<ulo::UloListTile*> {
    Gtk::Widget* at = dynamic_cast<ulo::UloListTile*>(focus());
    while (at != nullptr && shown<ulo::UloListTile>(*at).size() < 2) at = at->get_parent();
    return at != nullptr ? shown<ulo::UloListTile>(*at) : std::vector<ulo::UloListTile*>{};
  };
  struct Opener {
    std::string button;
    AtkRole role;
    const char* picture;
  };
  for (const Opener& opener : {Opener{s.moreActions(), ATK_ROLE_PUSH_BUTTON, "keyboard-more-sheet-arabic"},
                               Opener{s.retweet(), ATK_ROLE_MENU_ITEM, "keyboard-retweet-menu-arabic"}}) {
    SCOPED_TRACE(opener.button);
    Gtk::Widget* button = buttonNamed(*card, opener.button);
    ASSERT_NE(button, nullptr);
    button->grab_focus();
    ASSERT_TRUE(testing::runUntil([&] { return button->has_focus(); }));
    xvfb::keys({"Return"});
    ASSERT_TRUE(testing::runUntil([&] { return focus() != nullptr && !rowsAround().empty(); }))
        << "no rows took the focus";
    ASSERT_TRUE(xvfb::waitForStillScreen());
    bool mute = false;
    for (ulo::UloListTile* row : rowsAround()) {
      const std::string name = accessibleName(*row);
      EXPECT_FALSE(hasDirectionMarks(name)) << name;
      if (!row->answersTaps()) continue;  // a disabled entry
      EXPECT_EQ(accessibleRole(*row), opener.role) << name;
      EXPECT_EQ(actionCount(*row), 1) << name;
      mute = mute || name.starts_with(s.mute() + " @");
    }
    if (opener.role == ATK_ROLE_PUSH_BUTTON) {
      EXPECT_TRUE(mute) << "no row to mute the author";
    }
    EXPECT_TRUE(xvfb::settledScreenshot(std::string(opener.picture) + "-light"));
    xvfb::keys({"Escape"});
    ASSERT_TRUE(testing::runUntil([&] { return rowsAround().empty(); })) << "Escape left it open";
  }
  // The card's header line (handle and time) in a right-to-left interface.
  for (auto* label : shown<Gtk::Label>(*card)) {
    if (label->get_text().find("\u2066@") != Glib::ustring::npos) {
      EXPECT_FALSE(hasDirectionMarks(accessibleName(*label))) << label->get_text();
    }
  }

  // The media settings: the rows always on read as on and not changeable, the others can be pressed.
  router().goNamed("media_settings");
  ASSERT_TRUE(testing::runUntil([&] { return !shown<ulo::UloSwitchTile>(window).empty(); }));
  ASSERT_TRUE(xvfb::waitForStillScreen());
  for (const char* key : {"imageDownload", "videoDownload", "dragImage", "cropImage"}) {
    SCOPED_TRACE(key);
    auto* row = dynamic_cast<ulo::UloSwitchTile*>(named(window, key));
    ASSERT_NE(row, nullptr);
    const bool fixed = std::string(key) != "cropImage";
    EXPECT_EQ(accessibleRole(*row), ATK_ROLE_TOGGLE_BUTTON);
    if (fixed) {
      EXPECT_TRUE(hasState(*row, ATK_STATE_CHECKED));
    }
    EXPECT_EQ(hasState(*row, ATK_STATE_READ_ONLY), fixed);
    EXPECT_EQ(hasState(*row, ATK_STATE_ENABLED), !fixed);
    EXPECT_EQ(actionCount(*row), fixed ? 0 : 1);
  }
  EXPECT_TRUE(xvfb::settledScreenshot("keyboard-media-settings-arabic-light"));
  brightness->change(ulo::Brightness::dark);
  ASSERT_TRUE(xvfb::waitForStillScreen());
  EXPECT_TRUE(xvfb::settledScreenshot("keyboard-media-settings-arabic-dark"));
  const auto wrong = misreadControls(window);
  EXPECT_TRUE(wrong.empty()) << joined(wrong);
}

// ---- What a screen reader can press ----

// Presses `w` as a screen reader does: its accessible's first action.
bool pressAsScreenReader(Gtk::Widget& w) {
  AtkObject* accessible = gtk_widget_get_accessible(w.gobj());
  return ATK_IS_ACTION(accessible) && atk_action_get_n_actions(ATK_ACTION(accessible)) > 0 &&
         atk_action_do_action(ATK_ACTION(accessible), 0);
}

// The objects of the accessible tree from `object` down (itself included) with `role`, by name.
void collectInTree(AtkObject* object, AtkRole role, std::vector<std::string>& names) {
  if (atk_object_get_role(object) == role) {
    const char* name = atk_object_get_name(object);
    names.emplace_back(name != nullptr ? name : "");
  }
  for (int i = 0; i < atk_object_get_n_accessible_children(object); ++i) {
    AtkObject* child = atk_object_ref_accessible_child(object, i);
    if (child == nullptr) continue;
    collectInTree(child, role, names);
    g_object_unref(child);
  }
}
std::vector<std::string> inTree(Gtk::Widget& w, AtkRole role) {
  std::vector<std::string> names;
  collectInTree(gtk_widget_get_accessible(w.gobj()), role, names);
  return names;
}

// What is read as a dialog on screen: the sheets and dialogs open.
std::vector<Gtk::Widget*> dialogsShown(Gtk::Widget& root) {
  std::vector<Gtk::Widget*> out;
  for (auto* w : shown<Gtk::Widget>(root)) {
    if (accessibleRole(*w) == ATK_ROLE_DIALOG) out.push_back(w);
  }
  return out;
}

// Every row of an open sheet or dialog that answers a click is a button or menu item with an action.
std::vector<std::string> rowsWithoutAction(Gtk::Widget& dialog) {
  std::vector<std::string> wrong;
  for (auto* w : shown<Gtk::Widget>(dialog)) {
    auto* tile = dynamic_cast<ulo::UloListTile*>(w);
    if (dynamic_cast<Gtk::Button*>(w) == nullptr && (tile == nullptr || !tile->answersTaps())) continue;
    const AtkRole role = accessibleRole(*w);
    if ((role != ATK_ROLE_PUSH_BUTTON && role != ATK_ROLE_MENU_ITEM) || actionCount(*w) < 1 ||
        accessibleName(*w).empty()) {
      wrong.push_back(describe(*w) + " as " + atk_role_get_name(role) + " with " + std::to_string(actionCount(*w)) +
                      " actions");
    }
  }
  return wrong;
}

// Home as a screen reader reads it: a card is a button named by who wrote it and what, whose action opens
// the tweet; a card's picture has an action that opens the gallery, and a video's still is a button named
// as the video, whose action plays it; each home tab, the control the focus stops on, is a page tab that says whether it
// is the chosen one, and its action chooses it; the card's and the gallery's "More" sheets are dialogs
// named after that button, with rows to press.
TEST_F(KeyboardTest, AScreenReaderPressesCardsPicturesHomeTabsAndTheirSheets) {
  start();
  const S& s = S::current();

  // The home tabs ("Menu", "For You", "Following").
  std::vector<Gtk::Widget*> tabs;
  while (Gtk::Widget* tab = named(window, "home-tab-" + std::to_string(tabs.size()))) tabs.push_back(tab);
  ASSERT_GE(tabs.size(), 3u);
  EXPECT_EQ(accessibleName(*tabs[0]), s.menu());
  const auto chosen = [&] {
    std::vector<std::size_t> selected;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      if (hasState(*tabs[i], ATK_STATE_SELECTED)) selected.push_back(i);
    }
    return selected;
  };
  for (Gtk::Widget* tab : tabs) {
    SCOPED_TRACE(describe(*tab));
    EXPECT_TRUE(tab->get_can_focus()) << "the focus stops on the tab itself";
    EXPECT_EQ(accessibleRole(*tab), ATK_ROLE_PAGE_TAB);
    EXPECT_TRUE(hasState(*tab, ATK_STATE_SELECTABLE));
    EXPECT_EQ(actionCount(*tab), 1);
  }
  ASSERT_EQ(chosen().size(), 1u) << "one tab reads as chosen";
  const std::size_t before = chosen().front();
  const std::size_t other = before == 1 ? 2 : 1;
  tabs[other]->grab_focus();
  ASSERT_TRUE(testing::runUntil([&] { return focus() == tabs[other]; }));
  EXPECT_FALSE(hasState(*focus(), ATK_STATE_SELECTED)) << "the focused tab is not the chosen one";
  ASSERT_TRUE(pressAsScreenReader(*tabs[other]));
  EXPECT_TRUE(testing::runUntil([&] { return chosen() == std::vector<std::size_t>{other}; }))
      << "its action chooses it, and it reads as chosen";
  ASSERT_TRUE(pressAsScreenReader(*tabs[before]));
  ASSERT_TRUE(testing::runUntil([&] { return chosen() == std::vector<std::size_t>{before}; }));
  ASSERT_TRUE(testing::runUntil([&] { return !shown<tweet::TweetCard>(window).empty(); }));
  ASSERT_TRUE(xvfb::waitForStillScreen());

  // A card's picture, a video's still, and their card.
  MediaThumbnail* still = nullptr;
  std::vector<std::string> hidden;
  Gtk::Widget* picture = tabToACardsPicture(window, still, hidden);
  ASSERT_NE(picture, nullptr) << "Tab never reached a picture of a card";
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(accessibleName(*picture), s.picture());
  EXPECT_EQ(accessibleRole(*picture), ATK_ROLE_IMAGE);
  EXPECT_EQ(actionCount(*picture), 1) << "Enter opens it, and so does its action";
  EXPECT_EQ(accessibleName(*still), s.video()) << "a video's still is read as the video";
  EXPECT_EQ(accessibleRole(*still), ATK_ROLE_PUSH_BUTTON);
  EXPECT_EQ(actionCount(*still), 1);
  EXPECT_TRUE(inTree(*still, ATK_ROLE_IMAGE).empty()) << "the button's picture is read a second time";
  auto* card = dynamic_cast<tweet::TweetCard*>(
      testing::gtk::find<tweet::TweetCard>(window, [&](tweet::TweetCard& c) { return inside(c, *picture); }));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(accessibleRole(*card), ATK_ROLE_PUSH_BUTTON);
  EXPECT_EQ(actionCount(*card), 1);
  EXPECT_FALSE(hasDirectionMarks(accessibleName(*card))) << accessibleName(*card);

  // The picture's action opens the gallery; the gallery's "More" opens its sheet.
  ASSERT_TRUE(pressAsScreenReader(*picture));
  ASSERT_TRUE(testing::runUntil([&] { return !shown<MediaGalleryOverlay>(window).empty(); })) << "no gallery";
  ASSERT_TRUE(xvfb::waitForStillScreen());
  MediaGalleryOverlay* gallery = shown<MediaGalleryOverlay>(window).front();
  Gtk::Widget* galleryMore = buttonNamed(*gallery, s.moreActions());
  ASSERT_NE(galleryMore, nullptr);
  // The card's "More" after it, the two sheets read alike.
  for (Gtk::Widget* more : {galleryMore, static_cast<Gtk::Widget*>(nullptr)}) {
    if (more == nullptr) more = buttonNamed(*card, s.moreActions());
    ASSERT_NE(more, nullptr);
    SCOPED_TRACE(describe(*more));
    const std::size_t open = dialogsShown(window).size();
    ASSERT_TRUE(pressAsScreenReader(*more));
    ASSERT_TRUE(testing::runUntil([&] { return dialogsShown(window).size() > open; })) << "no dialog read";
    ASSERT_TRUE(xvfb::waitForStillScreen());
    Gtk::Widget* sheet = dialogsShown(window).back();
    EXPECT_EQ(accessibleName(*sheet), s.moreActions());
    const auto wrong = rowsWithoutAction(*sheet);
    EXPECT_TRUE(wrong.empty()) << joined(wrong);
    EXPECT_FALSE(shown<Gtk::Button>(*sheet).empty() && shown<ulo::UloListTile>(*sheet).empty());
    xvfb::keys({"Escape"});
    ASSERT_TRUE(testing::runUntil([&] { return dialogsShown(window).size() == open; })) << "Escape left it open";
    if (more == galleryMore) {
      xvfb::keys({"Escape"});
      ASSERT_TRUE(testing::runUntil([&] { return shown<MediaGalleryOverlay>(window).empty(); }));
    }
  }

  // The still's action plays the video; the card's opens the tweet.
  auto* view = dynamic_cast<TweetVideoView*>(still->get_parent());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(pressAsScreenReader(*still));
  EXPECT_TRUE(testing::runUntil([&] {
    auto* now = dynamic_cast<MediaThumbnail*>(view->get_child());
    return now == nullptr || now != still || now->badge() != MediaThumbnail::Badge::play;
  })) << "the video did not start";
  ASSERT_TRUE(pressAsScreenReader(*card));
  EXPECT_TRUE(testing::runUntil([&] { return router().location().find("/status/") != std::string::npos; }))
      << router().location();
}

// The settings as a screen reader reads them: a theme card is a radio button, checked while it is the
// theme in use, with nothing further inside (its marks are said by its description), whose action
// chooses it; its sheet (Menu) and a filter's sheet are dialogs named by their header, the account switch
// dialog by its title, with rows to press; a filter's switch row is one toggle; an expansion card's
// chevron says whether its card is open; the font size slider has no description.
TEST_F(KeyboardTest, AScreenReaderHearsThemeCardsSheetsSwitchRowsChevronsAndTheAccountDialog) {
  start();
  const S& s = S::current();

  router().goNamed("theme_settings");
  const auto themeCards = [&] {
    std::vector<Gtk::Widget*> cards;
    for (auto* w : shown<Gtk::Widget>(window)) {
      if (w->get_style_context()->has_class("theme-card")) cards.push_back(w);
    }
    return cards;
  };
  ASSERT_TRUE(testing::runUntil([&] { return themeCards().size() >= 2; }));
  ASSERT_TRUE(xvfb::waitForStillScreen());
  const auto checked = [&] {
    std::vector<std::string> on;
    for (auto* card : themeCards()) {
      if (hasState(*card, ATK_STATE_CHECKED)) on.push_back(card->get_name());
    }
    return on;
  };
  for (Gtk::Widget* card : themeCards()) {
    SCOPED_TRACE(describe(*card));
    EXPECT_EQ(accessibleRole(*card), ATK_ROLE_RADIO_BUTTON);
    EXPECT_EQ(actionCount(*card), 1);
    EXPECT_EQ(atk_object_get_n_accessible_children(gtk_widget_get_accessible(card->gobj())), 0)
        << "its label and marks are read besides its name";
  }
  ASSERT_EQ(checked().size(), 1u) << "one theme reads as in use";
  const std::string inUse = checked().front();
  Gtk::Widget* another = nullptr;
  for (Gtk::Widget* card : themeCards()) {
    if (card->get_name() != inUse) another = card;
  }
  ASSERT_NE(another, nullptr);
  const std::string anotherName = another->get_name();
  EXPECT_TRUE(hasState(*another, ATK_STATE_CHECKABLE));
  ASSERT_TRUE(pressAsScreenReader(*another));
  EXPECT_TRUE(testing::runUntil([&] { return checked() == std::vector<std::string>{anotherName}; }))
      << "its action chooses it: " << ::testing::PrintToString(checked());
  ASSERT_TRUE(xvfb::waitForStillScreen());
  // Its sheet, from the Menu key.
  another = named(window, anotherName);
  ASSERT_NE(another, nullptr);
  another->grab_focus();
  ASSERT_TRUE(testing::runUntil([&] { return another->has_focus(); }));
  xvfb::keys({"Menu"});
  ASSERT_TRUE(testing::runUntil([&] { return !dialogsShown(window).empty(); })) << "no dialog read";
  ASSERT_TRUE(xvfb::waitForStillScreen());
  EXPECT_EQ(accessibleName(*dialogsShown(window).back()), anotherName) << "the sheet's header";
  auto wrong = rowsWithoutAction(*dialogsShown(window).back());
  EXPECT_TRUE(wrong.empty()) << joined(wrong);
  xvfb::keys({"Escape"});
  ASSERT_TRUE(testing::runUntil([&] { return dialogsShown(window).empty(); }));
  // The theme in use again.
  Gtk::Widget* first = named(window, inUse);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(pressAsScreenReader(*first));
  ASSERT_TRUE(testing::runUntil([&] { return checked() == std::vector<std::string>{inUse}; }));

  // A filter's sheet, from its "More".
  timeline::TimelineFilter filter = timeline::TimelineFilter::empty();
  filter.name = "Quiet home";
  container->read(timeline::timelineFilterProvider.notifier()).addTimelineFilter(filter);
  router().goNamed("home_timeline_filter");
  Gtk::Widget* more = nullptr;
  ASSERT_TRUE(testing::runUntil([&] { return (more = buttonNamed(window, s.moreActions())) != nullptr; }));
  ASSERT_TRUE(xvfb::waitForStillScreen());
  more = buttonNamed(window, s.moreActions());
  ASSERT_TRUE(pressAsScreenReader(*more));
  ASSERT_TRUE(testing::runUntil([&] { return !dialogsShown(window).empty(); })) << "no dialog read";
  ASSERT_TRUE(xvfb::waitForStillScreen());
  Gtk::Widget* sheet = dialogsShown(window).back();
  EXPECT_FALSE(accessibleName(*sheet).empty());
  EXPECT_EQ(accessibleName(*sheet), firstText(*sheet)) << "named by its header";
  wrong = rowsWithoutAction(*sheet);
  EXPECT_TRUE(wrong.empty()) << joined(wrong);
  xvfb::keys({"Escape"});
  ASSERT_TRUE(testing::runUntil([&] { return dialogsShown(window).empty(); }));

  // A filter's switch rows.
  router().goNamed("timeline_filter_creation");
  ASSERT_TRUE(testing::runUntil([&] { return !shown<ulo::UloSwitchTile>(window).empty(); }));
  ASSERT_TRUE(xvfb::waitForStillScreen());
  for (auto* row : shown<ulo::UloSwitchTile>(window)) {
    SCOPED_TRACE(describe(*row));
    EXPECT_EQ(inTree(*row, ATK_ROLE_TOGGLE_BUTTON), std::vector<std::string>{accessibleName(*row)})
        << "one toggle";
  }

  // The display settings' expansion cards and the font size slider.
  router().goNamed("display_settings");
  ASSERT_TRUE(testing::runUntil([&] { return !shown<ulo::ExpansionCard>(window).empty(); }));
  ASSERT_TRUE(xvfb::waitForStillScreen());
  for (auto* card : shown<ulo::ExpansionCard>(window)) {
    Gtk::Button& chevron = card->toggleButton();
    SCOPED_TRACE(describe(chevron));
    EXPECT_TRUE(hasState(chevron, ATK_STATE_EXPANDABLE));
    EXPECT_EQ(hasState(chevron, ATK_STATE_EXPANDED), !card->collapsed());
    const bool collapsed = card->collapsed();
    ASSERT_TRUE(pressAsScreenReader(chevron));
    ASSERT_TRUE(testing::runUntil([&] { return card->collapsed() != collapsed; }));
    EXPECT_EQ(hasState(chevron, ATK_STATE_EXPANDED), collapsed) << "it says the change";
  }
  ASSERT_TRUE(xvfb::waitForStillScreen());
  Gtk::Scale* slider = nullptr;
  for (auto* scale : everyWidget<Gtk::Scale>(window)) {
    if (scale->get_name() == "fontSizeDeltaId") slider = scale;
  }
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(accessibleName(*slider), s.fontSize());
  const char* description = atk_object_get_description(gtk_widget_get_accessible(GTK_WIDGET(slider->gobj())));
  EXPECT_TRUE(description == nullptr || *description == '\0') << "described as '" << description << "'";

  // The account switch dialog.
  for (const char* id : {"42", "43"}) {
    testing::runSync(
        container->read(loginUsersProvider.notifier())
            .addUser(UserData{id, std::string("Ann ") + id, std::string("ann") + id, std::nullopt}, "a=b"));
  }
  (void)showSwitchDialog(*container);
  ASSERT_TRUE(testing::runUntil([&] { return named(window, "account-43") != nullptr; }));
  ASSERT_TRUE(xvfb::waitForStillScreen());
  ASSERT_EQ(dialogsShown(window).size(), 1u);
  Gtk::Widget* dialog = dialogsShown(window).front();
  EXPECT_EQ(accessibleName(*dialog), s.switchAccount());
  Gtk::Widget* row = named(*dialog, "account-43");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(accessibleName(*row), "Ann 43");
  EXPECT_EQ(accessibleRole(*row), ATK_ROLE_PUSH_BUTTON);
  EXPECT_EQ(actionCount(*row), 1);
  wrong = rowsWithoutAction(*dialog);
  EXPECT_TRUE(wrong.empty()) << joined(wrong);
}

// Every page of the route table, opened in turn once its lists have loaded, and the account dialog: no
// control on it (a button, enabled or not, field, text area, switch, swatch, row or a scroll view that
// takes the focus while empty) is left without a name, none is read wrongly (see misreadControls), and
// nothing shows a hover text but a shortened count's exact number.
TEST_F(KeyboardTest, EveryPageOfTheRouteTableNamesEveryControlTheKeyboardReaches) {
  start();
  const std::vector<test::NamedRoute> routes = test::namedRoutes(router().config());
  ASSERT_GT(routes.size(), 40u);
  const router::QueryParameters query{
      {"query", "murmel"}, {"name", "GTK folks"}, {"initialUrl", service.url() + "/"}};
  const auto loading = [&] {
    return testing::gtk::find<Gtk::Widget>(window, [](Gtk::Widget& w) {
             return w.get_mapped() && w.get_style_context()->has_class("loading-shimmer");
           }) != nullptr;
  };
  std::vector<std::string> unnamed;
  std::vector<std::string> tooltips;
  for (const test::NamedRoute& route : routes) {
    if (route.name == "splash") continue;  // it leaves on its own
    SCOPED_TRACE(route.name);
    router::PathParameters path;
    for (const std::string& parameter : route.parameters) path[parameter] = test::kPathValues.at(parameter);
    std::any extra;
    if (route.name == "user_timeline_filter") extra = UserData{"42", "Ann", "ann", std::nullopt};
    router().goNamed(route.name, path, query, extra);
    ASSERT_TRUE(testing::runUntil([&] { return !loading(); }));
    ASSERT_TRUE(xvfb::waitForStillScreen());
    for (const std::string& control : unnamedControls(window)) {
      unnamed.push_back(route.name + ": " + control);
    }
    for (const std::string& control : misreadControls(window)) {
      unnamed.push_back(route.name + ": " + control);
    }
    for (const std::string& tip : tooltipsNoScreenGives(window)) tooltips.push_back(route.name + ": " + tip);
  }
  // The account dialog, over the settings, with the account signed in and another one.
  for (const char* id : {"42", "43"}) {
    testing::runSync(
        container->read(loginUsersProvider.notifier())
            .addUser(UserData{id, std::string("Ann ") + id, std::string("ann") + id, std::nullopt}, "a=b"));
  }
  router().goNamed("settings");
  ASSERT_TRUE(testing::runUntil([&] { return !loading(); }));
  (void)showSwitchDialog(*container);
  ASSERT_TRUE(testing::runUntil([&] { return named(window, "delete-account") != nullptr; }));
  ASSERT_TRUE(xvfb::waitForStillScreen());
  for (const std::string& control : unnamedControls(window)) unnamed.push_back("account dialog: " + control);
  for (const std::string& control : misreadControls(window)) unnamed.push_back("account dialog: " + control);
  for (const std::string& tip : tooltipsNoScreenGives(window)) tooltips.push_back("account dialog: " + tip);
  std::string list;
  for (const std::string& control : unnamed) list += "\n  " + control;
  EXPECT_TRUE(unnamed.empty()) << list;
  std::string tips;
  for (const std::string& tip : tooltips) tips += "\n  " + tip;
  EXPECT_TRUE(tooltips.empty()) << "hover texts no screen calls for:" << tips;
}

}  // namespace
}  // namespace murmel
