#pragma once
// A navigator: one stack of routes. The router sets its pages; dialogs and the like are pushed on top of
// them directly. Observers hear pushes, pops and removals; the view listens for changes to animate.
//
//   auto answer = co_await navigator.push(std::make_shared<ModalRoute>(RouteKind::dialog, build));
//   navigator.pop(std::any(true));   // `answer` holds true
//
// Keys name navigators: a NavigatorKey is made once and given to the router, and
// key.currentNavigator() finds the navigator while it exists. Main thread only.

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "murmel/async/promise.h"
#include "murmel/router/route.h"
#include "murmel/state/subscription.h"

namespace murmel::router {

class NavigatorKey {
 public:
  explicit NavigatorKey(std::string debugLabel = {});

  [[nodiscard]] const std::string& debugLabel() const noexcept { return state_->debugLabel; }
  // The navigator made with this key, while it exists.
  [[nodiscard]] Navigator* currentNavigator() const noexcept { return state_->navigator; }

  bool operator==(const NavigatorKey& other) const noexcept { return state_ == other.state_; }

 private:
  friend class Navigator;
  struct State {
    std::string debugLabel;
    Navigator* navigator = nullptr;
  };
  std::shared_ptr<State> state_;
};

class NavigatorObserver {
 public:
  virtual ~NavigatorObserver() = default;
  virtual void didPush(Route& /*route*/, Route* /*previousRoute*/) {}
  virtual void didPop(Route& /*route*/, Route* /*previousRoute*/) {}
  virtual void didRemove(Route& /*route*/, Route* /*previousRoute*/) {}
};

// A change of the top route, for the view's animation.
struct NavigatorChange {
  enum class Kind { push, pop, other };
  Kind kind = Kind::other;
  std::shared_ptr<Route> incoming;  // the new top route
  std::shared_ptr<Route> outgoing;  // the route that left the top (popped or pushed over)
};

class Navigator {
 public:
  explicit Navigator(NavigatorKey key, std::vector<std::shared_ptr<NavigatorObserver>> observers = {});
  ~Navigator();  // the routes still held complete with no result
  Navigator(const Navigator&) = delete;
  Navigator& operator=(const Navigator&) = delete;

  [[nodiscard]] const NavigatorKey& key() const noexcept { return key_; }
  [[nodiscard]] const std::vector<std::shared_ptr<Route>>& history() const noexcept { return history_; }
  [[nodiscard]] std::shared_ptr<Route> top() const { return history_.empty() ? nullptr : history_.back(); }

  // Pushes a route without a page on top; completes with what it is popped with.
  async::Future<std::any> push(std::shared_ptr<Route> route);
  // True when there is a route below the top one and the top one may go.
  [[nodiscard]] bool canPop() const;
  // Pops the top route with `result` when canPop(); false otherwise.
  bool pop(std::any result = {});
  // Removes `route` from anywhere in the stack (it completes with no result).
  void removeRoute(const std::shared_ptr<Route>& route);

  // The router's pages, bottom first. Routes of pages with the same key are kept (and updated); routes
  // pushed above a page that is gone go with it.
  void setPages(std::vector<Page> pages);
  // How a page route is popped: the router removes its page (and calls setPages). Without it the route
  // is simply removed.
  void setPagePopHandler(std::function<void(PageRoute& route)> handler) { popPage_ = std::move(handler); }

  void addObserver(std::shared_ptr<NavigatorObserver> observer) { observers_.push_back(std::move(observer)); }
  [[nodiscard]] state::Subscription listen(std::function<void(const NavigatorChange&)> listener);

 private:
  void replaceHistory(std::vector<std::shared_ptr<Route>> next);
  void notify(const NavigatorChange& change);

  NavigatorKey key_;
  std::vector<std::shared_ptr<NavigatorObserver>> observers_;
  std::vector<std::shared_ptr<Route>> history_;
  std::function<void(PageRoute&)> popPage_;
  std::vector<std::shared_ptr<std::function<void(const NavigatorChange&)>>> listeners_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Lets views hear when the route they are shown in is covered or uncovered.
class RouteAware {
 public:
  virtual ~RouteAware() = default;
  virtual void didPush() {}      // the route was pushed (or the subscription started with it on top)
  virtual void didPop() {}       // the route was popped
  virtual void didPushNext() {}  // a route was pushed over it
  virtual void didPopNext() {}   // the route above it was popped; it shows again
};

class RouteObserver : public NavigatorObserver {
 public:
  // `aware` hears about `route` from now on; it is told didPush at once.
  void subscribe(RouteAware* aware, const std::shared_ptr<Route>& route);
  // Stops every subscription of `aware`.
  void unsubscribe(RouteAware* aware);
  [[nodiscard]] std::size_t subscriptionCount() const;

  void didPush(Route& route, Route* previousRoute) override;
  void didPop(Route& route, Route* previousRoute) override;

 private:
  struct Entry {
    std::weak_ptr<Route> route;
    const Route* key;
    std::vector<RouteAware*> listeners;
  };
  Entry* find(const Route* route);
  std::vector<Entry> entries_;
};

}  // namespace murmel::router
