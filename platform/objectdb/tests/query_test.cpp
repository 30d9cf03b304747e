/*
 * Runs queries over six fixed notes and compares the titles or counts that come back. A query
 * starts at where(), takes conditions and an order, and ends with findAll, findFirst or count. The
 * notes differ in letter case, pattern characters and quotes, and one lacks a body and another a
 * title, so conditions also meet near misses and absent values. The expected counts depend on this
 * set, so changing SetUp means revising them.
 */
#include <gtest/gtest.h>

#include "murmel/objectdb/collection.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "note_record.h"

namespace murmel::objectdb {
namespace {

std::vector<std::string> titles(const std::vector<Note>& notes) {
  std::vector<std::string> out;
  // The placeholder keeps an untitled note visible in the compared lists.
  for (const auto& n : notes) out.push_back(n.title.value_or("<none>"));
  return out;
}

class QueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = Database::open(dir.path(), {noteSchema().schema});
    notes.emplace(*db, noteSchema());
    db->write([&] {
      notes->putAll({note("1.9.0", "Hello world"), note("1.10.0", "hello world"),
                     note("Alpha", "50% off_now"), note("alpha", "it's \"quoted\""), note("b")});
      Note untitled;
      untitled.body = "no title";
      notes->put(untitled);
    });
  }

  testing::TempDir dir;
  std::shared_ptr<Database> db;
  // Optional because it can be built only once SetUp has opened the database; declared after db so
  // that it is destroyed first.
  std::optional<Notes> notes;
};

TEST_F(QueryTest, EqualToComparesTextCaseSensitively) {
  EXPECT_EQ(titles(notes->where().titleEqualTo("alpha").findAll()), std::vector<std::string>{"alpha"});
  // Matches neither "Alpha" nor "alpha".
  EXPECT_EQ(titles(notes->where().titleEqualTo("ALPHA").findAll()), std::vector<std::string>{});
  // An absent value matches the records without the property.
  EXPECT_EQ(titles(notes->where().titleEqualTo(std::nullopt).findAll()), std::vector<std::string>{"<none>"});
}

TEST_F(QueryTest, ContainsIsCaseSensitiveAndNeverMatchesAbsent) {
  EXPECT_EQ(titles(notes->where().bodyContains("Hello").findAll()), std::vector<std::string>{"1.9.0"});
  EXPECT_EQ(notes->where().bodyContains("o").count(), 5U);  // "b" has no body
}

// The text "_%" tells the two readings apart: as a LIKE pattern it would match any body that is
// not empty, but taken literally it matches none, since the underscore in "50% off_now" is
// followed by "n".
TEST_F(QueryTest, ContainsTakesTheTextLiterally) {
  // Pattern characters and quotes are plain text: the value is bound, never pasted into the statement.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"%", {"Alpha"}},      {"_", {"Alpha"}},     {"0% off_", {"Alpha"}},
      {"'s \"q", {"alpha"}}, {"') OR 1=1 --", {}}, {"_%", {}},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(titles(notes->where().bodyContains(text).findAll()), expected) << text;
  }
  EXPECT_EQ(notes->count(), 6U);
}

TEST_F(QueryTest, SortByComparesTextsByCodeUnitsAndCombinesWithConditions) {
  EXPECT_EQ(titles(notes->where().titleEqualTo("1.9.0").sortByTitle().findAll()),
            std::vector<std::string>{"1.9.0"});
  const auto desc = titles(notes->where().sortByTitle(Sort::desc).findAll());
  // Digits come before capitals and capitals before small letters, so descending order runs from
  // "b" to the digits, and an absent title counts as lowest. "1.9.0" and "1.10.0" are decided at
  // the third character, where "9" is above "1".
  EXPECT_EQ(desc, (std::vector<std::string>{"b", "alpha", "Alpha", "1.9.0", "1.10.0", "<none>"}));
  // Texts compare as texts: 1.9.0 sorts after 1.10.0.
  EXPECT_EQ(notes->where().sortByTitle(Sort::desc).bodyContains("world").findFirst()->title, "1.9.0");
}

TEST_F(QueryTest, FindAllHonoursTheLimitAndFindFirstMayFindNothing) {
  EXPECT_EQ(notes->where().sortByTitle().findAll(2).size(), 2U);
  // A limit of 0 means no records, not an unlimited search.
  EXPECT_EQ(notes->where().findAll(0).size(), 0U);
  EXPECT_EQ(notes->where().titleEqualTo("zzz").findFirst(), std::nullopt);
  EXPECT_EQ(notes->where().bodyContains("world").count(), 2U);
}

TEST_F(QueryTest, ConditionsOnUnknownOrUnfitPropertiesFail) {
  // Property numbers run from 1 to 8 for a note, so both 99 here and 0 below name nothing.
  EXPECT_THROW((void)notes->where().equalTo(99, std::string("x")).findAll(), Error);
  EXPECT_THROW((void)notes->where().sortBy(0).findAll(), Error);
  EXPECT_THROW((void)notes->where().contains(2, "1").count(), Error);  // count is a long
}

TEST_F(QueryTest, EqualToOnNumbersUsesTheStoredValue) {
  db->write([&] {
    Note counted = note("counted");
    counted.count = 7;
    notes->put(counted);
  });
  EXPECT_EQ(titles(notes->where().equalTo(2, std::int64_t{7}).findAll()),
            std::vector<std::string>{"counted"});
  // An absent long is stored as its marker, so asking for the marker finds the records without it.
  EXPECT_EQ(notes->where().equalTo(2, kAbsentLong).count(), 6U);
}

}  // namespace
}  // namespace murmel::objectdb
