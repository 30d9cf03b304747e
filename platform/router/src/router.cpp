/*
 * Turns locations into pages. A request is resolved through the redirects, matched against the
 * flattened route table and built into entries; apply then hands the entries' pages to the root
 * and branch navigators and calls the listeners. The entry stacks, the current branch and the flag
 * for the shell are what counts, and the navigators are brought into line with them. Changes go
 * through run, one after the other, and a page popped in a navigator comes back through popPage so
 * that its entry goes too.
 */
#include "murmel/router/router.h"

#include <gtkmm/label.h>

#include <algorithm>
#include <stdexcept>

#include "murmel/async/crash.h"
#include "murmel/log/logger.h"

namespace murmel::router {
namespace {

std::size_t segmentCount(std::string_view path) {
  std::size_t count = 0;
  bool inSegment = false;
  for (const char c : path) {
    if (c == '/') {
      inSegment = false;
    } else if (!inSegment) {
      inSegment = true;
      ++count;
    }
  }
  return count;
}

// The first `count` segments of `path`.
std::string prefixPath(std::string_view path, std::size_t count) {
  std::string prefix;
  std::size_t seen = 0;
  std::size_t i = 0;
  while (i < path.size() && seen < count) {
    while (i < path.size() && path[i] == '/') ++i;
    const std::size_t start = i;
    while (i < path.size() && path[i] != '/') ++i;
    if (i > start) {
      prefix += '/';
      prefix.append(path.substr(start, i - start));
      ++seen;
    }
  }
  // The result has single slashes: two segments of "//a//b/c" give "/a/b". A count of 0 gives "/".
  return prefix.empty() ? "/" : prefix;
}

Page plainErrorPage(const RouteState& state, const std::string& error) {
  Page page;
  page.screen = "RouterErrorPage";
  page.arguments = error;
  // Put together now and captured by value, since the page's widget is built later, when the state
  // and the error may be gone.
  const std::string text = "Page not found: " + state.uri.toString() + "\n" + error;
  page.build = [text](BuildContext&) -> Gtk::Widget* {
    auto* label = Gtk::make_managed<Gtk::Label>(text);
    label->set_line_wrap(true);
    label->set_selectable(true);
    return label;
  };
  return page;
}

// Takes its arguments by value because the coroutine may outlive its caller. A future that fails
// yields an empty value, so the waiting side sees no exception.
async::Task<void> forwardResult(async::Future<std::any> from, std::shared_ptr<async::Promise<std::any>> to) {
  try {
    to->setValue(co_await from);
  } catch (...) {
    to->setValue(std::any());
  }
}

log::Logger& logger() { return log::Logger::get("Router"); }

}  // namespace

int NavigationShell::currentIndex() const { return router_.currentBranch_; }

std::size_t NavigationShell::branchCount() const { return router_.branchNavigators_.size(); }

void NavigationShell::goBranch(int index, bool initialLocation) {
  // Checked before queueing, so that the caller gets the exception; thrown inside run, it would
  // only be reported.
  if (index < 0 || static_cast<std::size_t>(index) >= branchCount()) {
    throw std::out_of_range("no shell branch " + std::to_string(index));
  }
  router_.run([this, index, initialLocation] { router_.doGoBranch(index, initialLocation); });
}

Navigator& NavigationShell::branchNavigator(int index) const {
  return *router_.branchNavigators_.at(static_cast<std::size_t>(index));
}

Router::Router(RouterConfig config) : config_(std::move(config)) {
  root_ = std::make_unique<Navigator>(config_.navigatorKey, config_.observers);
  // The branch number -1 stands for the root navigator in popPage.
  root_->setPagePopHandler([this](PageRoute& route) { popPage(-1, route.page().key); });
  shell_.reset(new NavigationShell(*this));
  for (const RouteNode& node : config_.routes) {
    if (const auto* route = std::get_if<GoRoute>(&node)) {
      flatten(*route, "", -1, -1);
      continue;
    }
    if (shellRoute_ != nullptr) throw std::invalid_argument("a route table has at most one shell");
    // This pointer and those in the flat table point into config_, so its routes must not change
    // after construction.
    shellRoute_ = &std::get<StatefulShellRoute>(node);
    for (std::size_t b = 0; b < shellRoute_->branches.size(); ++b) {
      const ShellBranch& branch = shellRoute_->branches[b];
      auto navigator = std::make_unique<Navigator>(branch.navigatorKey);
      const int index = static_cast<int>(b);
      navigator->setPagePopHandler([this, index](PageRoute& route) { popPage(index, route.page().key); });
      branchNavigators_.push_back(std::move(navigator));
      for (const GoRoute& route : branch.routes) flatten(route, "", -1, index);
    }
  }
  branchEntries_.resize(branchNavigators_.size());
  // Names must be unique across the root and all branches, as namedLocation takes the first hit.
  // Routes without a name are not compared.
  for (std::size_t i = 0; i < flat_.size(); ++i) {
    const std::string& name = flat_[i].route->name;
    if (name.empty()) continue;
    for (std::size_t j = 0; j < i; ++j) {
      if (flat_[j].route->name == name) throw std::invalid_argument("two routes are named \"" + name + "\"");
    }
  }
}

Router::~Router() { *alive_ = false; }

// Adds a route before its children, which gives the table its matching order. "/a" with the child
// "splash" becomes "/a" at index 0 and "/a/splash" at index 1 with parent 0.
void Router::flatten(const GoRoute& route, const std::string& parentPath, int parent, int branch) {
  std::string fullPath = joinPaths(parentPath.empty() ? "/" : parentPath, route.path);
  flat_.push_back(FlatRoute{&route, fullPath, PathPattern(fullPath), parent, branch});
  // Parents are kept as indexes because the table moves its elements as it grows.
  const int self = static_cast<int>(flat_.size()) - 1;
  for (const GoRoute& child : route.routes) flatten(child, fullPath, self, branch);
}

std::optional<Router::Match> Router::match(const Location& location) const {
  for (std::size_t i = 0; i < flat_.size(); ++i) {
    // The first match wins, even over a more literal one further down: with "/user/:id" ahead of
    // "/user/new", the path "/user/new" matches with id "new".
    auto parameters = flat_[i].pattern.match(location.path);
    if (!parameters) continue;
    Match found{location, {}, flat_[i].branch, std::move(*parameters)};
    // Climbs from the matched route to its outermost parent and inserts at the front, so the chain
    // runs from the bottom page to the top one.
    for (int at = static_cast<int>(i); at >= 0; at = flat_[static_cast<std::size_t>(at)].parent) {
      found.chain.insert(found.chain.begin(), at);
    }
    return found;
  }
  return std::nullopt;
}

RouteState Router::redirectState(const Location& location, const std::any& extra) const {
  RouteState state;
  state.uri = location;
  state.extra = extra;
  // Stays the whole path when nothing matches; the full pattern and the parameters are then empty.
  state.matchedLocation = location.path;
  if (auto found = match(location)) {
    const FlatRoute& leaf = flat_[static_cast<std::size_t>(found->chain.back())];
    state.fullPath = leaf.fullPath;
    state.pathParameters = std::move(found->parameters);
    state.matchedLocation = prefixPath(location.path, segmentCount(leaf.fullPath));
  }
  state.pageKey = state.matchedLocation;
  return state;
}

// Follows the redirects until one gives no target or the location it was asked about. On failure
// the error is set and the location is the one to name on the error page.
Router::Resolved Router::resolve(Location location, const std::any& extra) const {
  if (!config_.redirect) return {std::move(location), {}};
  std::vector<std::string> seen{location.toString()};
  for (int redirects = 0;; ++redirects) {
    std::optional<std::string> target;
    try {
      target = config_.redirect(redirectState(location, extra));
    } catch (...) {
      return {std::move(location), "the redirect failed: " + async::describe(std::current_exception())};
    }
    if (!target) return {std::move(location), {}};
    Location next = Location::parse(*target);
    // A redirect to the same location means that it is settled, and must be tested before the loop
    // check, which would find it among the seen ones.
    if (next == location) return {std::move(location), {}};
    // With a limit of 5, five redirects are followed and a sixth is an error.
    if (redirects >= config_.redirectLimit) {
      return {std::move(next), "more than " + std::to_string(config_.redirectLimit) + " redirects in a row"};
    }
    // From "/a" to "/b" and back to "/a": the second "/a" is already in the list.
    if (std::find(seen.begin(), seen.end(), next.toString()) != seen.end()) {
      return {std::move(next), "the redirects go round in a loop"};
    }
    seen.push_back(next.toString());
    location = std::move(next);
  }
}

// Makes one entry for each route in the chain, the bottom one first. Page builders run here and
// may throw, so callers do this before they change any stack.
std::vector<Router::Entry> Router::entriesFor(const Match& found, const std::any& extra, bool pushed) {
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < found.chain.size(); ++i) {
    const FlatRoute& flat = flat_[static_cast<std::size_t>(found.chain[i])];
    RouteState state;
    state.uri = found.location;
    // Pattern and path match segment by segment, so the pattern's count cuts out this route's
    // share: "/user/:id" takes "/user/7" from "/user/7/edit".
    state.matchedLocation = prefixPath(found.location.path, segmentCount(flat.fullPath));
    if (!flat.route->name.empty()) state.name = flat.route->name;
    state.path = flat.route->path;
    state.fullPath = flat.fullPath;
    state.pathParameters = found.parameters;
    state.extra = extra;
    state.pageKey = state.matchedLocation;
    // Only the top page of a push gets a numbered key, such as "/a/b-p1", so pushing a location
    // twice makes two pages. A go keeps the plain key, by which setPages finds and reuses the
    // existing route.
    if (pushed && i + 1 == found.chain.size()) state.pageKey += "-p" + std::to_string(++pushCount_);
    Page page = flat.route->pageBuilder ? flat.route->pageBuilder(state) : Page{};
    // A key set by the page builder takes precedence over the derived one.
    if (page.key.empty()) page.key = state.pageKey;
    if (page.restorationId.empty()) page.restorationId = page.key;
    entries.push_back(Entry{std::move(page), std::move(state)});
  }
  return entries;
}

std::string Router::branchInitialLocation(int index) const {
  const ShellBranch& branch = shellRoute_->branches.at(static_cast<std::size_t>(index));
  if (branch.initialLocation) return *branch.initialLocation;
  if (branch.routes.empty()) throw std::logic_error("a shell branch without routes");
  return joinPaths("/", branch.routes.front().path);
}

// Root entries lie above the shell, so they come first. Null when nothing has been shown yet;
// dialogs and other routes without an entry do not count.
const Router::Entry* Router::topEntry() const {
  if (!rootEntries_.empty()) return &rootEntries_.back();
  if (shellInRoot_ && !branchEntries_.empty()) {
    const auto& stack = branchEntries_[static_cast<std::size_t>(currentBranch_)];
    if (!stack.empty()) return &stack.back();
  }
  return nullptr;
}

bool Router::shellShown() const { return shellInRoot_ && rootEntries_.empty(); }

void Router::start() {
  // A go or push made earlier also counts as a start, so the initial location does not replace
  // what it showed.
  if (started_) return;
  go(config_.initialLocation);
}

void Router::go(const std::string& location, std::any extra) {
  started_ = true;
  // The location and extra are copied into the operation, which runs later when another one is in
  // progress; the location is then still the old one when this returns.
  run([this, location, extra = std::move(extra)] { doGo(location, extra); });
}

async::Future<std::any> Router::push(const std::string& location, std::any extra) {
  started_ = true;
  auto result = std::make_shared<async::Promise<std::any>>();
  auto future = result->future();
  run([this, location, extra = std::move(extra), result] { doPush(location, extra, result); });
  return future;
}

void Router::goNamed(const std::string& name, const PathParameters& pathParameters,
                     const QueryParameters& queryParameters, std::any extra) {
  // The location is built outside run, so a LocationError for an unknown name or a missing
  // parameter reaches the caller.
  go(namedLocation(name, pathParameters, queryParameters), std::move(extra));
}

async::Future<std::any> Router::pushNamed(const std::string& name, const PathParameters& pathParameters,
                                          const QueryParameters& queryParameters, std::any extra) {
  return push(namedLocation(name, pathParameters, queryParameters), std::move(extra));
}

std::string Router::namedLocation(const std::string& name, const PathParameters& pathParameters,
                                  const QueryParameters& queryParameters) const {
  for (const FlatRoute& flat : flat_) {
    if (flat.route->name != name) continue;
    Location location{flat.pattern.fill(pathParameters), queryParameters};
    return location.toString();
  }
  throw LocationError("no route is named \"" + name + "\"");
}

bool Router::canPop() const {
  if (root_->canPop()) return true;
  // A root history of one means that nothing lies over the shell, not even a dialog. One that
  // refuses to be popped therefore also blocks the pages of the branch below it.
  return shellShown() && root_->history().size() == 1 &&
         branchNavigators_[static_cast<std::size_t>(currentBranch_)]->canPop();
}

bool Router::pop(std::any result) {
  if (!canPop()) return false;
  run([this, result = std::move(result)]() mutable {
    // Which navigator pops is decided when the operation runs, as operations queued before it may
    // have changed the stacks.
    if (root_->canPop()) {
      root_->pop(std::move(result));
    } else if (shellInRoot_) {
      branchNavigators_[static_cast<std::size_t>(currentBranch_)]->pop(std::move(result));
    }
  });
  return true;
}

void Router::refresh() {
  run([this] {
    const Entry* top = topEntry();
    if (top == nullptr) return;
    // Copies, because doGo replaces the entries that `top` points into.
    const Location location = top->state.uri;
    const std::any extra = top->state.extra;
    const Resolved resolved = resolve(location, extra);
    // Navigates only when the redirect now fails or leads elsewhere; otherwise the stacks stay
    // untouched, pushed pages included.
    if (!resolved.error.empty() || !(resolved.location == location)) doGo(location.toString(), extra);
  });
}

std::string Router::location() const {
  const Entry* top = topEntry();
  return top ? top->state.uri.toString() : std::string();
}

// The reference points into the entry stacks and holds only until the next navigation.
const RouteState& Router::state() const {
  static const RouteState kNone;
  const Entry* top = topEntry();
  return top ? top->state : kNone;
}

Navigator& Router::currentNavigator() {
  // Counts all routes, so a dialog over the shell makes the root the current navigator although
  // topEntry still names a branch page.
  if (root_->history().size() > 1 || !shellInRoot_) return *root_;
  return *branchNavigators_[static_cast<std::size_t>(currentBranch_)];
}

namespace {
std::vector<const Page*> pagesOf(const Navigator& navigator) {
  std::vector<const Page*> pages;
  for (const auto& route : navigator.history()) {
    if (route->kind() == RouteKind::page) pages.push_back(&static_cast<const PageRoute&>(*route).page());
  }
  return pages;
}
}  // namespace

std::vector<const Page*> Router::rootPages() const { return pagesOf(*root_); }

std::vector<const Page*> Router::branchPages(int index) const {
  return pagesOf(*branchNavigators_.at(static_cast<std::size_t>(index)));
}

const Page* Router::currentPage() const {
  const Entry* top = topEntry();
  if (top == nullptr) return nullptr;
  const Navigator& navigator =
      !rootEntries_.empty() ? *root_ : *branchNavigators_[static_cast<std::size_t>(currentBranch_)];
  // The entry has its own copy of the page; the pointer returned is to the one in the navigator's
  // route, found by key.
  for (const Page* page : pagesOf(navigator)) {
    if (page->key == top->page.key) return page;
  }
  return nullptr;
}

state::Subscription Router::listen(std::function<void()> listener) {
  auto entry = std::make_shared<std::function<void()>>(std::move(listener));
  listeners_.push_back(entry);
  std::weak_ptr<bool> alive = alive_;
  return state::Subscription([this, alive, weak = std::weak_ptr(entry)] {
    if (alive.expired()) return;
    std::erase_if(listeners_, [&](const auto& e) { return e == weak.lock(); });
  });
}

// Runs an operation at once, or only queues it when one is already running. Builders, observers
// and listeners may therefore navigate: a go made by a listener during apply starts after the
// current operation has finished, and the outermost call works off the queue.
void Router::run(std::function<void()> operation) {
  pending_.push_back(std::move(operation));
  if (busy_) return;
  busy_ = true;
  const std::weak_ptr<bool> alive = alive_;
  while (!pending_.empty()) {
    // Taken off the queue before it runs, since the operation may add to the queue or destroy the
    // router.
    auto next = std::move(pending_.front());
    pending_.pop_front();
    try {
      next();
    } catch (...) {
      // A failing operation is reported and the next one still runs; otherwise busy_ would stay
      // set and block all later navigation.
      async::reportUncaught(std::current_exception());
    }
    // The operation may have destroyed the router, and then no member may be touched, busy_
    // included.
    if (alive.expired()) return;
  }
  busy_ = false;
}

// Replaces the stack that the location belongs to. Every failure on the way ends in showError,
// before any stack has been changed.
void Router::doGo(const std::string& location, const std::any& extra) {
  const Resolved resolved = resolve(Location::parse(location), extra);
  if (!resolved.error.empty()) return showError(resolved.location, extra, resolved.error, nullptr);
  const auto found = match(resolved.location);
  if (!found) return showError(resolved.location, extra, "no route matches", nullptr);
  std::vector<Entry> entries;
  try {
    entries = entriesFor(*found, extra, false);
  } catch (...) {
    return showError(resolved.location, extra, async::describe(std::current_exception()), nullptr);
  }
  if (found->branch >= 0) {
    // Only the target branch gets a new stack; the others keep theirs for when they show again.
    branchEntries_[static_cast<std::size_t>(found->branch)] = std::move(entries);
    currentBranch_ = found->branch;
    shellInRoot_ = true;
    rootEntries_.clear();
  } else {
    shellInRoot_ = false;
    rootEntries_ = std::move(entries);
    // Leaving the shell forgets the branches, so each starts from its initial location when it is
    // next chosen.
    for (auto& stack : branchEntries_) stack.clear();
  }
  apply();
}

void Router::doPush(const std::string& location, const std::any& extra,
                    std::shared_ptr<async::Promise<std::any>> result) {
  const Resolved resolved = resolve(Location::parse(location), extra);
  if (!resolved.error.empty()) return showError(resolved.location, extra, resolved.error, std::move(result));
  const auto found = match(resolved.location);
  if (!found) return showError(resolved.location, extra, "no route matches", std::move(result));
  std::vector<Entry> entries;
  try {
    entries = entriesFor(*found, extra, true);
  } catch (...) {
    return showError(resolved.location, extra, async::describe(std::current_exception()), std::move(result));
  }
  // Taken before the entries are moved; the route that apply makes is found by it below.
  const std::string key = entries.back().page.key;
  Navigator* navigator = root_.get();
  if (found->branch >= 0) {
    auto& stack = branchEntries_[static_cast<std::size_t>(found->branch)];
    // The parents are only needed where there is nothing to push onto. With "/a" showing in the
    // branch, pushing "/a/splash" adds just the splash page; into an empty branch it brings "/a"
    // along.
    if (!shellInRoot_ || stack.empty()) {
      stack = std::move(entries);
    } else {
      stack.push_back(std::move(entries.back()));
    }
    shellInRoot_ = true;
    rootEntries_.clear();  // pages above the shell would hide the pushed one
    currentBranch_ = found->branch;
    navigator = branchNavigators_[static_cast<std::size_t>(found->branch)].get();
  } else if (rootEntries_.empty() && !shellInRoot_) {
    rootEntries_ = std::move(entries);
  } else {
    // A push outside the shell leaves the shell and its branches in place below the new page.
    rootEntries_.push_back(std::move(entries.back()));
  }
  apply();
  for (const auto& route : navigator->history()) {
    if (route->kind() == RouteKind::page && static_cast<const PageRoute&>(*route).page().key == key) {
      // The caller's promise is filled when the pushed page's route is popped, with the result
      // given to that pop.
      async::spawn(forwardResult(route->popped(), std::move(result)));
      return;
    }
  }
  // The route is not in the navigator, so the promise gets an empty value and the caller is not
  // left waiting.
  result->setValue(std::any());
}

void Router::doGoBranch(int index, bool initialLocation) {
  if (shellRoute_ == nullptr || index < 0 || static_cast<std::size_t>(index) >= branchNavigators_.size()) {
    throw std::out_of_range("no shell branch " + std::to_string(index));
  }
  auto& stack = branchEntries_[static_cast<std::size_t>(index)];
  if (initialLocation || stack.empty() || !shellInRoot_) return doGo(branchInitialLocation(index), std::any());
  const Location location = stack.back().state.uri;
  const std::any extra = stack.back().state.extra;
  // The redirect is asked again, as its answer may have changed since the branch last showed. If
  // it has, doGo takes over and rebuilds the stack; otherwise the branch returns with its pages as
  // they were.
  const Resolved resolved = resolve(location, extra);
  if (!resolved.error.empty() || !(resolved.location == location)) return doGo(location.toString(), extra);
  currentBranch_ = index;
  rootEntries_.clear();
  apply();
}

void Router::showError(const Location& location, const std::any& extra, const std::string& error,
                       std::shared_ptr<async::Promise<std::any>> result) {
  logger().warning("cannot show " + location.toString() + ": " + error);
  RouteState state = redirectState(location, extra);
  // The counter makes every error page a new one, even for the same location.
  state.pageKey = "error:" + location.toString() + "-e" + std::to_string(++pushCount_);
  Page page = config_.errorPageBuilder ? config_.errorPageBuilder(state, error) : plainErrorPage(state, error);
  // Overrides a key set by the error page builder, because the lookup below relies on this one.
  page.key = state.pageKey;
  if (page.restorationId.empty()) page.restorationId = page.key;
  const std::string key = page.key;
  // A result means a push: the error page goes on top of the root pages. Otherwise it replaces
  // them. Either way a shell stays below it with its branches.
  if (result) {
    rootEntries_.push_back(Entry{std::move(page), std::move(state)});
  } else {
    rootEntries_ = {Entry{std::move(page), std::move(state)}};
  }
  apply();
  if (!result) return;
  for (const auto& route : root_->history()) {
    if (route->kind() == RouteKind::page && static_cast<const PageRoute&>(*route).page().key == key) {
      async::spawn(forwardResult(route->popped(), std::move(result)));
      return;
    }
  }
  result->setValue(std::any());
}

// Called when a navigator pops a page. During Router::pop this is only queued; the navigator then
// drops the route itself, and the entry follows here.
void Router::popPage(int branch, const std::string& key) {
  run([this, branch, key] {
    auto& entries = branch < 0 ? rootEntries_ : branchEntries_[static_cast<std::size_t>(branch)];
    const auto at = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.page.key == key; });
    // An operation that ran in between may already have removed the entry.
    if (at == entries.end()) return;
    // Entries above the page go as well: popping B from A, B, C leaves A.
    entries.erase(at, entries.end());
    apply();
  });
}

// Brings the navigators into line with the entries. The branches come first, so that the shell's
// page builder, which can reach them through the shell, finds them up to date.
void Router::apply() {
  for (std::size_t b = 0; b < branchNavigators_.size(); ++b) {
    std::vector<Page> pages;
    for (const Entry& entry : branchEntries_[b]) pages.push_back(entry.page);
    branchNavigators_[b]->setPages(std::move(pages));
  }
  std::vector<Page> pages;
  if (shellInRoot_) {
    static const RouteState kNone;
    const auto& stack = branchEntries_[static_cast<std::size_t>(currentBranch_)];
    const RouteState& state = stack.empty() ? kNone : stack.back().state;
    Page shellPage = shellRoute_->pageBuilder ? shellRoute_->pageBuilder(state, *shell_) : Page{};
    // The fixed key lets setPages keep the shell's route, and with it the branches on screen,
    // though the page is made anew each time.
    shellPage.key = "shell";
    shellPage.canPop = false;
    pages.push_back(std::move(shellPage));
  }
  for (const Entry& entry : rootEntries_) pages.push_back(entry.page);
  root_->setPages(std::move(pages));
  logger().fine("location " + location());

  const std::weak_ptr<bool> alive = alive_;
  // A copy, as listeners may subscribe or unsubscribe while they are called.
  for (const auto& listener : std::vector(listeners_)) {
    try {
      (*listener)();
    } catch (...) {
      async::reportUncaught(std::current_exception());
    }
    // A listener may have destroyed the router; the copied list is still valid, but the remaining
    // listeners are not called.
    if (alive.expired()) return;
  }
}

}  // namespace murmel::router
