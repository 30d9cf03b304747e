/*
 * Exercises the store through Note records: each DatabaseTest case opens a database in its own
 * temporary folder, changes it inside write() and reads it back through a Notes collection. Where
 * the stored bytes matter, a second plain SQLite connection to the same file inspects or alters
 * them without going through the store. The DatabaseOpen and DatabaseSize tests open databases
 * themselves, because they need an open that fails or a size limit.
 */
#include "murmel/objectdb/database.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include "murmel/log/logger.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "note_record.h"

namespace murmel::objectdb {
namespace {

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { db = Database::open(dir.path(), {noteSchema().schema}); }

  // Declared before db, so on destruction the database handle is released before the folder
  // object.
  testing::TempDir dir;
  std::shared_ptr<Database> db;
};

TEST_F(DatabaseTest, StoresOneFileInWalMode) {
  EXPECT_EQ(db->file(), dir.path() / "default.sqlite");
  EXPECT_TRUE(std::filesystem::exists(db->file()));
  // WAL mode is recorded in the database file, so a separate connection sees it; read-only access
  // keeps this check from changing what it reports.
  SQLite::Database raw(db->file().string(), SQLite::OPEN_READONLY);
  EXPECT_EQ(raw.execAndGet("PRAGMA journal_mode").getString(), "wal");
}

TEST_F(DatabaseTest, PutReplacesTheRecordWithTheSameIdAndKeepsEveryValue) {
  Notes notes(*db, noteSchema());
  Note full = note("a", "first");
  full.count = 3;
  full.when = DateTime(std::chrono::microseconds(42));
  full.score = 1.5;
  full.kind = Kind::pinned;
  full.flag = true;
  db->write([&] { notes.put(full); });
  EXPECT_EQ(notes.get("a"), full);

  // The same title gives the same id, so this lands on the existing record. It must replace rather
  // than merge: count, when, score and flag become absent and kind goes back to plain.
  db->write([&] { notes.put(note("a", "second")); });
  EXPECT_EQ(notes.count(), 1U);
  EXPECT_EQ(notes.get("a"), note("a", "second"));  // absent fields read back absent, not as markers
}

TEST_F(DatabaseTest, AnAbsentIdFieldGivesTheIdNull) {
  Notes notes(*db, noteSchema());
  // A note without a title takes the text "null" as its id, which is different from an empty id.
  db->write([&] { notes.put(Note{}); });
  EXPECT_TRUE(notes.get("null").has_value());
  EXPECT_FALSE(notes.get("").has_value());
}

TEST_F(DatabaseTest, DeleteTellsWhetherARecordWentAndClearEmpties) {
  Notes notes(*db, noteSchema());
  db->write([&] { notes.putAll({note("a"), note("b"), note("c")}); });
  EXPECT_TRUE(db->write([&] { return notes.delete_("a"); }));
  // write() returns the action's own result. Deleting a record that is already gone is no error:
  // the transaction ends normally and the false comes through.
  EXPECT_FALSE(db->write([&] { return notes.delete_("a"); }));
  EXPECT_EQ(notes.count(), 2U);
  db->write([&] { notes.clear(); });
  EXPECT_EQ(notes.count(), 0U);
}

TEST_F(DatabaseTest, ChangesOutsideAWriteTransactionFail) {
  Notes notes(*db, noteSchema());
  EXPECT_THROW(notes.put(note("a")), Error);
  EXPECT_THROW((void)notes.delete_("a"), Error);
  EXPECT_THROW(notes.clear(), Error);
  // The refused put must not have left its record behind before throwing.
  EXPECT_EQ(notes.count(), 0U);
}

TEST_F(DatabaseTest, NestedWriteIsRefusedAndTheOuterTransactionAborts) {
  Notes notes(*db, noteSchema());
  // The inner write throws inside the outer action. Nothing there catches the error, so it leaves
  // the outer write as well, and that rolls back the "outer" note already put.
  EXPECT_THROW(db->write([&] {
    notes.put(note("outer"));
    db->write([&] { notes.put(note("inner")); });
  }),
               Error);
  EXPECT_FALSE(db->inWriteTransaction());
  EXPECT_EQ(notes.count(), 0U);
  // The database is usable afterwards.
  db->write([&] { notes.put(note("after")); });
  EXPECT_EQ(notes.count(), 1U);
}

TEST_F(DatabaseTest, AFailingActionKeepsNoneOfItsChanges) {
  Notes notes(*db, noteSchema());
  db->write([&] { notes.put(note("kept")); });
  // The action both deletes and adds before it throws, so the rollback has to bring "kept" back as
  // well as drop "lost". The exception reaches the caller with its own type.
  EXPECT_THROW(db->write([&] {
    notes.clear();
    notes.put(note("lost"));
    throw std::runtime_error("action failed");
  }),
               std::runtime_error);
  EXPECT_EQ(notes.count(), 1U);
  EXPECT_TRUE(notes.get("kept").has_value());
}

TEST_F(DatabaseTest, OpeningTheSameNameAgainGivesTheOpenInstance) {
  // Open databases are matched by name, not by folder. Both calls here use the default name: with
  // the same folder the live instance is returned, with another folder the call is refused.
  EXPECT_EQ(Database::open(dir.path(), {noteSchema().schema}), db);
  testing::TempDir other;
  EXPECT_THROW((void)Database::open(other.path(), {noteSchema().schema}), Error);
}

TEST_F(DatabaseTest, DataSurvivesClosingAndOpeningAgain) {
  db->write([&] { Notes(*db, noteSchema()).put(note("a", "kept")); });
  // The old instance has to go first; while it lives, open would hand it back and nothing would be
  // read from the file.
  db.reset();
  db = Database::open(dir.path(), {noteSchema().schema});
  EXPECT_EQ(Notes(*db, noteSchema()).get("a"), note("a", "kept"));
}

TEST_F(DatabaseTest, AnUnreadableStoredRecordIsSkippedAndLogged) {
  Notes notes(*db, noteSchema());
  db->write([&] { notes.putAll({note("a"), note("b"), note("c")}); });
  {
    // Another writer left text where a number belongs.
    SQLite::Database raw(db->file().string(), SQLite::OPEN_READWRITE);
    // A column type in an ordinary SQLite table is only a preference: 'many' cannot be turned into
    // a number, so it is kept as text, and reading the record as a note then fails.
    raw.exec("UPDATE \"Note\" SET \"count\" = 'many' WHERE \"title\" = 'b'");
  }
  // Must start before the reads below, since they are what logs the warning.
  log::Capture capture("ObjectDatabase");
  const auto all = notes.where().sortByTitle().findAll();
  ASSERT_EQ(all.size(), 2U);
  // Joining the titles checks content and order at once: "a", then "c", with "b" left out.
  EXPECT_EQ(all[0].title.value_or("") + all[1].title.value_or(""), "ac");
  EXPECT_FALSE(notes.get("b").has_value());
  EXPECT_EQ(notes.where().titleEqualTo("b").findFirst(), std::nullopt);
  ASSERT_FALSE(capture.records().empty());
  EXPECT_EQ(capture.records().front().level, log::Level::warning);
  EXPECT_NE(capture.records().front().message.find("Note"), std::string::npos);
  // findFirst passes over the bad record to the next readable one.
  EXPECT_TRUE(notes.where().sortByTitle().findFirst().has_value());
}

TEST(DatabaseOpen, FailsWithTheDatabaseErrorWhenTheFolderIsMissing) {
  testing::TempDir dir;
  // open does not create a missing folder.
  EXPECT_THROW((void)Database::open(dir.path() / "missing", {noteSchema().schema}), Error);
}

TEST(DatabaseOpen, RefusesBrokenSchemas) {
  testing::TempDir dir;
  // Names "id" as the id property, but the only property is "a".
  Schema noId{"X", "id", {{"a", PropertyType::string}}, {}};
  // Asks for an index on "nope", which is not a property.
  Schema badIndex{"Y", "id", {{"id", PropertyType::string}}, {"nope"}};
  EXPECT_THROW((void)Database::open(dir.path(), {noId}), Error);
  EXPECT_THROW((void)Database::open(dir.path(), {badIndex}), Error);
  // Two schemas may not share a name.
  EXPECT_THROW((void)Database::open(dir.path(), {noteSchema().schema, noteSchema().schema}), Error);
}

TEST(DatabaseSize, AWriteBeyondTheLimitFailsAndKeepsEarlierData) {
  testing::TempDir dir;
  OpenOptions options;
  options.name = "small";
  options.maxSizeBytes = 64 * 1024;
  auto db = Database::open(dir.path(), {noteSchema().schema}, options);
  Notes notes(*db, noteSchema());
  db->write([&] { notes.put(note("first")); });
  // Four such bodies already make 64 KiB, the whole limit, so at most three fit beside the tables
  // and the loop fails early; the bound of 20 only keeps it from running on if the limit is not
  // applied.
  const std::string big(16 * 1024, 'x');
  bool failed = false;
  for (int i = 0; i < 20 && !failed; ++i) {
    try {
      // A new title each time makes every put add a record instead of replacing one.
      db->write([&] { notes.put(note("n" + std::to_string(i), big)); });
    } catch (const Error&) {
      failed = true;
    }
  }
  EXPECT_TRUE(failed);
  EXPECT_TRUE(notes.get("first").has_value());
  // Measures the main file only; a write-ahead log beside it is not counted.
  EXPECT_LE(std::filesystem::file_size(db->file()), 64U * 1024);
}

}  // namespace
}  // namespace murmel::objectdb
