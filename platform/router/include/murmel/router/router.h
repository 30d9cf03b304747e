#pragma once
// The router: turns locations into page stacks on its navigators, runs the redirect on every
// navigation (up to the configured number of redirects in a row), keeps one page stack per shell branch
// and tells listeners when what is shown changed. It works without a display; RouterView shows it.
//
//   auto router = std::make_shared<Router>(std::move(config));
//   router->start();                                   // goes to the initial location
//   router->goNamed("detail", {{"userId", "1"}, {"id", "42"}}, {}, tweet);
//   auto answer = router->pushNamed("webview", {}, {{"initialUrl", url}});
//   router->shell()->goBranch(3);
//
// Navigation asked for while the router is busy (from an observer, a listener or a page being built)
// runs right after the current one finishes. Main thread only.

#include <any>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "murmel/async/promise.h"
#include "murmel/router/navigator.h"
#include "murmel/router/path_pattern.h"
#include "murmel/router/routes.h"
#include "murmel/state/subscription.h"

namespace murmel::router {

class Router;

// What a shell's page builder gets: the branches and the way to switch between them.
class NavigationShell {
 public:
  [[nodiscard]] int currentIndex() const;
  [[nodiscard]] std::size_t branchCount() const;
  // Shows branch `index` as it was left (its first location when it never showed). With
  // `initialLocation`, or when it is already shown and asked again with it, it starts over.
  void goBranch(int index, bool initialLocation = false);
  [[nodiscard]] Navigator& branchNavigator(int index) const;
  [[nodiscard]] Router& router() const { return router_; }

 private:
  friend class Router;
  explicit NavigationShell(Router& router) : router_(router) {}
  Router& router_;
};

class Router {
 public:
  // Throws std::invalid_argument for a table with two routes of one name or more than one shell.
  explicit Router(RouterConfig config);
  ~Router();
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  // Goes to the initial location, once.
  void start();
  [[nodiscard]] bool started() const noexcept { return started_; }

  // Replaces what is shown with the stack of `location`.
  void go(const std::string& location, std::any extra = {});
  // Shows `location` on top of what is shown; completes with the result it is popped with.
  async::Future<std::any> push(const std::string& location, std::any extra = {});
  void goNamed(const std::string& name, const PathParameters& pathParameters = {},
               const QueryParameters& queryParameters = {}, std::any extra = {});
  async::Future<std::any> pushNamed(const std::string& name, const PathParameters& pathParameters = {},
                                    const QueryParameters& queryParameters = {}, std::any extra = {});
  // The location of a named route. Throws LocationError for an unknown name or a missing parameter.
  [[nodiscard]] std::string namedLocation(const std::string& name, const PathParameters& pathParameters = {},
                                          const QueryParameters& queryParameters = {}) const;

  // Whether the top-most page or route above the shell can go.
  [[nodiscard]] bool canPop() const;
  // Pops the top-most route: above the shell on the root navigator first, else in the shown branch.
  bool pop(std::any result = {});
  // Runs the redirect again for the location shown, and follows it.
  void refresh();

  [[nodiscard]] std::string location() const;
  // The state of the top-most page (empty before start()).
  [[nodiscard]] const RouteState& state() const;
  [[nodiscard]] Navigator& rootNavigator() noexcept { return *root_; }
  // The shell of the table, or null when it has none.
  [[nodiscard]] NavigationShell* shell() noexcept { return shellRoute_ ? shell_.get() : nullptr; }
  // The navigator holding the top-most page.
  [[nodiscard]] Navigator& currentNavigator();
  // Pages as the model holds them, bottom first.
  [[nodiscard]] std::vector<const Page*> rootPages() const;
  [[nodiscard]] std::vector<const Page*> branchPages(int index) const;
  [[nodiscard]] const Page* currentPage() const;
  [[nodiscard]] const RouterConfig& config() const noexcept { return config_; }

  // Called after every change of what is shown.
  [[nodiscard]] state::Subscription listen(std::function<void()> listener);

 private:
  friend class NavigationShell;

  struct FlatRoute {
    const GoRoute* route;
    std::string fullPath;
    PathPattern pattern;
    int parent;  // index in flat_, -1 at the top
    int branch;  // -1 outside the shell
  };
  struct Match {
    Location location;
    std::vector<int> chain;  // flat_ indexes, outermost first
    int branch = -1;
    PathParameters parameters;
  };
  struct Entry {
    Page page;
    RouteState state;
  };
  struct Resolved {
    Location location;
    std::string error;  // set when the redirects failed
  };

  void flatten(const GoRoute& route, const std::string& parentPath, int parent, int branch);
  [[nodiscard]] std::optional<Match> match(const Location& location) const;
  [[nodiscard]] RouteState redirectState(const Location& location, const std::any& extra) const;
  [[nodiscard]] Resolved resolve(Location location, const std::any& extra) const;
  [[nodiscard]] std::vector<Entry> entriesFor(const Match& match, const std::any& extra, bool pushed);
  [[nodiscard]] std::string branchInitialLocation(int index) const;
  [[nodiscard]] const Entry* topEntry() const;
  [[nodiscard]] bool shellShown() const;

  void run(std::function<void()> operation);
  void doGo(const std::string& location, const std::any& extra);
  void doPush(const std::string& location, const std::any& extra, std::shared_ptr<async::Promise<std::any>> result);
  void doGoBranch(int index, bool initialLocation);
  void showError(const Location& location, const std::any& extra, const std::string& error,
                 std::shared_ptr<async::Promise<std::any>> result);
  void popPage(int branch, const std::string& key);
  void apply();

  RouterConfig config_;
  const StatefulShellRoute* shellRoute_ = nullptr;
  std::vector<FlatRoute> flat_;
  std::unique_ptr<Navigator> root_;
  std::vector<std::unique_ptr<Navigator>> branchNavigators_;
  std::unique_ptr<NavigationShell> shell_;

  bool shellInRoot_ = false;        // the shell's page is the root navigator's first page
  std::vector<Entry> rootEntries_;  // the root navigator's other pages
  std::vector<std::vector<Entry>> branchEntries_;
  int currentBranch_ = 0;
  unsigned pushCount_ = 0;

  bool started_ = false;
  bool busy_ = false;
  std::deque<std::function<void()>> pending_;
  std::vector<std::shared_ptr<std::function<void()>>> listeners_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace murmel::router
