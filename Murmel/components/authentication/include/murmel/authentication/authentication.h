#pragma once
// Who is signed in, for the whole application: the authentication state, and the object that restores a
// stored session at start-up, completes a sign-in by loading the signed-in user and ends a session.
//
// Loading the user is one attempt of `userLoaderProvider` (the service's home page, read through the
// session client of the stored cookie string, api::twitterApiV3ProviderSync); when it finds no user, the person is asked whether to try again
// (`retryAuthenticationPromptProvider`, the "login" dialog). Only one such question is on screen at a
// time: sign-ins that fail while it is open wait for the same answer. Tests override both providers.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include "murmel/async/promise.h"
#include "murmel/async/task.h"
#include "murmel/authentication/user_data.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/state/providers.h"
#include "plugins/webview_window.h"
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

// One attempt to load the user of the stored session. None: the service answered without the user or the
// session facts (or did not answer); asking the person may help. Throws when no client can be made for the
// session (a cookie string without "ct0" or "auth_token"): asking again would not help.
using UserLoader = std::function<async::Task<std::optional<UserData>>()>;
// "UserLoaderProvider": reads the service's home page with the session client of the stored cookie string,
// so that the cookies the page renews serve every later request.
extern const state::Provider<UserLoader> userLoaderProvider;

// Asks whether to try loading the user again: true for "retry", false for "logout" (and for a dialog
// closed without an answer).
using RetryPrompt = std::function<async::Task<bool>()>;
// "RetryAuthenticationPromptProvider": shows RetryAuthenticationDialog through the dialog service.
extern const state::Provider<RetryPrompt> retryAuthenticationPromptProvider;

// "WebviewWindowProvider": the separate web-view window of the platform (sign-in, clearing its data).
extern const state::Provider<std::shared_ptr<plugins::WebviewWindow>> webviewWindowProvider;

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
  // Loads the session's user, makes the state authenticated and stores the account; fails with
  // LoginFailed when no user could be loaded (the state is left as it was).
  async::Task<UserData> onLogin(AuthPreferences session);
  // Clears the session, makes the state unauthenticated, then clears the web view's stored data so that
  // the next web sign-in starts without the old cookies.
  async::Task<void> onLogout();

 private:
  async::Task<std::optional<UserData>> initializeUser();
  async::Task<bool> askRetry();

  state::Ref& ref_;
  // The answer of the retry question on screen now, shared by every sign-in that waits for it, and the
  // prompt asking it (a coroutine's closure must outlive its task).
  std::optional<async::Future<bool>> pendingRetry_;
  RetryPrompt prompt_;
};

// "AuthenticationProvider": the one Authentication of the process.
extern const state::Provider<std::shared_ptr<Authentication>> authenticationProvider;

}  // namespace murmel
