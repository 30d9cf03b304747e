#pragma once
// Stored accounts with their cookie strings kept in the secret store under "<userId>.cookies"; the
// database rows hold the empty text in their place.
//
// Older versions left the cookie string in the row itself. Loading moves such a string into the secret
// store (unless it already holds one for the account) and blanks the row; when the secret store cannot
// take it, the row is left as it is and its value is used.

#include <string>
#include <string_view>
#include <vector>

#include "murmel/db/local_database.h"
#include "murmel/secrets/secret_store.h"

namespace murmel::db {

// "<userId>.cookies", the key of an account's cookie string in the secret store.
[[nodiscard]] std::string loginUserCookiesKey(const LoginUser& user);

class LoginUserStore {
 public:
  LoginUserStore(LocalDatabase database, secrets::SecretStore& secrets)
      : database_(std::move(database)), secrets_(secrets) {}

  // Every stored account, in the database's order, `cookies` filled from the secret store.
  [[nodiscard]] std::vector<LoginUser> loadAll();

  // Replaces the account with the same user id. The cookie string goes to the secret store first; if
  // that fails, nothing is written and the error reaches the caller.
  void add(const LoginUser& user);

  // Deletes the account and its secret. Whether a record was deleted.
  bool remove(const std::string& userId);

 private:
  LocalDatabase database_;
  secrets::SecretStore& secrets_;
};

}  // namespace murmel::db
