#pragma once
// Accounts the user has signed in with, one record per user id. The account's cookie string is a
// credential: it lives in the secret store (login_user_store.h), and the record's own `cookies`
// property is always written as the empty text. Records from older versions may still hold it; the
// reader gives them as stored so that the store can move them.

#include <optional>
#include <string>

#include "murmel/objectdb/collection.h"

namespace murmel::db {

struct LoginUser {
  std::optional<std::string> userId;
  std::optional<std::string> name;
  std::optional<std::string> screenName;
  std::optional<std::string> icon;  // the empty text when the user has no profile picture
  std::string cookies;              // in memory only; never written to the database

  [[nodiscard]] std::string id() const;  // the text form of `userId`
  bool operator==(const LoginUser&) const = default;
  // For logs: the cookie string is never shown, only whether there is one.
  [[nodiscard]] std::string toString() const;
};

std::int64_t serializeLoginUser(const LoginUser& record, objectdb::Writer& writer);
LoginUser deserializeLoginUser(const objectdb::Reader& reader);
objectdb::PropertyValue deserializeLoginUserProp(const objectdb::Reader& reader, int property);

[[nodiscard]] const objectdb::CollectionSchema<LoginUser>& loginUserSchema();

using LoginUserCollection = objectdb::Collection<LoginUser>;

}  // namespace murmel::db
