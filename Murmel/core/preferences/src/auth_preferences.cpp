#include "murmel/preferences/auth_preferences.h"

#include "murmel/log/logger.h"
#include "murmel/preferences/preferences_provider.h"

namespace murmel {
namespace {

log::Logger& logger() {
  return log::Logger::get("AuthPreferences");
}

}  // namespace

const AuthPreferences& AuthPreferences::empty() {
  static const AuthPreferences value;
  return value;
}

std::string AuthPreferences::toString() const {
  return "AuthPreferences(cookie: " + std::string(cookie.empty() ? "" : "<hidden>") +
         ", userName: " + userName + ", userId: " + userId + ")";
}

AuthPreferences loadAuthPreferences(const ulo::Preferences& preferences, secrets::SecretStore& secrets) {
  std::optional<std::string> secret;
  bool reachable = true;
  try {
    secret = secrets.lookup(kCookieKey);
  } catch (const secrets::Error& error) {
    reachable = false;
    logger().warning("cannot read the session from the secret store", error.what());
  }
  const std::string clear = preferences.getString(kCookieKey, "");
  if (preferences.store()->contains(preferences.buildKey(kCookieKey))) {
    if (!secret && !clear.empty() && reachable) {
      try {
        secrets.store(kCookieKey, clear);
        secret = clear;
        logger().info("moved the session cookie to the secret store");
      } catch (const secrets::Error& error) {
        logger().warning("cannot move the session cookie to the secret store", error.what());
      }
    }
    // Once the secret store holds the session, the clear copy has no use left.
    if (secret || clear.empty()) (void)preferences.remove(kCookieKey);
  }
  AuthPreferences out;
  out.cookie = secret.value_or(clear);
  out.userId = preferences.getString(kUserIdKey, "");
  out.userName = preferences.getString(kUserNameKey, "");
  return out;
}

AuthPreferencesNotifier::AuthPreferencesNotifier(ulo::Preferences preferences,
                                                 std::shared_ptr<secrets::SecretStore> secrets)
    : StateNotifier(loadAuthPreferences(preferences, *secrets)),
      preferences_(std::move(preferences)),
      secrets_(std::move(secrets)) {}

void AuthPreferencesNotifier::writeCookie(const std::string& cookie) {
  try {
    secrets_->store(kCookieKey, cookie);
  } catch (const secrets::Error& error) {
    log().warning("cannot keep the session cookie; the next start will ask to sign in", error.what());
    return;
  }
  if (preferences_.store()->contains(preferences_.buildKey(kCookieKey)))
    (void)preferences_.remove(kCookieKey);
}

void AuthPreferencesNotifier::setAuth(std::string cookie, std::string userId, std::string userName) {
  setState(AuthPreferences{cookie, userName, userId});
  writeCookie(cookie);
  (void)preferences_.setString(kUserIdKey, std::move(userId));
  (void)preferences_.setString(kUserNameKey, std::move(userName));
}

void AuthPreferencesNotifier::clearAuth() {
  setState(AuthPreferences::empty());
  try {
    secrets_->remove(kCookieKey);
  } catch (const secrets::Error& error) {
    log().warning("cannot remove the session cookie from the secret store", error.what());
  }
  (void)preferences_.remove(kCookieKey);
  (void)preferences_.remove(kUserNameKey);
  (void)preferences_.remove(kUserIdKey);
}

const state::StateNotifierProvider<AuthPreferencesNotifier> authPreferencesProvider(
    [](state::Ref& ref) {
      return std::make_unique<AuthPreferencesNotifier>(ref.watch(preferencesProvider(std::nullopt)),
                                                       ref.read(secretStoreProvider));
    },
    {.name = "AuthPreferencesProvider"});

}  // namespace murmel
