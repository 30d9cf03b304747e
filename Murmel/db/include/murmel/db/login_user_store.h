#pragma once
// Stored accounts with their cookie strings kept in the secret store under "<userId>.cookies"; the
// database rows hold the empty text in their place.
//
// Older versions left the cookie string in the row itself. Loading moves such a string into the secret
// store (unless it already holds one for the account) and blanks the row; when the secret store cannot
// take it, the row is left as it is and its value is used (secrets/clear_copy.h).
//
// The secret store answers asynchronously, so every call is a task. Keep the store object alive until
// its tasks have finished.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "murmel/async/task.h"
#include "murmel/db/local_database.h"
#include "murmel/secrets/secret_store.h"

namespace murmel::db {

// "<userId>.cookies", the key of an account's cookie string in the secret store.
[[nodiscard]] std::string loginUserCookiesKey(const LoginUser& user);

class LoginUserStore {
 public:
  LoginUserStore(LocalDatabase database, std::shared_ptr<secrets::SecretStore> secrets)
      : database_(std::move(database)), secrets_(std::move(secrets)) {}

  // Every stored account, in the database's order, `cookies` filled from the secret store.
  [[nodiscard]] async::Task<std::vector<LoginUser>> loadAll();

  // Replaces the account with the same user id. The cookie string goes to the secret store first; if
  // that fails, nothing is written and the error reaches the caller.
  [[nodiscard]] async::Task<void> add(LoginUser user);

  // Deletes the account and its secret. Whether a record was deleted.
  [[nodiscard]] async::Task<bool> remove(std::string userId);

 private:
  LocalDatabase database_;
  std::shared_ptr<secrets::SecretStore> secrets_;
};

}  // namespace murmel::db
