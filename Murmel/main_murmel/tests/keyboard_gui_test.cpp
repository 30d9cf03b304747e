// The whole program in this process, signed in, against the fake service, used from the keyboard and as
// a screen reader sees it. Keys go through the display server (xdotool) into the window: Tab reaches a
// tweet's controls and Enter presses them, Page Down and Ctrl+Down scroll the page shown (home, a user's
// page, search results) wherever the focus is, F5 and Ctrl+R refresh the shown timeline from the rail.
// The names and roles are read from the widgets' accessibles, in English and in German, on home, a card, the
// user page, a settings page and the pages with a close or back button; every page of the route table is
// opened for a button without a name. Pictures of the keyboard walk (focus ring at each step, light and
// dark) go to test-artifacts/keyboard-*.png.

#include <atk/atk.h>
#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <any>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/app_router/routes.h"
#include "murmel/application/application_state.h"
#include "murmel/async/promise.h"
#include "murmel/authentication/authentication.h"
#include "murmel/data_test/captures.h"
#include "murmel/l10n/s.h"
#include "murmel/main/brindle_app.h"
#include "murmel/main/murmel_app.h"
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
#include "murmel/timeline_view/timeline_view.h"
#include "murmel/tweet/glyph_button.h"
#include "murmel/tweet/tweet_card.h"
#include "ulo/misc/is_test.h"
#include "ulo/sliver/lazy_sliver_view.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/shared_views.h"
#include "every_page.h"
#include "signed_in_services.h"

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

TEST_F(KeyboardTest, F5AndCtrlRRefreshTheShownTimelineFromTheRail) {
  start();
  xvfb::keys({"Tab"});
  ASSERT_NE(focus(), nullptr);
  ASSERT_EQ(focus()->get_name().substr(0, 7), "branch-") << "on the rail";
  const std::size_t loads = requestsTo(service, homePath);
  ASSERT_GE(loads, 1u);
  xvfb::keys({"F5"});
  ASSERT_TRUE(testing::runUntil([&] { return requestsTo(service, homePath) == loads + 1; })) << "F5";
  auto timelines = shown<timeline_view::TimelineView>(window);
  ASSERT_EQ(timelines.size(), 1u);
  ASSERT_TRUE(testing::runUntil([&] { return !timelines.front()->refreshing(); }));
  xvfb::keys({"ctrl+r"});
  ASSERT_TRUE(testing::runUntil([&] { return requestsTo(service, homePath) == loads + 2; })) << "Ctrl+R";
}

// ---- Names and roles ----

struct Expected {
  const char* where;
  std::function<Gtk::Widget*(Gtk::Widget& window)> find;
  std::function<std::string()> name;  // empty: any name but none
  AtkRole role;
};

Gtk::Widget* named(Gtk::Widget& root, const std::string& name) {
  for (auto* w : shown<Gtk::Widget>(root)) {
    if (w->get_name() == name) return w;
  }
  return nullptr;
}

template <typename W>
Gtk::Widget* first(Gtk::Widget& root) {
  auto all = shown<W>(root);
  return all.empty() ? nullptr : all.front();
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

// Every control (of type W) on screen below `root` that the keyboard reaches has a name; the ones without
// are listed.
template <typename W = Gtk::Widget>
std::vector<std::string> unnamedControls(Gtk::Widget& root) {
  std::vector<std::string> unnamed;
  for (Gtk::Widget* w : shown<W>(root)) {
    if (!w->get_can_focus() || !w->is_sensitive() || passesTheFocusOn(*w)) continue;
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

// Every page of the route table, opened in turn once its lists have loaded: no control the keyboard reaches
// on it (a button, field, text area, switch, swatch, row or a scroll view that takes the focus while empty)
// is left without a name.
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
  }
  std::string list;
  for (const std::string& control : unnamed) list += "\n  " + control;
  EXPECT_TRUE(unnamed.empty()) << list;
}

}  // namespace
}  // namespace murmel
