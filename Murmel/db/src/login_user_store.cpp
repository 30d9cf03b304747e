/*
 * Splits each account between the database, which holds the record, and the secret store, which
 * holds the cookies under a key made from the record's id. Loading joins the two again and moves
 * clear cookies found in the database.
 */
#include "murmel/db/login_user_store.h"

#include "murmel/log/logger.h"
#include "murmel/secrets/clear_copy.h"

namespace murmel::db {
namespace {

constexpr const char* kLoggerName = "LoginUserStore";

}  // namespace

// User id "42" gives "42.cookies".
std::string loginUserCookiesKey(const LoginUser& user) {
  return user.id() + ".cookies";
}

async::Task<std::vector<LoginUser>> LoginUserStore::loadAll() {
  std::vector<LoginUser> users = database_.loginUsers().where().findAll();
  std::vector<LoginUser> toBlank;
  for (LoginUser& user : users) {
    // Noted now, because the next assignment overwrites the field.
    const bool hadClearCopy = !user.cookies.empty();
    const secrets::AdoptedSecret cookies =
        co_await secrets::adoptClearCopy(secrets_, loginUserCookiesKey(user), user.cookies, kLoggerName);
    user.cookies = cookies.value;
    if (hadClearCopy && cookies.clearCopyRedundant()) toBlank.push_back(user);
  }
  if (!toBlank.empty()) {
    // The writer blanks `cookies`, so putting the records again removes the clear copies.
    database_.write([&] { database_.loginUsers().putAll(toBlank); });
    log::Logger::get(kLoggerName)
        .info("moved the cookies of " + std::to_string(toBlank.size()) + " stored account(s) to the secret store");
  }
  co_return users;
}

async::Task<void> LoginUserStore::add(LoginUser user) {
  // The secret goes first: if storing it throws, no record is written.
  co_await secrets_->store(loginUserCookiesKey(user), user.cookies);
  auto collection = database_.loginUsers();
  database_.write([&] {
    (void)collection.delete_(user.id());
    collection.put(user);
  });
}

// The id is taken by value so that the coroutine owns it across the `co_await`.
async::Task<bool> LoginUserStore::remove(std::string userId) {
  auto collection = database_.loginUsers();
  const bool deleted = database_.write([&] { return collection.delete_(userId); });
  // Carries only the id, so that the key is built exactly as in `add`.
  LoginUser user;
  user.userId = userId;
  co_await secrets_->clear(loginUserCookiesKey(user));
  co_return deleted;
}

}  // namespace murmel::db
