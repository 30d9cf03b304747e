#pragma once
// Who is signed in, for the whole application: the authentication state and the object that restores a
// stored session at start-up.
//
// This is the part the router and the start-up need; signing in through the login pages, logging out
// and the retry dialog come with the sign-in screens. Loading the signed-in user needs the web-API
// client, which is not part of the core either: `userLoaderProvider` does that step and, until the
// client is there, loads nobody, so a stored session leads to the sign-in page and is kept for the next
// start. Overriding `userLoaderProvider` (as tests do) makes a stored session sign in.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include "murmel/async/task.h"
#include "murmel/authentication/user_data.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/state/providers.h"
#include "ulo/misc/logger_mixin.h"

namespace murmel {

class AuthenticationState {
 public:
  struct AwaitingAuthentication {
    bool operator==(const AwaitingAuthentication&) const = default;
  };
  struct Authenticated {
    UserData user;
    bool operator==(const Authenticated&) const = default;
  };
  struct Unauthenticated {
    bool operator==(const Unauthenticated&) const = default;
  };

  [[nodiscard]] static AuthenticationState awaitingAuthentication() { return AuthenticationState(AwaitingAuthentication{}); }
  [[nodiscard]] static AuthenticationState authenticated(UserData user) {
    return AuthenticationState(Authenticated{std::move(user)});
  }
  [[nodiscard]] static AuthenticationState unauthenticated() { return AuthenticationState(Unauthenticated{}); }

  [[nodiscard]] bool isAuthenticated() const noexcept { return std::holds_alternative<Authenticated>(value_); }
  [[nodiscard]] bool isAwaitingAuthentication() const noexcept {
    return std::holds_alternative<AwaitingAuthentication>(value_);
  }
  // The user of an authenticated state; none otherwise.
  [[nodiscard]] const UserData* user() const noexcept {
    const auto* signedIn = std::get_if<Authenticated>(&value_);
    return signedIn ? &signedIn->user : nullptr;
  }

  template <typename OnAuthenticated, typename OnAwaiting, typename OnUnauthenticated>
  decltype(auto) when(OnAuthenticated&& authenticated, OnAwaiting&& awaiting, OnUnauthenticated&& unauthenticated) const {
    if (const auto* signedIn = std::get_if<Authenticated>(&value_)) return authenticated(signedIn->user);
    if (isAwaitingAuthentication()) return awaiting();
    return unauthenticated();
  }

  // "AuthenticationState.authenticated(user: UserData(...))", ".awaitingAuthentication()", ".unauthenticated()"
  [[nodiscard]] std::string toString() const;
  [[nodiscard]] std::string runtimeTypeName() const;

  bool operator==(const AuthenticationState&) const = default;

 private:
  explicit AuthenticationState(std::variant<AwaitingAuthentication, Authenticated, Unauthenticated> value)
      : value_(std::move(value)) {}
  std::variant<AwaitingAuthentication, Authenticated, Unauthenticated> value_;
};

// "AuthenticationStateProvider": settable; starts unauthenticated; lives for the process.
extern const state::StateProvider<AuthenticationState> authenticationStateProvider;

// Loads the user of a stored session; none when it cannot.
using UserLoader = std::function<async::Task<std::optional<UserData>>(AuthPreferences session)>;
// "UserLoaderProvider": loads nobody until the web-API client provides the real step.
extern const state::Provider<UserLoader> userLoaderProvider;

// "failed initializing login"
class LoginFailed : public std::runtime_error {
 public:
  LoginFailed() : std::runtime_error("failed initializing login") {}
};

class Authentication : public ulo::LoggerMixin {
 public:
  explicit Authentication(state::Ref& ref) : ref_(ref) {}

  // Signs the stored session in again when there is one; never fails. Without a session, or when its
  // user cannot be loaded, the state stays unauthenticated (and the session stays stored).
  async::Task<void> restoreSession();
  // Loads the session's user and makes the state authenticated; fails with LoginFailed when no user
  // could be loaded (the state is left as it was).
  async::Task<UserData> onLogin(AuthPreferences session);

 private:
  state::Ref& ref_;
};

// "AuthenticationProvider": the one Authentication of the process.
extern const state::Provider<std::shared_ptr<Authentication>> authenticationProvider;

}  // namespace murmel
