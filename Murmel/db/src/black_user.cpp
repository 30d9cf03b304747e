/*
 * Turns BlackUser and BlackUserList records into numbered properties of the object database and
 * back, and looks up one user within one list. Each schema lists its properties in the order in
 * which the serializer numbers them, counting from 1, and carries the functions that write and
 * read a record. The id is computed from the list and user ids at every write, stored as the last
 * property and also used for the returned record key. Schema order, written numbers and read
 * numbers must therefore change together.
 */
#include "murmel/db/black_user.h"

#include "murmel/db/text_form.h"

namespace murmel::db {

using objectdb::PropertyType;
using objectdb::PropertyValue;

// Any value other than open is reported as close, so a further status would need its own case
// here.
std::string toString(BlackUserListStatueEnum status) {
  return status == BlackUserListStatueEnum::open ? "BlackUserListStatueEnum.open"
                                                 : "BlackUserListStatueEnum.close";
}

std::string BlackUserList::id() const {
  // The two halves are joined without a separator, and an absent one counts as the text "null": no
  // listId with userId "42" gives "null42".
  return textOrNull(listId) + textOrNull(userId);
}
std::string BlackUser::id() const {
  return textOrNull(listId) + textOrNull(userId);
}

std::int64_t serializeBlackUserList(const BlackUserList& record, objectdb::Writer& writer) {
  const std::string id = record.id();
  writer.writeString(1, record.name);
  writer.writeString(2, record.userId);
  writer.writeString(3, record.screenName);
  writer.writeString(4, record.listId);
  writer.writeByte(5, static_cast<std::uint8_t>(record.status));
  writer.writeLong(6, record.count);
  writer.writeDateTime(7, record.listUpdateTime);
  writer.writeString(8, id);
  return objectdb::recordKey(id);
}

// The stored id (property 8) is not read back, because id() rebuilds it from listId and userId.
BlackUserList deserializeBlackUserList(const objectdb::Reader& reader) {
  BlackUserList record;
  record.name = reader.readStringOrNull(1);
  record.userId = reader.readStringOrNull(2);
  record.screenName = reader.readStringOrNull(3);
  record.listId = reader.readStringOrNull(4);
  // The schema is consulted for entry 5, so this number has to stay the position of "status" in
  // the property list.
  record.status = static_cast<BlackUserListStatueEnum>(
      objectdb::readEnumOrFirst(reader, blackUserListSchema().schema, 5));
  record.count = reader.readLongOrNull(6);
  record.listUpdateTime = reader.readDateTimeOrNull(7);
  return record;
}

PropertyValue deserializeBlackUserListProp(const objectdb::Reader& reader, int property) {
  return objectdb::readProperty(blackUserListSchema().schema, reader, property);
}

std::int64_t serializeBlackUser(const BlackUser& record, objectdb::Writer& writer) {
  const std::string id = record.id();
  writer.writeString(1, record.name);
  writer.writeString(2, record.userId);
  writer.writeString(3, record.screenName);
  writer.writeString(4, record.listId);
  writer.writeString(5, id);
  return objectdb::recordKey(id);
}

BlackUser deserializeBlackUser(const objectdb::Reader& reader) {
  BlackUser record;
  record.name = reader.readStringOrNull(1);
  record.userId = reader.readStringOrNull(2);
  record.screenName = reader.readStringOrNull(3);
  record.listId = reader.readStringOrNull(4);
  return record;
}

PropertyValue deserializeBlackUserProp(const objectdb::Reader& reader, int property) {
  return objectdb::readProperty(blackUserSchema().schema, reader, property);
}

const objectdb::CollectionSchema<BlackUserList>& blackUserListSchema() {
  // Built once, on the first call; the readers named in it call this function again, which works
  // because they run only after the schema exists.
  static const objectdb::CollectionSchema<BlackUserList> schema{
      {"BlackUserList",
       "id",
       {{"name", PropertyType::string},
        {"userId", PropertyType::string},
        {"screenName", PropertyType::string},
        {"listId", PropertyType::string},
        {"status", PropertyType::byte, {{"open", 0}, {"close", 1}}},
        {"count", PropertyType::long_},
        {"listUpdateTime", PropertyType::dateTime},
        {"id", PropertyType::string}},
       {"listId"}},
      {serializeBlackUserList, deserializeBlackUserList, deserializeBlackUserListProp}};
  return schema;
}

const objectdb::CollectionSchema<BlackUser>& blackUserSchema() {
  static const objectdb::CollectionSchema<BlackUser> schema{
      {"BlackUser",
       "id",
       {{"name", PropertyType::string},
        {"userId", PropertyType::string},
        {"screenName", PropertyType::string},
        {"listId", PropertyType::string},
        {"id", PropertyType::string}},
       {"userId", "listId"}},
      {serializeBlackUser, deserializeBlackUser, deserializeBlackUserProp}};
  return schema;
}

std::optional<BlackUser> findBlackUser(const BlackUserCollection& blackUsers, const std::string& listId,
                                       const std::string& userId) {
  // The joined id alone is ambiguous: list "1" with user "23" and list "12" with user "3" both
  // give "123". The two further conditions accept only the record whose separate fields match as
  // well.
  return blackUsers.where()
      .idEqualTo(listId + userId)
      .listIdEqualTo(listId)
      .userIdEqualTo(userId)
      .findFirst();
}

}  // namespace murmel::db
