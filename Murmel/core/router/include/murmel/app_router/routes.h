#pragma once
// The application's routes: the "/a" tree (home and every screen opened from it), the branches of the
// full client (13, or 14 while the downloads branch exists) and of the Trove edition (7), and the
// providers of the router of the running edition.
//
//   auto& router = *container.read(routerProvider());
//   router.goNamed("detail", {{"userId", user}, {"id", id}}, {}, tweet);
//   router.pushNamed("webview", {}, {{"initialUrl", url}});
//
// Every page is a toolkit page keyed by its matched location; it fades in when the location's query
// parameter "transition" is "fade" and slides otherwise.

#include <memory>
#include <string>

#include "murmel/router/route.h"
#include "murmel/router/router.h"
#include "murmel/router/routes.h"
#include "murmel/state/providers.h"

namespace murmel {

// The page of a route: `screen` with `arguments`, a full-screen dialog when asked.
[[nodiscard]] router::Page createPage(state::ProviderContainer& container, const std::string& screen,
                                      std::any arguments, const router::RouteState& state,
                                      bool fullscreenDialog = false, std::string contentKey = {});

// The "/a" tree; its page is HomePage in the full client and HomePageTrove in the Trove edition.
[[nodiscard]] router::GoRoute murmelRoutes(state::ProviderContainer& container, bool fullEdition);

// The routers of the two editions over the "/a" tree `homeRoutes`; `withDownloads` adds the downloads
// branch after the lists branch, which moves the last four branches one index on.
[[nodiscard]] router::RouterConfig murmelRouterConfig(state::ProviderContainer& container, router::GoRoute homeRoutes,
                                                      bool withDownloads);
[[nodiscard]] router::RouterConfig trvRouterConfig(state::ProviderContainer& container, router::GoRoute homeRoutes);

// "RoutesNewProvider": the "/a" tree of the running edition.
extern const state::Provider<router::GoRoute> murmelRoutesProvider;
// "RouterProvider", full client: rebuilt when the version-check notifier changes.
extern const state::Provider<std::shared_ptr<router::Router>> murmelRouterProvider;
// "RouterProvider", Trove edition.
extern const state::Provider<std::shared_ptr<router::Router>> trvRouterProvider;
// The router of the running edition, chosen once from `isFullEdition`.
[[nodiscard]] const state::Provider<std::shared_ptr<router::Router>>& routerProvider();

// "RouteObserver": for views that want to hear when their page is covered or uncovered.
extern const state::Provider<std::shared_ptr<router::RouteObserver>> routeObserver;

// A modal route for a picture or video shown full screen, pushed straight on a navigator: it fades in
// centred, is not a full-screen dialog, and a click outside does not close it.
class HeroDialogRoute : public router::ModalRoute {
 public:
  explicit HeroDialogRoute(std::function<Gtk::Widget*(router::BuildContext&)> builder);
};

}  // namespace murmel
