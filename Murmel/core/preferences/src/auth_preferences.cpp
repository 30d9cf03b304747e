/*
 * Holds the signed-in session, split between two stores: user id and name are plain preference
 * keys, the cookie belongs in the secret store. A notifier starts from the plain keys alone, then
 * a coroutine waits for the cookie and publishes the whole record, unless a sign-in or sign-out
 * came first. Changes reach the state at once and the secret store afterwards, through spawned
 * coroutines. The providers at the end share one notifier and narrow the session down to its user
 * id for parts that depend on the account.
 */
#include "murmel/preferences/auth_preferences.h"

#include "murmel/log/logger.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/secrets/clear_copy.h"

namespace murmel {
namespace {

constexpr const char* kLoggerName = "AuthPreferences";

// The session's plain keys, with no cookie yet.
AuthPreferences plainKeys(const ulo::Preferences& preferences) {
  AuthPreferences out;
  out.userId = preferences.getString(kUserIdKey, "");
  out.userName = preferences.getString(kUserNameKey, "");
  return out;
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

// Arguments come by value because the coroutine can suspend in adoptClearCopy; its frame must own
// what it uses afterwards.
async::Task<AuthPreferences> loadAuthPreferences(ulo::Preferences preferences,
                                                 std::shared_ptr<secrets::SecretStore> secrets) {
  // Asked apart from getString, whose default "" cannot tell a missing key from an empty value.
  const bool hasClearCopy = preferences.store()->contains(preferences.buildKey(kCookieKey));
  std::string clear = preferences.getString(kCookieKey, "");
  const secrets::AdoptedSecret cookie =
      co_await secrets::adoptClearCopy(std::move(secrets), kCookieKey, std::move(clear), kLoggerName);
  // Once the secret store holds the session, the clear copy has no use left.
  if (hasClearCopy && cookie.clearCopyRedundant()) (void)preferences.remove(kCookieKey);
  // Read after the wait, so id and name are the ones stored when the cookie arrives.
  AuthPreferences out = plainKeys(preferences);
  out.cookie = cookie.value;
  co_return out;
}

// The base class is initialised before the members, so plainKeys still reads preferences before it
// is moved away.
AuthPreferencesNotifier::AuthPreferencesNotifier(ulo::Preferences preferences,
                                                 std::shared_ptr<secrets::SecretStore> secrets)
    : StateNotifier(plainKeys(preferences)), preferences_(std::move(preferences)), secrets_(std::move(secrets)) {
  scope_.spawn(load());
}

async::Task<void> AuthPreferencesNotifier::load() {
  try {
    AuthPreferences stored = co_await loadAuthPreferences(preferences_, secrets_);
    // A setAuth or clearAuth during the wait is newer than what was read here and must not be
    // overwritten.
    if (!changedWhileLoading_) setState(std::move(stored));
  } catch (const std::exception& error) {
    log().warning("cannot read the stored session", error.what());
  }
  // Reached after a caught failure too, so whoever awaits loaded() goes on; the state then keeps
  // the plain keys without a cookie.
  loaded_.setValue();
}

async::Task<void> AuthPreferencesNotifier::loaded() const {
  const auto done = loaded_.future();
  co_await done;
}

// The clear copy is removed only after the secret store has taken the cookie; on secrets::Error
// the early co_return leaves it where it is.
async::Task<void> AuthPreferencesNotifier::writeCookie(std::string cookie) {
  try {
    co_await secrets_->store(kCookieKey, std::move(cookie));
  } catch (const secrets::Error& error) {
    log().warning("cannot keep the session cookie; the next start will ask to sign in", error.what());
    co_return;
  }
  if (preferences_.store()->contains(preferences_.buildKey(kCookieKey))) (void)preferences_.remove(kCookieKey);
}

async::Task<void> AuthPreferencesNotifier::removeCookie() {
  try {
    co_await secrets_->clear(kCookieKey);
  } catch (const secrets::Error& error) {
    log().warning("cannot remove the session cookie from the secret store", error.what());
  }
}

void AuthPreferencesNotifier::setAuth(std::string cookie, std::string userId, std::string userName) {
  if (!isLoaded()) changedWhileLoading_ = true;
  // The record's order is cookie, name, id, unlike the parameters. The cookie is copied here
  // because the next line moves it away.
  setState(AuthPreferences{cookie, userName, userId});
  scope_.spawn(writeCookie(std::move(cookie)));
  (void)preferences_.setString(kUserIdKey, std::move(userId));
  (void)preferences_.setString(kUserNameKey, std::move(userName));
}

// Also removes the cookie's plain key, or the next load would find a clear copy to adopt and bring
// the session back.
void AuthPreferencesNotifier::clearAuth() {
  if (!isLoaded()) changedWhileLoading_ = true;
  setState(AuthPreferences::empty());
  scope_.spawn(removeCookie());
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

// Yields the id alone: when the cookie arrives for user "42", the value stays "42" and compares
// equal, so dependants see no change.
const state::Provider<std::string> signedInAccountProvider(
    [](state::Ref& ref) -> std::string {
      try {
        return ref.watch(authPreferencesProvider).userId;
      } catch (const NotImplementedError&) {
        return "";  // no preference or secret store (a test of a part that needs no session): nobody
      }
    },
    {.name = "SignedInAccountProvider"});

// The value is dropped on purpose; watching is what ties the calling provider to the account.
void perAccount(state::Ref& ref) { (void)ref.watch(signedInAccountProvider); }

}  // namespace murmel
