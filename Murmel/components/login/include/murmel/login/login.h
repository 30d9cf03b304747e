#pragma once
// Signing in and out with the session cookies of the service's web site.
//
//   bool ok = co_await container.read(loginProvider)->loginByCookies(pasted);   // the cookie page
//   co_await container.read(logoutProvider)->logout();                            // settings' sign-out
//
// `Login` is the sign-in proper: it stores the session, loads the signed-in user and, on failure, shows
// "authentication failed, please try again" and returns to the signed-out state. The cookie string is a
// credential: it goes to the session store only, never to a log line, a message or an error text.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "murmel/async/task.h"
#include "murmel/state/providers.h"
#include "ulo/misc/logger_mixin.h"

namespace murmel {

// A cookie string that can sign in: not empty, with the texts "ct0" and "auth_token" somewhere in it.
[[nodiscard]] bool hasSessionCookies(std::string_view cookie);

// Logs to "_Login".
class Login {
 public:
  static constexpr std::chrono::milliseconds kFailureMessageDuration{4000};

  explicit Login(state::Ref& ref) : ref_(ref) {}

  // False, with nothing stored, for a string without the session cookies; else login3.
  async::Task<bool> loginByCookies(std::string cookie);
  // The web-view sign-in's entry.
  async::Task<bool> loginDesktop(std::string cookie);
  // Stores the session, loads its user, then stores the user's id and name with it. On failure the
  // message bar, the state unauthenticated and false; the cookie string stays stored without a user (so a
  // later start does not restore it).
  async::Task<bool> login3(std::string cookie);

 private:
  state::Ref& ref_;
};

// "LoginProvider"
extern const state::Provider<std::shared_ptr<Login>> loginProvider;

class Logout : public ulo::LoggerMixin {
 public:
  static constexpr std::chrono::milliseconds kPause{300};

  explicit Logout(state::Ref& ref) : ref_(ref) {}

  // Goes to "desktop_login_cookie" (unless told not to), waits 300 ms, then ends the session.
  async::Task<void> logout(bool notGoToLoginPage = false);

 private:
  state::Ref& ref_;
};

// "LogoutProvider"
extern const state::Provider<std::shared_ptr<Logout>> logoutProvider;

// Opens the named route with a fade, as every navigation of sign-in and sign-out does.
void goNamedWithFade(state::ProviderContainer& container, const std::string& name);

}  // namespace murmel
