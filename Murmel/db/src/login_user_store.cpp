#include "murmel/db/login_user_store.h"

#include "murmel/log/logger.h"

namespace murmel::db {
namespace {

log::Logger& logger() {
  return log::Logger::get("LoginUserStore");
}

}  // namespace

std::string loginUserCookiesKey(const LoginUser& user) {
  return user.id() + ".cookies";
}

std::vector<LoginUser> LoginUserStore::loadAll() {
  std::vector<LoginUser> users = database_.loginUsers().where().findAll();
  std::vector<LoginUser> toBlank;
  for (LoginUser& user : users) {
    const std::string key = loginUserCookiesKey(user);
    std::optional<std::string> secret;
    try {
      secret = secrets_.lookup(key);
      if (!user.cookies.empty()) {
        // A clear-text copy from an older version: the secret store keeps the account's cookies from now on.
        if (!secret) {
          secrets_.store(key, user.cookies);
          secret = user.cookies;
        }
        toBlank.push_back(user);
      }
    } catch (const secrets::Error& error) {
      logger().warning("cannot reach the secret store for a stored account", error.what());
    }
    if (secret) user.cookies = *secret;
  }
  if (!toBlank.empty()) {
    // The writer blanks `cookies`, so putting the records again removes the clear copies.
    database_.write([&] { database_.loginUsers().putAll(toBlank); });
    logger().info("moved the cookies of " + std::to_string(toBlank.size()) +
                  " stored account(s) to the secret store");
  }
  return users;
}

void LoginUserStore::add(const LoginUser& user) {
  secrets_.store(loginUserCookiesKey(user), user.cookies);
  auto collection = database_.loginUsers();
  database_.write([&] {
    (void)collection.delete_(user.id());
    collection.put(user);
  });
}

bool LoginUserStore::remove(const std::string& userId) {
  auto collection = database_.loginUsers();
  const bool deleted = database_.write([&] { return collection.delete_(userId); });
  LoginUser user;
  user.userId = userId;
  secrets_.remove(loginUserCookiesKey(user));
  return deleted;
}

}  // namespace murmel::db
