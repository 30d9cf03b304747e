/*
 * Turns a signed-in user into a stored account record and publishes the list of such records.
 * Changes go to the store first and the list is then read back from it, so listeners see what was
 * stored and not a local guess. The store needs the local database to be open before its provider
 * is first read.
 */
#include "murmel/authentication/login_users.h"

#include "murmel/preferences/preferences_provider.h"
#include "murmel/startup/app_globals.h"

namespace murmel {
const state::Provider<std::shared_ptr<db::LoginUserStore>> loginUserStoreProvider(
    [](state::Ref& ref) -> std::shared_ptr<db::LoginUserStore> {
      // Checked before the dereference below; opening the database is left to the start-up code.
      const auto& database = appGlobals().localDatabase();
      if (!database) throw std::logic_error("the local database is not open");
      return std::make_shared<db::LoginUserStore>(*database, ref.read(secretStoreProvider));
    },
    {.name = "LoginUserStoreProvider"});

db::LoginUser loginUserOf(const UserData& user, std::string cookie) {
  db::LoginUser record;
  record.userId = user.id;
  record.name = user.name;
  record.screenName = user.screenName;
  // With a picture URL ending in "ann_normal.jpg" the record gets the one ending in "ann.jpg".
  record.icon = user.profileImage ? user.profileImage->original().value_or("") : std::string();
  record.cookies = std::move(cookie);
  return record;
}

LoginUsersNotifier::LoginUsersNotifier(std::shared_ptr<db::LoginUserStore> store)
    : StateNotifier({}), store_(std::move(store)) {
  // A constructor cannot wait, so readers see the empty list until this load is done.
  tasks().fireAndForget(loadUsers());
}

async::Task<void> LoginUsersNotifier::loadUsers() {
  std::shared_ptr<db::LoginUserStore> store = store_;  // kept while the task runs
  auto loading = store->loadAll();
  setState(co_await std::move(loading));
}

async::Task<void> LoginUsersNotifier::addUser(UserData user, std::string cookie) {
  std::shared_ptr<db::LoginUserStore> store = store_;
  auto adding = store->add(loginUserOf(user, std::move(cookie)));
  co_await std::move(adding);
  // Reached only when the store took the account: an exception above leaves the published list as
  // it was.
  auto loading = loadUsers();
  co_await std::move(loading);
}

async::Task<void> LoginUsersNotifier::deleteUser(std::string userId) {
  std::shared_ptr<db::LoginUserStore> store = store_;
  auto removing = store->remove(std::move(userId));
  (void)co_await std::move(removing);
  auto loading = loadUsers();
  co_await std::move(loading);
}

const state::StateNotifierProvider<LoginUsersNotifier> loginUsersProvider([](state::Ref& ref) {
  return std::make_unique<LoginUsersNotifier>(ref.read(loginUserStoreProvider));
});

}  // namespace murmel
