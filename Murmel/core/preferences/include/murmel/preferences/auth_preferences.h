#pragma once
// The session that survives between runs: the cookie string captured at sign-in and the id and name of
// its user. The cookie string is a credential: it lives in the secret store under "cookie"; "userId"
// and "userName" live in the preference store (plain keys).
//
// The secret store answers asynchronously (a locked keyring may wait for its password), so the notifier
// starts with the session's plain keys and no cookie, reads the secret store at once, and `loaded()`
// completes when the state holds the stored session. Whoever decides on the session (restoring it at
// start-up) awaits `loaded()` first.
//
// A cookie string that an older version left under "cookie" in the preference store is moved to the
// secret store when the session is loaded, and the clear copy removed (secrets/clear_copy.h). Should the
// secret store be unreachable, the clear copy stays where it is and is used, so the session is not lost.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "murmel/async/promise.h"
#include "murmel/async/task.h"
#include "murmel/secrets/secret_store.h"
#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "ulo/misc/logger_mixin.h"
#include "ulo/misc/preferences.h"

namespace murmel {

struct AuthPreferences {
  std::string cookie;    // "name=value" entries joined by "; ", as captured; empty without a session
  std::string userName;  // display name; empty until the user is known
  std::string userId;    // empty until the user is known

  [[nodiscard]] static const AuthPreferences& empty();

  // A session can be restored: a cookie string and a user id. The name plays no part.
  [[nodiscard]] bool isValid() const { return !cookie.empty() && !userId.empty(); }

  bool operator==(const AuthPreferences&) const = default;
  // For logs: the cookie string is never shown, only whether there is one.
  [[nodiscard]] std::string toString() const;
};

// The secret-store key of the session cookie and the preference keys of the session.
inline constexpr const char* kCookieKey = "cookie";
inline constexpr const char* kUserIdKey = "userId";
inline constexpr const char* kUserNameKey = "userName";

// Reads the session (moving a clear-text cookie string into the secret store, see above).
[[nodiscard]] async::Task<AuthPreferences> loadAuthPreferences(ulo::Preferences preferences,
                                                               std::shared_ptr<secrets::SecretStore> secrets);

class AuthPreferencesNotifier : public state::StateNotifier<AuthPreferences>, public ulo::LoggerMixin {
 public:
  AuthPreferencesNotifier(ulo::Preferences preferences, std::shared_ptr<secrets::SecretStore> secrets);

  // Completes once the stored session has been read; never fails. A session set or cleared before then
  // wins over the stored one.
  [[nodiscard]] async::Task<void> loaded() const;
  [[nodiscard]] bool isLoaded() const { return loaded_.done(); }

  // The new record is the state at once; then the cookie string, "userId" and "userName" are written,
  // in this order, without waiting for the preference file or the secret store.
  void setAuth(std::string cookie, std::string userId, std::string userName);
  // Back to the empty record; the cookie string (secret and any clear copy), "userName" and "userId" go.
  void clearAuth();

 private:
  async::Task<void> load();
  async::Task<void> writeCookie(std::string cookie);
  async::Task<void> removeCookie();

  ulo::Preferences preferences_;
  std::shared_ptr<secrets::SecretStore> secrets_;
  async::Promise<void> loaded_;
  bool changedWhileLoading_ = false;
  async::TaskScope scope_;  // last: its tasks use the members above
};

// "AuthPreferencesProvider": lives for the whole process; watches the unprefixed preference view.
extern const state::StateNotifierProvider<AuthPreferencesNotifier> authPreferencesProvider;

// "SignedInAccountProvider": the signed-in account's user id, "" while nobody is signed in (also during a
// sign-in, until the user is known, and in a container without the stores). It changes only when the
// account does, not when the session's cookie or name is renewed.
//
// Everything held for one account (timelines, user lists, the live copies of tweets, the offline copies'
// searches) watches it through perAccount(ref), so a switch to another account or a sign-out disposes it
// and whatever reads it next gets a fresh one for the account now signed in.
extern const state::Provider<std::string> signedInAccountProvider;

// Call from a provider's creation (or its notifier's constructor): the provider is made anew for each
// signed-in account.
void perAccount(state::Ref& ref);

}  // namespace murmel

template <>
struct std::hash<murmel::AuthPreferences> {
  std::size_t operator()(const murmel::AuthPreferences& p) const noexcept {
    const std::hash<std::string> h;
    std::size_t seed = h(p.cookie);
    for (const std::string* field : {&p.userName, &p.userId})
      seed ^= h(*field) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
  }
};
