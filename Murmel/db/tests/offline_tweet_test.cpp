/*
 * Runs the same query checks over the three offline tweet collections, then checks what differs
 * between them: the numbers under which their properties are stored. The checks are templates
 * because the record types are separate but share field names. Property numbers matter only to the
 * serialize and deserialize functions; queries and SQL go by name.
 */
#include "db_fixture.h"

namespace murmel::db {
namespace {

using test::DbTest;

template <class T>
T tweet(const char* tid, std::optional<std::string> content) {
  T t;
  t.tid = tid;
  t.content = std::move(content);
  t.screenName = "screen";
  t.loginUserId = "me";
  t.json = R"({"tweet":{}})";
  return t;
}

// T cannot be deduced from the arguments, so callers name it. The collection must start empty,
// because the counts below are exact.
template <class T, class Collection>
void checkQueries(Collection collection, objectdb::Database& database) {
  database.write([&] {
    collection.putAll(
        {tweet<T>("1", "hello world"), tweet<T>("2", "Hello there"), tweet<T>("3", std::nullopt)});
    // Has no tid, so it is a fourth record beside 1, 2 and 3.
    T noTid;
    noTid.content = "Hello anyway";
    collection.put(noTid);
  });
  // Matching is case-sensitive: "Hello there" and "Hello anyway" are found.
  const auto hello = collection.where().contentContains("Hello").findAll();
  ASSERT_EQ(hello.size(), 2U);
  for (const auto& t : hello) EXPECT_NE(t.tid, "1");              // hello world is lower-case
  // Of four records, number 3 has no content, which leaves three.
  EXPECT_EQ(collection.where().contentContains("").count(), 3U);  // never the record without content
  EXPECT_EQ(collection.where().tidEqualTo(std::string("2")).findFirst()->content, "Hello there");
  // A nullopt argument selects records whose tid is absent; it does not switch the filter off.
  EXPECT_EQ(collection.where().tidEqualTo(std::nullopt).findFirst()->content, "Hello anyway");
  EXPECT_FALSE(collection.where().tidEqualTo(std::string("4")).findFirst());
}

TEST_F(DbTest, BookMarksQueries) {
  checkQueries<BookMarks>(db->bookMarks(), db->database());
}
TEST_F(DbTest, MyLikesQueries) {
  checkQueries<MyLikes>(db->myLikes(), db->database());
}
TEST_F(DbTest, MyTweetsQueries) {
  checkQueries<MyTweets>(db->myTweets(), db->database());
}

TEST_F(DbTest, MyLikesNumbersItsPropertiesDifferently) {
  db->write([&] {
    db->myLikes().put(tweet<MyLikes>("1", "c"));
    db->bookMarks().put(tweet<BookMarks>("1", "c"));
  });
  EXPECT_EQ(rawText("SELECT screenName FROM MyLikes"), "screen");
  // Property numbers start at 1 in schema order. In MyLikes screenName is 4 and loginUserId 7; in
  // BookMarks loginUserId is 4 and screenName 5. Reading one with the other's numbers would swap
  // values silently, as both are text.
  const auto readProp = [](const std::vector<objectdb::Cell>& cells, int n) {
    return deserializeOfflineTweetProp(objectdb::Reader("T", cells), n);
  };
  objectdb::Writer likes(11), marks(11);
  (void)serializeMyLikes(tweet<MyLikes>("1", "c"), likes);
  (void)serializeBookMarks(tweet<BookMarks>("1", "c"), marks);
  EXPECT_EQ(readProp(likes.cells(), 4), objectdb::PropertyValue{std::string("screen")});
  EXPECT_EQ(readProp(likes.cells(), 7), objectdb::PropertyValue{std::string("me")});
  EXPECT_EQ(readProp(marks.cells(), 4), objectdb::PropertyValue{std::string("me")});
  EXPECT_EQ(readProp(marks.cells(), 5), objectdb::PropertyValue{std::string("screen")});
  // Number 11 is the id, derived here from the tid.
  EXPECT_EQ(readProp(marks.cells(), 11), objectdb::PropertyValue{std::string("1")});
}

TEST_F(DbTest, OfflineTweetsKeepTheirStoredJsonAndTimes) {
  auto t = tweet<BookMarks>("7", "x");
  // The two times differ, so a mix-up of the columns would show in the comparison.
  t.createdTime = 1'600'000'000'000;
  t.insertTime = 1'700'000'000'000;
  db->write([&] { db->bookMarks().put(t); });
  const auto stored = db->bookMarks().get("7");
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, t);
  EXPECT_EQ(stored->markedTime, std::nullopt);
}

}  // namespace
}  // namespace murmel::db
