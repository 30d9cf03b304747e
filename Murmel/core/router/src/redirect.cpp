#include "murmel/app_router/redirect.h"

#include "murmel/application/application_state.h"
#include "murmel/app_router/signed_in.h"

namespace murmel {
namespace {

// Until the application is initialised every location goes to the splash page. The state a redirect
// gets carries no route path, so "redirect" is always the text "null": the requested location is not
// kept, and a cold start always ends on home or the sign-in page.
std::optional<std::string> handleColdDeeplink(state::ProviderContainer& container, const router::RouteState&) {
  if (container.read(applicationStateProvider) == ApplicationState::initialized) return std::nullopt;
  return std::string("/a/splash?transition=fade&redirect=null");
}

std::optional<std::string> handleUnauthenticated(state::ProviderContainer& container, const router::RouteState& state) {
  if (container.read(signedInProvider).isAuthenticated()) return std::nullopt;
  if (state.fullPath.find("splash") != std::string::npos || state.fullPath.find("login") != std::string::npos) {
    return std::nullopt;
  }
  return std::string("/a/desktop_login");
}

}  // namespace

std::optional<std::string> handleRedirect(state::ProviderContainer& container, const router::RouteState& state) {
  if (state.fullPath == "/a/splash") return std::nullopt;
  if (auto cold = handleColdDeeplink(container, state)) return cold;
  return handleUnauthenticated(container, state);
}

}  // namespace murmel
