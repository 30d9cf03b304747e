/*
 * Checks that records survive the trip to the database and back, and that odd stored values read
 * in a defined way. Some tests go through the fixture's collections and change columns with raw
 * SQL; others feed hand-made cells to the single-property readers. Together they fix how absent
 * values, unknown enumeration bytes and unknown property numbers behave.
 */
#include "db_fixture.h"

namespace murmel::db {
namespace {

using objectdb::DateTime;
using objectdb::PropertyValue;
using test::DbTest;
using test::text;

// A whole number of seconds, 1,700,000,000, written in microseconds.
const DateTime kWhen{std::chrono::microseconds(1'700'000'000'000'000)};

// Each `get` below uses the joined or plain id: list "100" with "7" gives "1007", and list "100"
// with user "42" gives "10042".
TEST_F(DbTest, EveryRecordKindRoundTripsWithAllFieldsSet) {
  BlackUserList list{text("L"), text("7"), text("owner"), text("100"), BlackUserListStatueEnum::close,
                     12,        kWhen};
  BlackUser user{text("N"), text("42"), text("nick"), text("100")};
  Download download{"clip.mp4", text("https://v/clip.mp4"), 0, text("clip.mp4"), text("https://i"), 95,
                    kWhen,      DownloadStatus::init};
  MyTweets tweet;
  tweet.tid = "9";
  tweet.content = "text";
  tweet.json = R"({"id":"9"})";
  tweet.createdTime = 1700000000000;
  tweet.markedTime = 1;
  tweet.insertTime = 2;
  db->write([&] {
    db->blackUserLists().put(list);
    db->blackUsers().put(user);
    db->downloads().put(download);
    db->myTweets().put(tweet);
  });
  EXPECT_EQ(db->blackUserLists().get("1007"), list);
  EXPECT_EQ(db->blackUsers().get("10042"), user);
  EXPECT_EQ(db->downloads().get("clip.mp4"), download);
  EXPECT_EQ(db->myTweets().get("9"), tweet);
}

// Leaves the numbers and times unset, so the values stored in their place must come back as
// `nullopt` and not as a very small number or an early date.
TEST_F(DbTest, AbsentNumbersAndTimesReadBackAbsentNeverAsTheMarker) {
  BlackUserList list;
  list.listId = "5";
  Download download;
  download.id = "d";
  MyLikes like;
  like.tid = "1";
  db->write([&] {
    db->blackUserLists().put(list);
    db->downloads().put(download);
    db->myLikes().put(like);
  });
  // The absent second part of the id is spelled "null", giving "5null".
  const auto storedList = db->blackUserLists().get("5null");
  ASSERT_TRUE(storedList);
  EXPECT_EQ(storedList->count, std::nullopt);
  EXPECT_EQ(storedList->listUpdateTime, std::nullopt);
  EXPECT_EQ(db->downloads().get("d")->durationSecond, std::nullopt);
  EXPECT_EQ(db->downloads().get("d")->createTime, std::nullopt);
  EXPECT_EQ(db->myLikes().get("1")->createdTime, std::nullopt);
  // On disk the marker is the smallest 64-bit value.
  EXPECT_EQ(rawText("SELECT CAST(createdTime AS TEXT) FROM MyLikes"), "-9223372036854775808");
}

// Both records start with a status other than the first member. Reading the first member
// afterwards therefore shows the fallback at work, not the old value.
TEST_F(DbTest, EnumerationBytesOutsideTheirTablesReadAsTheFirstMember) {
  BlackUserList list;
  list.listId = "1";
  list.status = BlackUserListStatueEnum::close;
  Download download;
  download.id = "d";
  download.status = DownloadStatus::downloaded;
  db->write([&] {
    db->blackUserLists().put(list);
    db->downloads().put(download);
  });
  rawExec("UPDATE BlackUserList SET status = 9");
  rawExec("UPDATE Download SET status = 7");
  EXPECT_EQ(db->blackUserLists().get("1null")->status, BlackUserListStatueEnum::open);
  EXPECT_EQ(db->downloads().get("d")->status, DownloadStatus::init);
  // A missing status falls back in the same way as an unknown one.
  rawExec("UPDATE Download SET status = NULL");
  EXPECT_EQ(db->downloads().get("d")->status, DownloadStatus::init);
}

TEST(Converters, SinglePropertyReadersGiveTheFullReadsValues) {
  // Cell n - 1 holds property n, so the 5 in the fifth cell is the status and the 3 in the seventh
  // is the time.
  const std::vector<objectdb::Cell> blackUserList{std::monostate{},   std::string("7"), std::monostate{},
                                                  std::string("100"), std::int64_t{5},  objectdb::kAbsentLong,
                                                  std::int64_t{3},    std::monostate{}};
  objectdb::Reader r("BlackUserList", blackUserList);
  EXPECT_EQ(deserializeBlackUserListProp(r, 1), PropertyValue{});
  EXPECT_EQ(deserializeBlackUserListProp(r, 2), PropertyValue{std::string("7")});
  // 5 is outside the status table and becomes 0, the first member. Naming `std::uint8_t` picks
  // that alternative of the variant, so the check covers the type as well as the number.
  EXPECT_EQ(deserializeBlackUserListProp(r, 5),
            PropertyValue(std::in_place_type<std::uint8_t>, std::uint8_t{0}));
  // The cell holds the marker for an absent number, which must come out as an empty value.
  EXPECT_EQ(deserializeBlackUserListProp(r, 6), PropertyValue{});
  EXPECT_EQ(deserializeBlackUserListProp(r, 7), PropertyValue{DateTime(std::chrono::microseconds(3))});
  EXPECT_EQ(deserializeBlackUserListProp(r, 8), PropertyValue{std::string()});  // an absent id reads as ""

  const std::vector<objectdb::Cell> offline(11, objectdb::Cell{std::monostate{}});
  objectdb::Reader o("MyLikes", offline);
  EXPECT_EQ(deserializeMyLikesProp(o, 11), PropertyValue{std::string()});
  // Number 4 is a different field in BookMarks and MyLikes, but a nullable string in both, so the
  // same cells serve.
  EXPECT_EQ(deserializeBookMarksProp(o, 4), PropertyValue{});
}

// The numbers are one past each schema's last property, such as 4 for the three of FrameTemp, plus
// 0 for the lower end.
TEST(Converters, UnknownPropertyNumbersFailWithTheirNumber) {
  // With 46 cells, numbers such as 6 or 12 do have a cell. The failure must then come from the
  // schema's own range and not from a short row.
  const std::vector<objectdb::Cell> cells(46, objectdb::Cell{std::monostate{}});
  objectdb::Reader r("Any", cells);
  using Prop = PropertyValue (*)(const objectdb::Reader&, int);
  const std::vector<std::pair<Prop, int>> cases{
      {deserializeBlackUserProp, 6},  {deserializeBlackUserListProp, 9}, {deserializeDownloadProp, 9},
      {deserializeFrameTempProp, 4},  {deserializeLoginUserProp, 7},     {deserializeOfflineTweetProp, 12},
      {deserializeChangelogProp, 47}, {deserializeChangelogProp, 0},
  };
  for (const auto& [prop, number] : cases) {
    try {
      (void)prop(r, number);
      // Reached only when the reader accepted the number without throwing.
      ADD_FAILURE() << number;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), "Unknown property: " + std::to_string(number));
    }
  }
}

// The text is the type name, a dot and the member name, and the type's spelling is part of what is
// pinned.
TEST(Converters, EnumerationTextForms) {
  EXPECT_EQ(toString(BlackUserListStatueEnum::open), "BlackUserListStatueEnum.open");
  EXPECT_EQ(toString(BlackUserListStatueEnum::close), "BlackUserListStatueEnum.close");
  EXPECT_EQ(toString(DownloadStatus::init), "DownloadStatus.init");
  EXPECT_EQ(toString(DownloadStatus::removed), "DownloadStatus.removed");
}

}  // namespace
}  // namespace murmel::db
