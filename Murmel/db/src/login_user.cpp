/*
 * Turns an account record into six numbered properties and back, keyed by the text form of
 * `userId`. The cookies are treated apart: the serializer writes an empty string in their place,
 * while the reader still takes whatever property 5 holds.
 */
#include "murmel/db/login_user.h"

#include "murmel/db/text_form.h"

namespace murmel::db {

using objectdb::PropertyType;

std::string LoginUser::id() const {
  return textOrNull(userId);
}

// Non-empty cookies show as `<hidden>` and empty ones as nothing, so the text tells whether there
// are cookies without giving them away.
std::string LoginUser::toString() const {
  return "LoginUser(userId: " + textOrNull(userId) + ", name: " + textOrNull(name) +
         ", screenName: " + textOrNull(screenName) + ", icon: " + textOrNull(icon) +
         ", cookies: " + (cookies.empty() ? "" : "<hidden>") + ")";
}

std::int64_t serializeLoginUser(const LoginUser& record, objectdb::Writer& writer) {
  const std::string id = record.id();
  writer.writeString(1, record.userId);
  writer.writeString(2, record.name);
  writer.writeString(3, record.screenName);
  writer.writeString(4, record.icon);
  writer.writeString(5, std::string_view());  // the cookie string belongs in the secret store only
  writer.writeString(6, id);
  return objectdb::recordKey(id);
}

LoginUser deserializeLoginUser(const objectdb::Reader& reader) {
  LoginUser record;
  record.userId = reader.readStringOrNull(1);
  record.name = reader.readStringOrNull(2);
  record.screenName = reader.readStringOrNull(3);
  record.icon = reader.readStringOrNull(4);
  // Clear text may still sit here from an earlier write. It has to be read, since
  // `LoginUserStore::loadAll` hands it to the secret store before blanking the column.
  record.cookies = reader.readString(5);
  return record;
}

objectdb::PropertyValue deserializeLoginUserProp(const objectdb::Reader& reader, int property) {
  return objectdb::readProperty(loginUserSchema().schema, reader, property);
}

// The position in the property list is the number used by `writeString` and `readStringOrNull`,
// counted from 1. Inserting a property in the middle would shift the ones after it.
const objectdb::CollectionSchema<LoginUser>& loginUserSchema() {
  static const objectdb::CollectionSchema<LoginUser> schema{
      {"LoginUser",
       "id",
       {{"userId", PropertyType::string},
        {"name", PropertyType::string},
        {"screenName", PropertyType::string},
        {"icon", PropertyType::string},
        {"cookies", PropertyType::string, {}, false},
        {"id", PropertyType::string}},
       {"userId"}},
      {serializeLoginUser, deserializeLoginUser, deserializeLoginUserProp}};
  return schema;
}

}  // namespace murmel::db
