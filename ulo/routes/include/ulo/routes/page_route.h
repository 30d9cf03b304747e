#pragma once
// The page every screen of the router is shown in. A fade page fades in (and out again when popped); a
// slide page slides in from the side and can be swiped back, or slides up from below as a full-screen
// dialog. Both take the animation theme's short duration.
//
//   ulo::UloPage page;
//   page.child = [](murmel::router::BuildContext&) { return Gtk::make_managed<SettingsPage>(); };
//   page.type = state.queryParameter("transition") == "fade" ? ulo::PageRouteType::fade : ulo::PageRouteType::slide;
//   return page.createRoute(animation.short_);

#include <any>
#include <chrono>
#include <functional>
#include <string>

#include "murmel/router/page.h"

namespace ulo {

enum class PageRouteType { fade, slide };

// The transition of a fading route: the page fades in along an ease-out curve; not swiped away.
[[nodiscard]] murmel::router::Transition fadePageRouteTransition(std::chrono::milliseconds duration);
// The transition of a sliding route that can be swiped back.
[[nodiscard]] murmel::router::Transition slidePageRouteTransition(std::chrono::milliseconds duration);

struct UloPage {
  UloPage() = default;

  std::function<Gtk::Widget*(murmel::router::BuildContext&)> child;
  bool fullscreenDialog = false;
  PageRouteType type = PageRouteType::slide;
  bool maintainState = true;  // pages below the top keep their widgets
  std::string key;            // set by the router: the matched location
  std::string restorationId;
  // What the page shows and was given, for the router's table and its tests.
  std::string screen;
  std::any arguments;
  std::string contentKey;  // a change builds the page anew (e.g. the search query it is keyed by)

  // The router page: a fading route for `fade`, a sliding one otherwise, over `duration`.
  [[nodiscard]] murmel::router::Page createRoute(std::chrono::milliseconds duration = std::chrono::milliseconds(250)) const;
};

}  // namespace ulo
