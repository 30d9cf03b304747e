#pragma once
// The route table a router is made from.
//
//   RouterConfig config;
//   config.routes.push_back(StatefulShellRoute{
//       .branches = {ShellBranch{homeKey, {GoRoute{"/a", "home", homePage, {GoRoute{"splash", "splash", ...}}}}},
//                    ShellBranch{searchKey, {GoRoute{"/mysearch", "mysearch", searchPage}}}},
//       .pageBuilder = [](const RouteState& state, NavigationShell& shell) { return scaffold(shell); }});
//   config.redirect = [](const RouteState& state) -> std::optional<std::string> { ... };
//
// Paths of child routes are relative to their parent. A location is shown by the first route, in table
// order (parents before their children), whose full pattern matches the whole path; the pages of that
// route and of its parents make up the stack. Names are unique.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "murmel/router/navigator.h"
#include "murmel/router/page.h"
#include "murmel/router/route_state.h"

namespace murmel::router {

using PageBuilder = std::function<Page(const RouteState& state)>;

struct GoRoute {
  std::string path;
  std::string name;  // empty: reachable by location only
  PageBuilder pageBuilder;
  std::vector<GoRoute> routes;
};

// One branch of a shell: its own navigator and page stack, kept while other branches show.
struct ShellBranch {
  NavigatorKey navigatorKey;
  std::vector<GoRoute> routes;
  // Where the branch starts; the first route's path when none.
  std::optional<std::string> initialLocation;
};

using ShellPageBuilder = std::function<Page(const RouteState& state, NavigationShell& shell)>;

// Branches shown one at a time in an indexed stack, framed by the page the builder makes (the scaffold
// with its navigation). The builder runs again on every navigation.
struct StatefulShellRoute {
  std::vector<ShellBranch> branches;
  ShellPageBuilder pageBuilder;
};

using RouteNode = std::variant<GoRoute, StatefulShellRoute>;

// Given the state of the requested location (its location, matched full pattern, path parameters and
// extra; no route name or path), a new location or none.
using Redirect = std::function<std::optional<std::string>(const RouteState& state)>;

// The page for a location that cannot be shown: nothing matches, or the redirects went round or too far.
using ErrorPageBuilder = std::function<Page(const RouteState& state, const std::string& error)>;

struct RouterConfig {
  RouterConfig() = default;

  NavigatorKey navigatorKey{"root"};
  std::vector<RouteNode> routes;
  Redirect redirect;
  int redirectLimit = 5;
  std::string initialLocation = "/";
  // Observers of the root navigator (branch navigators have none).
  std::vector<std::shared_ptr<NavigatorObserver>> observers;
  ErrorPageBuilder errorPageBuilder;  // a plain page naming the location and the error when unset
};

}  // namespace murmel::router
