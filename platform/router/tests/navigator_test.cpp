/*
 * Exercises the navigator's history: pages set as a whole list, routes pushed on top of them, and
 * the futures that complete when those routes leave. Several tests collect text logs through an
 * observer, a listener or a route-aware subscriber and compare them whole, so the order of the
 * calls counts too.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "murmel/router/navigator.h"
#include "murmel/testing/main_loop.h"

namespace murmel::router {
namespace {

Page page(std::string key) {
  Page p;
  p.key = std::move(key);
  return p;
}

// The null argument is enough, since the tests here just push, pop and list the route. The name
// goes into the route settings, where nameOf reads it back.
std::shared_ptr<ModalRoute> dialog(std::string name, RouteKind kind = RouteKind::dialog) {
  return std::make_shared<ModalRoute>(kind, nullptr, ModalRoute::Options(), RouteSettings{std::move(name), {}});
}

std::string nameOf(const Route* route) {
  if (route == nullptr) return "-";
  // The kind is tested before the static_cast, which does no check of its own.
  if (route->kind() == RouteKind::page) return static_cast<const PageRoute*>(route)->page().key;
  return route->settings().name;
}

class Recorder : public NavigatorObserver {
 public:
  std::vector<std::string> events;
  void didPush(Route& route, Route* previous) override { events.push_back("push " + nameOf(&route) + " over " + nameOf(previous)); }
  void didPop(Route& route, Route* previous) override { events.push_back("pop " + nameOf(&route) + " to " + nameOf(previous)); }
  void didRemove(Route& route, Route*) override { events.push_back("remove " + nameOf(&route)); }
};

std::vector<std::string> historyOf(const Navigator& navigator) {
  std::vector<std::string> names;
  for (const auto& route : navigator.history()) names.push_back(nameOf(route.get()));
  return names;
}

TEST(Navigator, KeyFindsItsNavigatorWhileItLives) {
  NavigatorKey key("murmel_Home");
  EXPECT_EQ(key.currentNavigator(), nullptr);
  {
    Navigator navigator(key);
    EXPECT_EQ(key.currentNavigator(), &navigator);
    EXPECT_EQ(key.debugLabel(), "murmel_Home");
  }
  EXPECT_EQ(key.currentNavigator(), nullptr);
}

TEST(Navigator, PushedRoutesCompleteWithWhatTheyArePoppedWith) {
  auto recorder = std::make_shared<Recorder>();
  Navigator navigator(NavigatorKey(), {recorder});
  navigator.setPages({page("/a")});
  auto answer = navigator.push(dialog("retry"));
  EXPECT_TRUE(navigator.canPop());
  EXPECT_TRUE(navigator.pop(std::any(true)));
  EXPECT_FALSE(navigator.canPop()) << "the last page stays";
  EXPECT_FALSE(navigator.pop());
  // The future comes in as a parameter, not a capture, so the coroutine frame holds its own copy
  // and does not depend on the lambda object.
  const std::any result = testing::runSync([](async::Future<std::any> f) -> async::Task<std::any> {
    co_return co_await f;
  }(answer));
  EXPECT_TRUE(std::any_cast<bool>(result));
  EXPECT_EQ(recorder->events,
            (std::vector<std::string>{"push /a over -", "push retry over /a", "pop retry to /a"}));
}

TEST(Navigator, PagesKeepTheirRoutesAndTakeAlongWhatWasPushedOnThem) {
  auto recorder = std::make_shared<Recorder>();
  Navigator navigator(NavigatorKey(), {recorder});
  navigator.setPages({page("/a"), page("/a/b")});
  // Holding the shared pointer keeps this route alive, so the comparison below cannot be met by a
  // new route at a reused address.
  const auto first = navigator.history().front();
  auto overB = navigator.push(dialog("over-b"));
  // /a matches by key and stays. /a/b is gone from the list, so it leaves together with over-b,
  // the upper one first, and both are logged as removals before /a/c is pushed.
  navigator.setPages({page("/a"), page("/a/c")});
  EXPECT_EQ(navigator.history().front(), first) << "a page with the same key keeps its route";
  EXPECT_EQ(historyOf(navigator), (std::vector<std::string>{"/a", "/a/c"}));
  EXPECT_TRUE(overB.ready()) << "the dialog went with its page";

  auto overC = navigator.push(dialog("over-c"));
  navigator.setPages({page("/a"), page("/a/c"), page("/a/c/d")});
  EXPECT_EQ(historyOf(navigator), (std::vector<std::string>{"/a", "/a/c", "over-c", "/a/c/d"}))
      << "a route pushed on a page stays right above it";
  // Cutting the list back to a page already there counts as pops, from the top down. Each names
  // /a, the route left on top at the end, not its direct neighbour: /a/c/d reports /a although
  // over-c lay right below it.
  navigator.setPages({page("/a")});
  EXPECT_EQ(historyOf(navigator), (std::vector<std::string>{"/a"}));
  EXPECT_EQ(recorder->events,
            (std::vector<std::string>{"push /a over -", "push /a/b over /a", "push over-b over /a/b", "remove over-b",
                                      "remove /a/b", "push /a/c over /a", "push over-c over /a/c",
                                      "push /a/c/d over over-c", "pop /a/c/d to /a", "pop over-c to /a",
                                      "pop /a/c to /a"}));
}

TEST(Navigator, ListenersHearWhichWayTheTopMoved) {
  Navigator navigator{NavigatorKey()};
  std::vector<std::string> changes;
  auto sub = navigator.listen([&](const NavigatorChange& change) {
    const char* kind = change.kind == NavigatorChange::Kind::push  ? "push"
                       : change.kind == NavigatorChange::Kind::pop ? "pop"
                                                                   : "other";
    changes.push_back(std::string(kind) + " " + nameOf(change.incoming.get()));
  });
  navigator.setPages({page("/a")});
  navigator.setPages({page("/a"), page("/b")});
  navigator.setPages({page("/a")});
  // Setting the same list again still notifies, but as neither push nor pop.
  navigator.setPages({page("/a")});
  EXPECT_EQ(changes, (std::vector<std::string>{"push /a", "push /b", "pop /a", "other /a"}));
}

TEST(Navigator, DestroyingItCompletesTheRoutesItHolds) {
  // The navigator is local to the lambda and destroyed on return, while the future outlives it and
  // must be ready although nothing was popped.
  async::Future<std::any> answer = [] {
    Navigator navigator{NavigatorKey()};
    navigator.setPages({page("/a")});
    return navigator.push(dialog("d"));
  }();
  EXPECT_TRUE(answer.ready());
}

class Aware : public RouteAware {
 public:
  std::vector<std::string> events;
  void didPush() override { events.push_back("push"); }
  void didPop() override { events.push_back("pop"); }
  void didPushNext() override { events.push_back("pushNext"); }
  void didPopNext() override { events.push_back("popNext"); }
};

TEST(RouteObserver, TellsSubscribersWhenTheirRouteIsCoveredAndUncovered) {
  auto observer = std::make_shared<RouteObserver>();
  Navigator navigator(NavigatorKey(), {observer});
  navigator.setPages({page("/a")});
  Aware below;
  Aware above;
  // /a is already on top here, so the first push that below logs comes from subscribing, not from
  // a later navigation.
  observer->subscribe(&below, navigator.top());
  auto top = dialog("d");
  (void)navigator.push(top);
  observer->subscribe(&above, top);
  navigator.pop();
  // With this done before e is pushed, below logs no second pushNext.
  observer->unsubscribe(&below);
  (void)navigator.push(dialog("e"));
  EXPECT_EQ(below.events, (std::vector<std::string>{"push", "pushNext", "popNext"}));
  EXPECT_EQ(above.events, (std::vector<std::string>{"push", "pop"}));
  observer->unsubscribe(&above);
  EXPECT_EQ(observer->subscriptionCount(), 0u);
}

}  // namespace
}  // namespace murmel::router
