/*
 * Signs a user in from a cookie string and signs the user out. A cookie that passes the name check
 * goes to login3, which marks the authentication state as awaiting, stores the cookie in the
 * preferences and runs onLogin on them. What counts as success is a user in the authentication
 * state afterwards, not the value onLogin returns.
 */
#include "murmel/login/login.h"

#include "murmel/app_router/routes.h"
#include "murmel/async/delay.h"
#include "murmel/authentication/authentication.h"
#include "murmel/log/logger.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/services/message_service.h"

namespace murmel {
namespace {

log::Logger& loginLog() { return log::Logger::get("_Login"); }

}  // namespace

// Looks for the two names in either order and does not read their values: "auth_token=a; ct0=b"
// passes, "ct0=b" alone does not.
bool hasSessionCookies(std::string_view cookie) {
  return !cookie.empty() && cookie.find("ct0") != std::string_view::npos &&
         cookie.find("auth_token") != std::string_view::npos;
}

void goNamedWithFade(state::ProviderContainer& container, const std::string& name) {
  container.read(routerProvider())->goNamed(name, {}, {{"transition", "fade"}});
}

async::Task<bool> Login::loginByCookies(std::string cookie) {
  if (!hasSessionCookies(cookie)) co_return false;
  auto signingIn = login3(std::move(cookie));
  co_return co_await std::move(signingIn);
}

async::Task<bool> Login::loginDesktop(std::string cookie) {
  auto signingIn = loginByCookies(std::move(cookie));
  co_return co_await std::move(signingIn);
}

async::Task<bool> Login::login3(std::string cookie) {
  auto& authState = ref_.read(authenticationStateProvider.notifier());
  auto& session = ref_.read(authPreferencesProvider.notifier());
  authState.set(AuthenticationState::awaitingAuthentication());
  // The cookie goes in before onLogin, which is handed these preferences. The id and name stay
  // empty until the user is known, and the cookie is not moved from because the second setAuth
  // needs it again.
  session.setAuth(cookie, "", "");
  try {
    auto signingIn = ref_.read(authenticationProvider)->onLogin(ref_.read(authPreferencesProvider));
    const UserData user = co_await std::move(signingIn);
  } catch (const async::Cancelled&) {
    // A cancelled sign-in is passed on to the awaiting caller, so it shows no failure message.
    throw;
  } catch (const std::exception&) {
    // Handled below: the state tells whether the user was loaded.
  }
  if (const UserData* user = ref_.read(authenticationStateProvider).user()) {
    session.setAuth(cookie, user->id, user->name);
    co_return true;
  }
  loginLog().warning("login failed\n\nIf this issue is persistent, see\n");
  ref_.read(messageServiceProvider)
      ->showSnackbar(MessageBar("authentication failed, please try again", std::nullopt, kFailureMessageDuration));
  // Ends the awaiting state, on which AuthStateFrame shows its spinner instead of the page's
  // content.
  authState.set(AuthenticationState::unauthenticated());
  co_return false;
}

const state::Provider<std::shared_ptr<Login>> loginProvider(
    [](state::Ref& ref) { return std::make_shared<Login>(ref); }, {.name = "LoginProvider"});

async::Task<void> Logout::logout(bool notGoToLoginPage) {
  log().fine("logging out");
  if (!notGoToLoginPage) goNamedWithFade(ref_.container(), "desktop_login_cookie");
  // The pause comes before onLogout whether or not the route was changed.
  auto pause = async::delay(kPause);
  co_await std::move(pause);
  auto ending = ref_.read(authenticationProvider)->onLogout();
  co_await std::move(ending);
}

const state::Provider<std::shared_ptr<Logout>> logoutProvider(
    [](state::Ref& ref) { return std::make_shared<Logout>(ref); }, {.name = "LogoutProvider"});

}  // namespace murmel
