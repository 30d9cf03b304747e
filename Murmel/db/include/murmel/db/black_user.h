#pragma once
// Block lists the user can switch on (`BlackUserList`) and the members of the lists switched on
// (`BlackUser`). Both are keyed by the list id followed by the owner's (or member's) id.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "murmel/objectdb/collection.h"

namespace murmel::db {

enum class BlackUserListStatueEnum : std::uint8_t { open = 0, close = 1 };

// "BlackUserListStatueEnum.open" and so on.
[[nodiscard]] std::string toString(BlackUserListStatueEnum status);

struct BlackUserList {
  std::optional<std::string> name;
  std::optional<std::string> userId;
  std::optional<std::string> screenName;
  std::optional<std::string> listId;
  BlackUserListStatueEnum status = BlackUserListStatueEnum::open;
  std::optional<std::int64_t> count;
  std::optional<objectdb::DateTime> listUpdateTime;

  // The list id followed by the owner's id ("null" for an absent part).
  [[nodiscard]] std::string id() const;
  bool operator==(const BlackUserList&) const = default;
};

struct BlackUser {
  std::optional<std::string> name;
  std::optional<std::string> userId;
  std::optional<std::string> screenName;
  std::optional<std::string> listId;

  // The list id followed by the member's id ("null" for an absent part).
  [[nodiscard]] std::string id() const;
  bool operator==(const BlackUser&) const = default;
};

std::int64_t serializeBlackUserList(const BlackUserList& record, objectdb::Writer& writer);
BlackUserList deserializeBlackUserList(const objectdb::Reader& reader);
objectdb::PropertyValue deserializeBlackUserListProp(const objectdb::Reader& reader, int property);

std::int64_t serializeBlackUser(const BlackUser& record, objectdb::Writer& writer);
BlackUser deserializeBlackUser(const objectdb::Reader& reader);
objectdb::PropertyValue deserializeBlackUserProp(const objectdb::Reader& reader, int property);

[[nodiscard]] const objectdb::CollectionSchema<BlackUserList>& blackUserListSchema();
[[nodiscard]] const objectdb::CollectionSchema<BlackUser>& blackUserSchema();

class BlackUserListQuery : public objectdb::BasicQuery<BlackUserList, BlackUserListQuery> {
 public:
  using BasicQuery::BasicQuery;
  BlackUserListQuery& statusEqualTo(BlackUserListStatueEnum status) {
    return equalTo(5, static_cast<std::int64_t>(status));
  }
  BlackUserListQuery& listIdEqualTo(const std::optional<std::string>& listId) { return equalTo(4, listId); }
};

class BlackUserQuery : public objectdb::BasicQuery<BlackUser, BlackUserQuery> {
 public:
  using BasicQuery::BasicQuery;
  BlackUserQuery& idEqualTo(const std::string& id) { return equalTo(5, id); }
  BlackUserQuery& listIdEqualTo(const std::optional<std::string>& listId) { return equalTo(4, listId); }
  BlackUserQuery& userIdEqualTo(const std::optional<std::string>& userId) { return equalTo(2, userId); }
};

using BlackUserListCollection = objectdb::Collection<BlackUserList, BlackUserListQuery>;
using BlackUserCollection = objectdb::Collection<BlackUser, BlackUserQuery>;

// The member `userId` of the list `listId`, if stored. The joined id alone is ambiguous (list 1 with
// user 23 and list 12 with user 3 both give "123"), so the stored list and user ids must match too.
[[nodiscard]] std::optional<BlackUser> findBlackUser(const BlackUserCollection& blackUsers,
                                                     const std::string& listId, const std::string& userId);

}  // namespace murmel::db
