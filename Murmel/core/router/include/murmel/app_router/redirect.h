#pragma once
// The redirect rules every navigation passes:
//   1. the splash route itself is never redirected;
//   2. until the application is initialised, everything goes to the splash page
//      ("/a/splash?transition=fade&redirect=null": the requested location is not kept);
//   3. while nobody is signed in, every route but the splash and sign-in pages goes to "/a/desktop_login";
//   4. otherwise the location stays.
// Rules look at the matched route's full pattern, not the location; a location that matches nothing has
// an empty pattern.

#include <optional>
#include <string>

#include "murmel/router/route_state.h"
#include "murmel/state/container.h"

namespace murmel {

[[nodiscard]] std::optional<std::string> handleRedirect(state::ProviderContainer& container,
                                                        const router::RouteState& state);

}  // namespace murmel
