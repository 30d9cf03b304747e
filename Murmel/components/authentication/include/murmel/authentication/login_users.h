#pragma once
// The accounts signed in on this device, for the account switch: one LoginUser record per user id in the
// object database, each account's cookie string in the secret store. A sign-in adds (or renews) its
// account; the account dialog lists, switches and deletes them.
//
//   co_await container.read(loginUsersProvider.notifier()).addUser(user, cookie);
//   const std::vector<db::LoginUser>& accounts = container.read(loginUsersProvider);
//
// The secret store answers asynchronously, so the changes are tasks; the list is replaced once they are
// done.

#include <memory>
#include <string>
#include <vector>

#include "murmel/async/task.h"
#include "murmel/authentication/user_data.h"
#include "murmel/db/login_user_store.h"
#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"

namespace murmel {

// The stored accounts of the process's database; tests override it with one over a temporary database.
extern const state::Provider<std::shared_ptr<db::LoginUserStore>> loginUserStoreProvider;

// The record an account is stored as: the user's id, names and full-size picture ("" without one).
[[nodiscard]] db::LoginUser loginUserOf(const UserData& user, std::string cookie);

class LoginUsersNotifier : public state::StateNotifier<std::vector<db::LoginUser>> {
 public:
  // Starts with the empty list, then loads.
  explicit LoginUsersNotifier(std::shared_ptr<db::LoginUserStore> store);

  async::Task<void> loadUsers();
  // Replaces the account of the same user id (its cookie string goes to the secret store), then reloads.
  // A failure of the database or the secret store reaches the caller; nothing is half written.
  async::Task<void> addUser(UserData user, std::string cookie);
  // Deletes the account and its secret; an unknown id changes nothing. Reloads either way.
  async::Task<void> deleteUser(std::string userId);

 private:
  std::shared_ptr<db::LoginUserStore> store_;
};

// The list of stored accounts, for the whole process.
extern const state::StateNotifierProvider<LoginUsersNotifier> loginUsersProvider;

}  // namespace murmel
