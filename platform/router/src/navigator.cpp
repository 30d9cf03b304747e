/*
 * Keeps a stack of routes and reports its changes. A push, and a pop without a page handler, edit
 * the stack directly; setPages and removeRoute work out a whole new list and hand it to
 * replaceHistory, which finds what left and what came by comparing route pointers. In each case
 * the stack is changed first, then the observers hear of it, then the listeners. RouteObserver is
 * an observer that passes these calls on to whoever subscribed to the routes concerned.
 */
#include "murmel/router/navigator.h"

#include <algorithm>
#include <stdexcept>

#include "murmel/async/crash.h"

namespace murmel::router {
namespace {

bool contains(const std::vector<std::shared_ptr<Route>>& routes, const Route* route) {
  return std::any_of(routes.begin(), routes.end(), [&](const auto& r) { return r.get() == route; });
}

// Runs an observer or listener; what it throws goes to the crash hook, not into navigation.
template <typename F>
void guarded(F&& call) {
  try {
    call();
  } catch (...) {
    async::reportUncaught(std::current_exception());
  }
}

}  // namespace

NavigatorKey::NavigatorKey(std::string debugLabel) : state_(std::make_shared<State>(State{std::move(debugLabel)})) {}

Navigator::Navigator(NavigatorKey key, std::vector<std::shared_ptr<NavigatorObserver>> observers)
    : key_(std::move(key)), observers_(std::move(observers)) {
  key_.state_->navigator = this;
}

Navigator::~Navigator() {
  *alive_ = false;
  // Another navigator made with the same key may have registered itself since, and its entry must
  // stay.
  if (key_.state_->navigator == this) key_.state_->navigator = nullptr;
  // Routes still in the stack complete with an empty value, so whoever awaits their result is not
  // left waiting.
  auto routes = std::move(history_);
  for (auto& route : routes) {
    route->navigator_ = nullptr;
    route->complete({});
  }
}

async::Future<std::any> Navigator::push(std::shared_ptr<Route> route) {
  if (!route) throw std::invalid_argument("pushing no route");
  if (route->navigator_ != nullptr) throw std::logic_error("the route is already in a navigator");
  // The nearest page below becomes the anchor: removeRoute drops the route together with it, and
  // setPages puts a route that is not a page back right above it.
  for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
    if ((*it)->kind() == RouteKind::page) {
      route->anchor_ = *it;
      break;
    }
  }
  std::shared_ptr<Route> previous = top();
  route->navigator_ = this;
  history_.push_back(route);
  auto future = route->popped();
  for (const auto& observer : std::vector(observers_)) guarded([&] { observer->didPush(*route, previous.get()); });
  notify({NavigatorChange::Kind::push, route, previous});
  return future;
}

bool Navigator::canPop() const { return history_.size() > 1 && history_.back()->canPop(); }

bool Navigator::pop(std::any result) {
  if (!canPop()) return false;
  std::shared_ptr<Route> route = history_.back();
  // With a handler, the owner of the page list takes the page out, normally by calling setPages.
  // The route completes before that, since replaceHistory would otherwise complete it first with
  // an empty value.
  if (route->kind() == RouteKind::page && popPage_) {
    route->complete(std::move(result));
    popPage_(static_cast<PageRoute&>(*route));
    if (route->navigator_ == this) removeRoute(route);  // the handler kept it: it still has to go
    return true;
  }
  history_.pop_back();
  route->navigator_ = nullptr;
  route->complete(std::move(result));
  std::shared_ptr<Route> below = top();
  for (const auto& observer : std::vector(observers_)) guarded([&] { observer->didPop(*route, below.get()); });
  notify({NavigatorChange::Kind::pop, below, route});
  return true;
}

void Navigator::removeRoute(const std::shared_ptr<Route>& route) {
  if (!route || route->navigator_ != this) return;
  std::vector<std::shared_ptr<Route>> next;
  for (const auto& r : history_) {
    if (r == route) continue;
    // Anchors are always pages, so a dialog over another dialog hangs on the page below both and
    // goes with that page.
    if (r->anchor_.lock() == route) continue;
    next.push_back(r);
  }
  replaceHistory(std::move(next));
}

// Reuses the route of a page whose key is already in the stack, so the route object survives and
// only its page is replaced. With A, a dialog on A and B in the stack, the pages A and C give A,
// the dialog and C: B is removed, C added.
void Navigator::setPages(std::vector<Page> pages) {
  std::vector<std::shared_ptr<Route>> next;
  std::vector<const Route*> used;
  for (auto& page : pages) {
    std::shared_ptr<Route> route;
    for (const auto& existing : history_) {
      // A route already placed is skipped, so two pages with the same key get two routes.
      if (existing->kind() != RouteKind::page || contains(next, existing.get())) continue;
      auto& pageRoute = static_cast<PageRoute&>(*existing);
      if (pageRoute.page().key == page.key) {
        // The page is moved from here on, so the search has to stop before its key is compared
        // again.
        pageRoute.update(std::move(page));
        route = existing;
        break;
      }
    }
    if (!route) route = std::make_shared<PageRoute>(std::move(page));
    next.push_back(route);
    // Routes that are not pages follow their anchor. Those whose page is not in the new list are
    // left out and thereby removed.
    for (const auto& existing : history_) {
      if (existing->kind() != RouteKind::page && existing->anchor_.lock() == route) next.push_back(existing);
    }
  }
  replaceHistory(std::move(next));
}

void Navigator::replaceHistory(std::vector<std::shared_ptr<Route>> next) {
  std::vector<std::shared_ptr<Route>> old = std::move(history_);
  history_ = std::move(next);
  for (const auto& route : history_) route->navigator_ = this;

  // True when the new stack is the old one cut off at the top. A, B, C to A reports didPop for C
  // and then B; A, B, C to A, C reports didRemove for B.
  const bool purePop = history_.size() < old.size() &&
                       std::equal(history_.begin(), history_.end(), old.begin());
  std::vector<std::shared_ptr<Route>> removed;
  for (auto it = old.rbegin(); it != old.rend(); ++it) {
    if (!contains(history_, it->get())) removed.push_back(*it);
  }
  std::vector<std::shared_ptr<Route>> added;
  for (const auto& route : history_) {
    if (!contains(old, route.get())) added.push_back(route);
  }

  for (const auto& route : removed) {
    route->navigator_ = nullptr;
    route->complete({});
    // The new top of the stack, which need not be the route that was directly below the removed
    // one.
    Route* below = history_.empty() ? nullptr : history_.back().get();
    for (const auto& observer : std::vector(observers_)) {
      guarded([&] { purePop ? observer->didPop(*route, below) : observer->didRemove(*route, below); });
    }
  }
  for (const auto& route : added) {
    const auto at = std::find(history_.begin(), history_.end(), route);
    Route* previous = at == history_.begin() ? nullptr : std::prev(at)->get();
    for (const auto& observer : std::vector(observers_)) guarded([&] { observer->didPush(*route, previous); });
  }

  NavigatorChange change;
  change.incoming = top();
  change.outgoing = old.empty() ? nullptr : old.back();
  // An unchanged top keeps the default kind; listeners are told all the same, since pages may have
  // been updated or changed below it. A new top that was not in the old stack is a push, anything
  // else a pop, an emptied stack included.
  if (change.incoming != change.outgoing) {
    change.kind = contains(added, change.incoming.get()) ? NavigatorChange::Kind::push : NavigatorChange::Kind::pop;
  }
  notify(change);
}

state::Subscription Navigator::listen(std::function<void(const NavigatorChange&)> listener) {
  // Functions cannot be compared, so the shared pointer around the listener serves as its identity
  // when it is removed.
  auto entry = std::make_shared<std::function<void(const NavigatorChange&)>>(std::move(listener));
  listeners_.push_back(entry);
  std::weak_ptr<bool> alive = alive_;
  return state::Subscription([this, alive, weak = std::weak_ptr(entry)] {
    if (alive.expired()) return;
    std::erase_if(listeners_, [&](const auto& e) { return e == weak.lock(); });
  });
}

void Navigator::notify(const NavigatorChange& change) {
  // Works on a copy: a listener may unsubscribe itself or others during the call, and the copied
  // pointers keep them alive until the loop is done.
  for (const auto& listener : std::vector(listeners_)) guarded([&] { (*listener)(change); });
}

// Calls didPush on a new subscriber at once, because the observer's own didPush only tells the
// route that gets covered. Subscribing twice to one route does nothing.
void RouteObserver::subscribe(RouteAware* aware, const std::shared_ptr<Route>& route) {
  if (aware == nullptr || !route) return;
  Entry* entry = find(route.get());
  if (entry == nullptr) {
    entries_.push_back({route, route.get(), {}});
    entry = &entries_.back();
  }
  if (std::find(entry->listeners.begin(), entry->listeners.end(), aware) == entry->listeners.end()) {
    entry->listeners.push_back(aware);
    aware->didPush();
  }
}

void RouteObserver::unsubscribe(RouteAware* aware) {
  for (auto& entry : entries_) std::erase(entry.listeners, aware);
  std::erase_if(entries_, [](const Entry& e) { return e.listeners.empty() || e.route.expired(); });
}

std::size_t RouteObserver::subscriptionCount() const {
  std::size_t count = 0;
  for (const auto& entry : entries_) count += entry.listeners.size();
  return count;
}

RouteObserver::Entry* RouteObserver::find(const Route* route) {
  for (auto& entry : entries_) {
    // The address alone is not enough: a new route may get the address of a destroyed one whose
    // entry is still in the list.
    if (entry.key == route && !entry.route.expired()) return &entry;
  }
  return nullptr;
}

void RouteObserver::didPush(Route& /*route*/, Route* previousRoute) {
  if (Entry* entry = find(previousRoute)) {
    for (RouteAware* aware : std::vector(entry->listeners)) aware->didPushNext();
  }
}

void RouteObserver::didPop(Route& route, Route* previousRoute) {
  if (Entry* entry = find(&route)) {
    for (RouteAware* aware : std::vector(entry->listeners)) aware->didPop();
  }
  // Looked up only after the calls above, which may subscribe or unsubscribe and so move the
  // entries.
  if (Entry* entry = find(previousRoute)) {
    for (RouteAware* aware : std::vector(entry->listeners)) aware->didPopNext();
  }
}

}  // namespace murmel::router
