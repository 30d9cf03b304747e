/*
 * Runs a Router with no screen: a table of nested routes goes in, navigation calls follow, and the
 * tests read back the location and the page lists, which run from the bottom of a stack to its
 * top. Pages made by named() keep the RouteState they were built from in arguments, so a test can
 * look through a page at what was matched. The fixture's Table supplies both the routes and the
 * redirect hook, and make() turns it into a Router, so it comes before the first navigation.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "murmel/router/router.h"
#include "murmel/testing/main_loop.h"

namespace murmel::router {
namespace {

// Pages name the route that built them and carry the state they were built from.
PageBuilder named(std::string screen) {
  return [screen](const RouteState& state) {
    Page page;
    page.screen = screen;
    page.arguments = state;
    page.transition.kind = state.queryParameter("transition") == "fade" ? Transition::Kind::fade : Transition::Kind::slide;
    return page;
  };
}

// The cast throws std::bad_any_cast for a page that holds something else: the shell page stores an
// int and the error page a string. The reference points into the page and is good only while that
// page lives.
const RouteState& stateOf(const Page* page) { return std::any_cast<const RouteState&>(page->arguments); }

std::vector<std::string> screens(const std::vector<const Page*>& pages) {
  std::vector<std::string> names;
  for (const Page* page : pages) names.push_back(page->screen);
  return names;
}

// The lambdas in config() capture this, so a Table must stay in place and outlive each Router made
// from it. In RouterTest it is declared before the router and therefore destroyed after it.
struct Table {
  NavigatorKey homeKey{"home"};
  NavigatorKey searchKey{"search"};
  NavigatorKey settingKey{"setting"};
  std::function<std::optional<std::string>(const RouteState&)> redirect;
  int shellBuilds = 0;

  RouterConfig config() {
    RouterConfig config;
    GoRoute home{"/a", "home", named("HomePage"),
                 {GoRoute{"splash", "splash", named("SplashPage")},
                  GoRoute{"user/:screenName", "user", named("UserPage")},
                  GoRoute{"user/:userId/status/:id", "detail", named("TweetDetailPage"),
                          {GoRoute{"share", "share_card", named("ShareCard")}}},
                  GoRoute{"user/:userId/filter", "user_timeline_filter", named("UserTimelineFilter")},
                  GoRoute{"home_timeline_filter", "home_timeline_filter", named("HomeTimelineFilter")}}};
    StatefulShellRoute shell;
    shell.branches = {ShellBranch{homeKey, {home}, {}},
                      ShellBranch{searchKey, {GoRoute{"/mysearch", "mysearch", named("SearchPage")}}, {}},
                      ShellBranch{settingKey, {GoRoute{"/mysetting", "mysetting", named("SettingsPage")}}, {}}};
    shell.pageBuilder = [this](const RouteState&, NavigationShell& navigationShell) {
      ++shellBuilds;
      Page page;
      page.screen = "Scaffold";
      page.arguments = navigationShell.currentIndex();
      return page;
    };
    config.routes.emplace_back(std::move(shell));
    config.routes.emplace_back(GoRoute{"/about", "about", named("AboutPage")});
    // Looks the hook up at each call instead of copying it, so a test may set or replace redirect
    // after the Router exists. An empty hook redirects nothing.
    config.redirect = [this](const RouteState& state) { return redirect ? redirect(state) : std::nullopt; };
    return config;
  }
};

class RouterTest : public ::testing::Test {
 protected:
  Table table;
  std::shared_ptr<Router> router;
  void make() { router = std::make_shared<Router>(table.config()); }
};

TEST_F(RouterTest, AGoShowsTheMatchedRouteAndItsParentsInItsBranch) {
  make();
  router->go("/a/user/bob?transition=fade");
  EXPECT_EQ(router->location(), "/a/user/bob?transition=fade");
  EXPECT_EQ(screens(router->rootPages()), std::vector<std::string>{"Scaffold"});
  EXPECT_EQ(screens(router->branchPages(0)), (std::vector<std::string>{"HomePage", "UserPage"}));
  // path is the route's own pattern, fullPath the patterns joined from the root, and
  // matchedLocation the same with the parameters filled in. The query is part of neither
  // matchedLocation nor the page key.
  const RouteState& state = stateOf(router->currentPage());
  EXPECT_EQ(state.name, "user");
  EXPECT_EQ(state.path, "user/:screenName");
  EXPECT_EQ(state.fullPath, "/a/user/:screenName");
  EXPECT_EQ(state.matchedLocation, "/a/user/bob");
  EXPECT_EQ(state.pathParameter("screenName"), "bob");
  EXPECT_EQ(router->currentPage()->key, "/a/user/bob");
  EXPECT_EQ(router->currentPage()->transition.kind, Transition::Kind::fade);
  EXPECT_EQ(stateOf(router->branchPages(0).front()).matchedLocation, "/a");
}

// A parameter fills one segment: user/:screenName stands earlier in the table, yet
// /a/user/u1/filter falls to a later route, since the earlier one leaves filter unmatched.
TEST_F(RouterTest, TheFirstRouteInTableOrderWins) {
  make();
  router->go("/a/user/u1/filter");
  EXPECT_EQ(router->currentPage()->screen, "UserTimelineFilter");
  router->go("/a/home_timeline_filter");
  EXPECT_EQ(router->currentPage()->screen, "HomeTimelineFilter");
  router->go("/a/user/u1/status/9/share");
  EXPECT_EQ(screens(router->branchPages(0)), (std::vector<std::string>{"HomePage", "TweetDetailPage", "ShareCard"}));
}

TEST_F(RouterTest, NamesBecomeLocationsWithEncodedParameters) {
  make();
  // Each value is percent-encoded by itself, so the slash in 1/2 becomes %2F and does not start a
  // new segment. Going there by name decodes it again, as the checks on pathParameter below show.
  EXPECT_EQ(router->namedLocation("detail", {{"userId", "a b"}, {"id", "1/2"}}, {{"transition", "fade"}}),
            "/a/user/a%20b/status/1%2F2?transition=fade");
  EXPECT_THROW((void)router->namedLocation("detail", {{"userId", "x"}}), LocationError);
  EXPECT_THROW((void)router->namedLocation("nowhere"), LocationError);

  const auto tweet = std::make_shared<int>(7);
  router->goNamed("detail", {{"userId", "a b"}, {"id", "1/2"}}, {}, tweet);
  const RouteState& state = stateOf(router->currentPage());
  EXPECT_EQ(state.pathParameter("userId"), "a b");
  EXPECT_EQ(state.pathParameter("id"), "1/2");
  EXPECT_EQ(std::any_cast<std::shared_ptr<int>>(state.extra), tweet);
}

// The chain from /hop4 is hop3, hop2, hop1, hop0, /about: five redirects. The hook is then asked a
// sixth time, about /about itself, and returns nothing, so the navigation settles. Starting at
// /hop5 adds one redirect and passes the limit.
TEST_F(RouterTest, RedirectsFollowEachOtherUpToTheLimit) {
  std::vector<std::string> asked;
  table.redirect = [&](const RouteState& state) -> std::optional<std::string> {
    asked.push_back(state.location() + " " + state.fullPath);
    // The hook gets a state for the location as a whole, without a route's name or path. fullPath
    // shows what matched, and it is empty for /hop4, which leaves the trailing space in the first
    // entry.
    EXPECT_FALSE(state.name.has_value());
    EXPECT_FALSE(state.path.has_value());
    const std::string path = state.uri.path;
    if (path.rfind("/hop", 0) == 0) {
      const int n = std::stoi(path.substr(4));
      return n == 0 ? std::string("/about") : "/hop" + std::to_string(n - 1);
    }
    return std::nullopt;
  };
  make();
  router->go("/hop4");  // five redirects
  EXPECT_EQ(router->location(), "/about");
  EXPECT_EQ(asked.front(), "/hop4 ");
  EXPECT_EQ(asked.back(), "/about /about");

  router->go("/hop5");  // six
  EXPECT_EQ(router->currentPage()->screen, "RouterErrorPage");
  EXPECT_NE(std::any_cast<std::string>(router->currentPage()->arguments).find("redirects"), std::string::npos);
}

TEST_F(RouterTest, ARedirectLoopShowsTheErrorPage) {
  table.redirect = [](const RouteState& state) -> std::optional<std::string> {
    if (state.uri.path == "/x") return "/y";
    if (state.uri.path == "/y") return "/x";
    return std::nullopt;
  };
  make();
  router->go("/x");
  EXPECT_EQ(router->currentPage()->screen, "RouterErrorPage");
}

TEST_F(RouterTest, AnUnknownLocationShowsAnErrorPageAboveTheShellThatCanBePopped) {
  make();
  router->go("/a/user/bob");
  router->go("/nowhere");
  EXPECT_EQ(screens(router->rootPages()), (std::vector<std::string>{"Scaffold", "RouterErrorPage"}));
  EXPECT_TRUE(router->pop());
  EXPECT_EQ(router->location(), "/a/user/bob") << "the branch underneath kept its pages";
}

TEST_F(RouterTest, PushAddsOnePageAndHandsBackItsResult) {
  make();
  router->go("/a");
  auto result = router->pushNamed("user", {{"screenName", "ann"}});
  auto again = router->pushNamed("user", {{"screenName", "ann"}});
  const auto pages = router->branchPages(0);
  ASSERT_EQ(screens(pages), (std::vector<std::string>{"HomePage", "UserPage", "UserPage"}));
  EXPECT_NE(pages[1]->key, pages[2]->key) << "pushed pages get keys of their own";
  // The last push is on top, so the first pop answers again and the second answers result. After
  // both, HomePage is alone in its branch with just the shell page on the root, hence canPop() is
  // false.
  EXPECT_TRUE(router->pop(std::any(std::string("second"))));
  EXPECT_TRUE(router->pop(std::any(std::string("first"))));
  EXPECT_FALSE(router->canPop());
  EXPECT_FALSE(router->pop());
  // The future comes in by value and the lambda captures nothing, so the coroutine's frame holds
  // all it needs while suspended.
  const auto awaitString = [](async::Future<std::any> future) -> async::Task<std::string> {
    co_return std::any_cast<std::string>(co_await future);
  };
  EXPECT_EQ(testing::runSync(awaitString(result)), "first");
  EXPECT_EQ(testing::runSync(awaitString(again)), "second");
  EXPECT_EQ(router->location(), "/a");
}

TEST_F(RouterTest, EachBranchKeepsItsOwnStack) {
  make();
  router->go("/a/user/bob");
  router->go("/mysearch");
  EXPECT_EQ(router->shell()->currentIndex(), 1);
  router->shell()->goBranch(0);
  EXPECT_EQ(router->location(), "/a/user/bob");
  EXPECT_EQ(screens(router->branchPages(0)), (std::vector<std::string>{"HomePage", "UserPage"}));
  EXPECT_EQ(screens(router->branchPages(1)), std::vector<std::string>{"SearchPage"});

  router->shell()->goBranch(2);  // never shown: its first location
  EXPECT_EQ(router->location(), "/mysetting");
  // With true the branch starts over at its first location, /a, and drops UserPage; without it the
  // stack comes back as it was left, as in the first goBranch(0).
  router->shell()->goBranch(0, true);
  EXPECT_EQ(router->location(), "/a");
  EXPECT_EQ(std::any_cast<int>(router->rootPages().front()->arguments), 0) << "the shell page is built anew";
  EXPECT_THROW(router->shell()->goBranch(7), std::out_of_range);
}

TEST_F(RouterTest, ARestoredBranchStillPassesTheRedirect) {
  bool signedIn = true;
  table.redirect = [&](const RouteState& state) -> std::optional<std::string> {
    // Splash itself has to be let through, or a signed-out user would be sent from /a/splash to
    // /a/splash until the redirect limit.
    if (!signedIn && state.fullPath.find("splash") == std::string::npos) return "/a/splash";
    return std::nullopt;
  };
  make();
  router->go("/mysearch");
  router->go("/a/user/bob");
  signedIn = false;
  // Branch 1 has a stack to restore, yet this ends in branch 0: restoring a branch asks the hook
  // just as go() does.
  router->shell()->goBranch(1);
  EXPECT_EQ(router->location(), "/a/splash");
}

TEST_F(RouterTest, RefreshRunsTheRedirectAgain) {
  bool initialized = false;
  table.redirect = [&](const RouteState& state) -> std::optional<std::string> {
    if (initialized && state.uri.path == "/a/splash") return "/a";
    return std::nullopt;
  };
  make();
  router->go("/a/splash");
  router->refresh();
  EXPECT_EQ(router->location(), "/a/splash");
  initialized = true;
  router->refresh();
  EXPECT_EQ(router->location(), "/a");
}

TEST_F(RouterTest, NavigationAskedForDuringANavigationFollowsIt) {
  make();
  std::vector<std::string> seen;
  auto sub = router->listen([&] {
    seen.push_back(router->location());
    // This go() runs inside the notification for /a/splash. The listener is told of /about in a
    // further call, where the condition is false, so the chain ends there.
    if (router->location() == "/a/splash") router->go("/about");
  });
  router->start();
  router->go("/a/splash");
  EXPECT_EQ(seen, (std::vector<std::string>{"/", "/a/splash", "/about"})) << "\"/\" matches nothing here";
  EXPECT_EQ(screens(router->rootPages()), std::vector<std::string>{"AboutPage"});
  EXPECT_TRUE(router->branchPages(0).empty()) << "leaving the shell drops its branches";
}

TEST_F(RouterTest, RootObserversSeeOnlyTheRootNavigator) {
  struct Pushes : NavigatorObserver {
    int count = 0;
    void didPush(Route&, Route*) override { ++count; }
  };
  auto pushes = std::make_shared<Pushes>();
  RouterConfig config = table.config();
  config.observers = {pushes};
  Router r(std::move(config));
  r.go("/a");
  r.go("/a/user/x");
  r.go("/mysearch");
  // The first go() puts the shell page on the root; the other two change only what is inside the
  // shell's branches, so they add no push here.
  EXPECT_EQ(pushes->count, 1) << "the shell page only";
  (void)r.rootNavigator().push(std::make_shared<ModalRoute>(RouteKind::dialog, nullptr));
  EXPECT_EQ(pushes->count, 2);
  EXPECT_EQ(&r.currentNavigator(), &r.rootNavigator());
}

// Both checks run in the constructor, so a bad table fails before any navigation. Null page
// builders are enough because no page gets built.
TEST(RouterConfigCheck, RefusesDuplicateNamesAndSecondShells) {
  RouterConfig twice;
  twice.routes = {GoRoute{"/a", "same", nullptr}, GoRoute{"/b", "same", nullptr}};
  EXPECT_THROW(Router{std::move(twice)}, std::invalid_argument);
  RouterConfig shells;
  shells.routes = {StatefulShellRoute{}, StatefulShellRoute{}};
  EXPECT_THROW(Router{std::move(shells)}, std::invalid_argument);
}

}  // namespace
}  // namespace murmel::router
