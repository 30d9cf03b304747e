/*
 * Checks how block list records get their ids, and what follows from joining two parts without a
 * separator. The first tests pin the joined text and the key made from it; the later ones store
 * records through the fixture's database and query them by status, list id, joined id and by the
 * pair itself.
 */
#include "db_fixture.h"

namespace murmel::db {
namespace {

using test::DbTest;
using test::text;

// Takes the list id first, as the joined id does, although the record's fields have the user id
// before it.
BlackUser member(const char* listId, const char* userId) {
  return BlackUser{text("n"), text(userId), text("s"), text(listId)};
}

BlackUserList list(const char* listId, BlackUserListStatueEnum status) {
  BlackUserList l;
  l.listId = listId;
  l.userId = "owner";
  l.status = status;
  l.count = 0;
  return l;
}

TEST(BlackUserIds, JoinListAndUserIdsAndUseNullForAbsentParts) {
  EXPECT_EQ(member("100", "42").id(), "10042");
  objectdb::Writer writer(5);
  // The key is signed and this value has its top bit set, hence the cast. Pinning the number makes
  // a change of the key function show up here, since stored records are found by it.
  EXPECT_EQ(static_cast<std::uint64_t>(serializeBlackUser(member("100", "42"), writer)),
            0x95158595031ec998ULL);
  BlackUser noList;
  noList.userId = "42";
  EXPECT_EQ(noList.id(), "null42");
  EXPECT_EQ(BlackUserList{}.id(), "nullnull");
}

// The ids are "142" and "242", so neither record replaces the other.
TEST_F(DbTest, TheSameUserInTwoListsGivesTwoRecords) {
  db->write([&] { db->blackUsers().putAll({member("1", "42"), member("2", "42")}); });
  EXPECT_EQ(db->blackUsers().count(), 2U);
}

TEST_F(DbTest, OnlyOpenListsAreSelectedByStatus) {
  db->write([&] {
    db->blackUserLists().putAll({list("1", BlackUserListStatueEnum::open),
                                 list("2", BlackUserListStatueEnum::close),
                                 list("3", BlackUserListStatueEnum::open)});
  });
  const auto open = db->blackUserLists().where().statusEqualTo(BlackUserListStatueEnum::open).findAll();
  ASSERT_EQ(open.size(), 2U);
  // Checks only that list 2 is missing, so the test does not depend on the order of the results.
  for (const auto& l : open) EXPECT_NE(l.listId, "2");
  const auto two = db->blackUserLists().where().listIdEqualTo(std::string("2")).findFirst();
  ASSERT_TRUE(two);
  EXPECT_EQ(two->status, BlackUserListStatueEnum::close);
}

TEST_F(DbTest, IdEqualToIsCaseSensitive) {
  db->write([&] { db->blackUsers().put(member("ab", "Cd")); });
  EXPECT_TRUE(db->blackUsers().where().idEqualTo("abCd").findFirst());
  EXPECT_FALSE(db->blackUsers().where().idEqualTo("abcd").findFirst());
}

TEST_F(DbTest, PairsWithTheSameJoinedIdNeverMix) {
  // List 1 with user 23 and list 12 with user 3 both join to "123".
  db->write([&] { db->blackUsers().put(member("1", "23")); });
  const auto blackUsers = db->blackUsers();
  EXPECT_TRUE(findBlackUser(blackUsers, "1", "23"));
  EXPECT_FALSE(findBlackUser(blackUsers, "12", "3"));
  // The plain joined-id query would have mixed them up.
  EXPECT_TRUE(blackUsers.where().idEqualTo("12" + std::string("3")).findFirst());
  // "12" is merely the start of the stored "123", and a partial match must not count.
  EXPECT_FALSE(findBlackUser(blackUsers, "1", "2"));
}

}  // namespace
}  // namespace murmel::db
