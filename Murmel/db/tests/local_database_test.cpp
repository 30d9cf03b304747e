/*
 * Pins the shape and behaviour of the local database that the fixture opens in a fresh folder: its
 * schemas, enumeration tables, file location, the ids it derives and what an open clears. Schemas
 * and properties are mostly addressed by position, so a reordering fails here even when no name
 * has changed. The reopening test drops the fixture's handle first, because opening a folder that
 * is already open gives back the same database.
 */
#include "db_fixture.h"

namespace murmel::db {
namespace {

using objectdb::PropertyType;
using test::DbTest;

struct SchemaCase {
  std::string collection;
  std::vector<std::string> properties;
  std::vector<std::string> indexes;
};

TEST_F(DbTest, HasTheNineCollectionsInOrderWithTheirPropertiesAndIndexes) {
  // Holds eight of the nine schemas. The last, with 46 properties, is only sampled further down.
  const std::vector<SchemaCase> expected{
      {"BlackUser", {"name", "userId", "screenName", "listId", "id"}, {"userId", "listId"}},
      {"BlackUserList",
       {"name", "userId", "screenName", "listId", "status", "count", "listUpdateTime", "id"},
       {"listId"}},
      {"Download", {"id", "url", "size", "title", "image", "durationSecond", "createTime", "status"}, {}},
      {"FrameTemp", {"tid", "h", "id"}, {"tid"}},
      {"LoginUser", {"userId", "name", "screenName", "icon", "cookies", "id"}, {"userId"}},
      {"BookMarks",
       {"tid", "name", "userId", "loginUserId", "screenName", "content", "json", "createdTime", "markedTime",
        "insertTime", "id"},
       {"tid", "name", "userId", "loginUserId", "screenName", "content", "createdTime", "markedTime",
        "insertTime"}},
      {"MyLikes",
       {"tid", "name", "userId", "screenName", "content", "json", "loginUserId", "createdTime", "markedTime",
        "insertTime", "id"},
       {"tid", "name", "userId", "screenName", "content", "loginUserId", "createdTime", "markedTime",
        "insertTime"}},
      {"MyTweets",
       {"tid", "name", "userId", "loginUserId", "screenName", "content", "json", "createdTime", "markedTime",
        "insertTime", "id"},
       {"tid", "name", "userId", "loginUserId", "screenName", "content", "createdTime", "markedTime",
        "insertTime"}},
  };
  const auto& schemas = db->database().schemas();
  // Has to stop the test on failure: the loop and the access to index 8 below rely on nine
  // entries.
  ASSERT_EQ(schemas.size(), 9U);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(schemas[i].name, expected[i].collection);
    std::vector<std::string> names;
    for (const auto& p : schemas[i].properties) names.push_back(p.name);
    EXPECT_EQ(names, expected[i].properties) << expected[i].collection;
    EXPECT_EQ(schemas[i].indexes, expected[i].indexes) << expected[i].collection;
    EXPECT_EQ(schemas[i].idName, "id");
  }
  const auto& changelog = schemas[8];
  EXPECT_EQ(changelog.name, "Changelog");
  // Fatal for the same reason: index 45 is read below.
  ASSERT_EQ(changelog.properties.size(), 46U);
  EXPECT_EQ(changelog.properties[0].name, "id");
  EXPECT_EQ(changelog.properties[5].name, "iosURL");
  EXPECT_EQ(changelog.properties[6].type, PropertyType::bool_);  // iosAd
  EXPECT_EQ(changelog.properties[44].name, "updateDesc");
  EXPECT_EQ(changelog.properties[45].name, "version");
  EXPECT_TRUE(changelog.indexes.empty());
}

TEST_F(DbTest, EnumerationsCarryTheirMemberTables) {
  // Schema 2 is Download and its property 7 is status, counted from 0 as in the table above.
  const auto& download = db->database().schemas()[2].properties[7];
  ASSERT_EQ(download.enumMap.size(), 4U);
  EXPECT_EQ(download.enumMap[3].name, "removed");
  EXPECT_EQ(download.enumMap[3].value, 3);
  // Schema 1 is BlackUserList, whose property 4 is status.
  EXPECT_EQ(db->database().schemas()[1].properties[4].enumMap[1].name, "close");
}

TEST_F(DbTest, TheFrameHeightCacheIsEmptyAfterEveryOpen) {
  db->write([&] { db->frameTemps().putAll({FrameTemp{"1", 120.5}, FrameTemp{"2", std::nullopt}}); });
  EXPECT_EQ(db->frameTemps().count(), 2U);
  EXPECT_EQ(db->frameTemps().get("2")->h, std::nullopt);  // an absent height stays absent
  // Without this reset the next call would return the database still open, and the two rows would
  // still be there.
  db.reset();
  db.emplace(openLocalDatabase(dir.path()));
  EXPECT_EQ(db->frameTemps().count(), 0U);
}

TEST_F(DbTest, OpeningAgainGivesTheOpenDatabaseAndStoresItInTheDataFolder) {
  // The fixture's handle is still held here, so both calls must share one database object.
  EXPECT_EQ(openLocalDatabase(dir.path()).shared(), db->shared());
  EXPECT_EQ(db->database().file(), dir.path() / "default.sqlite");
  EXPECT_EQ(db->database().name(), "default");
}

TEST_F(DbTest, ATweetIdIsTheSameKeyInEveryOfflineCollection) {
  BookMarks b;
  b.tid = "12345";
  MyLikes l;
  l.tid = "12345";
  // Eleven matches the number of properties that each of these two collections has, id included.
  objectdb::Writer wb(11), wl(11);
  // The literal has its top bit set, so the comparison is made unsigned. The fixed value also
  // guards stored data: a changed derivation would give an already saved tweet a different key.
  EXPECT_EQ(static_cast<std::uint64_t>(serializeBookMarks(b, wb)), 0xc659e24f815324aaULL);
  EXPECT_EQ(static_cast<std::uint64_t>(serializeMyLikes(l, wl)), 0xc659e24f815324aaULL);
  db->write([&] {
    db->bookMarks().put(b);
    db->myLikes().put(l);
  });
  EXPECT_EQ(db->bookMarks().count(), 1U);
  EXPECT_EQ(db->myLikes().count(), 1U);
  EXPECT_EQ(db->myTweets().count(), 0U);
}

// Uses no fixture, since DbTest would open a valid database before the body runs.
TEST(LocalDatabaseOpen, FailsWhenTheFolderCannotHoldTheStore) {
  murmel::testing::TempDir dir;
  // The temporary folder exists but its subfolder does not, so the open has to throw and not
  // create the folder.
  EXPECT_THROW((void)openLocalDatabase(dir.path() / "missing"), objectdb::Error);
}

}  // namespace
}  // namespace murmel::db
