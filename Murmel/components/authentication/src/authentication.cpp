#include "murmel/authentication/authentication.h"

namespace murmel {

std::string UserData::toString() const {
  return "UserData(id: " + id + ", name: " + name + ", screenName: " + screenName + ")";
}

std::string AuthenticationState::toString() const {
  return when([](const UserData& user) { return "AuthenticationState.authenticated(user: " + user.toString() + ")"; },
              [] { return std::string("AuthenticationState.awaitingAuthentication()"); },
              [] { return std::string("AuthenticationState.unauthenticated()"); });
}

std::string AuthenticationState::runtimeTypeName() const {
  return when([](const UserData&) { return std::string("Authenticated"); },
              [] { return std::string("AwaitingAuthentication"); }, [] { return std::string("Unauthenticated"); });
}

const state::StateProvider<AuthenticationState> authenticationStateProvider(
    [](state::Ref&) { return AuthenticationState::unauthenticated(); }, {.name = "AuthenticationStateProvider"});

const state::Provider<UserLoader> userLoaderProvider(
    [](state::Ref&) -> UserLoader {
      return [](AuthPreferences) -> async::Task<std::optional<UserData>> { co_return std::nullopt; };
    },
    {.name = "UserLoaderProvider"});

async::Task<void> Authentication::restoreSession() {
  // The cookie string comes from the secret store, which answers when it will.
  auto reading = ref_.read(authPreferencesProvider.notifier()).loaded();
  co_await std::move(reading);
  const AuthPreferences session = ref_.read(authPreferencesProvider);
  if (!session.isValid()) {
    log().fine("no previous session exists");
    co_return;
  }
  log().fine("session restored");
  // Tasks and results are named: GCC 12 destroys aggregate temporaries of a co_await statement twice.
  auto login = onLogin(session);
  try {
    const UserData user = co_await std::move(login);
  } catch (const LoginFailed&) {
    // The session stays stored: the next start tries it again.
  }
}

async::Task<UserData> Authentication::onLogin(AuthPreferences session) {
  log().fine("on login");
  std::optional<UserData> user;
  try {
    const UserLoader load = ref_.read(userLoaderProvider);
    auto loading = load(std::move(session));
    user = co_await std::move(loading);
  } catch (const std::exception& error) {
    log().info("loading the signed-in user failed", error.what());
  }
  if (!user) {
    log().info("authenticated user not initialized");
    throw LoginFailed();
  }
  log().info("authenticated user successfully initialized");
  ref_.read(authenticationStateProvider.notifier()).set(AuthenticationState::authenticated(*user));
  co_return *user;
}

const state::Provider<std::shared_ptr<Authentication>> authenticationProvider(
    [](state::Ref& ref) { return std::make_shared<Authentication>(ref); }, {.name = "AuthenticationProvider"});

}  // namespace murmel
