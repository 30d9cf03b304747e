/*
 * Opens an existing store under other schema versions and checks what becomes of its file. The
 * fixture leaves a version 1 store with one note and lets the database go, so that a later open
 * reads the file instead of returning a live instance. The version is read from SQLite's
 * user_version over a separate connection, which works even after an open has failed.
 */
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include "murmel/objectdb/collection.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "note_record.h"

namespace murmel::objectdb {
namespace {

int userVersion(const std::filesystem::path& file) {
  SQLite::Database raw(file.string(), SQLite::OPEN_READONLY);
  return raw.execAndGet("PRAGMA user_version").getInt();
}

// The note schema at version 2 gained a property "extra".
Schema noteSchemaV2() {
  // A copy, because noteSchema() returns one shared object that must keep its eight properties.
  // The new one goes last and becomes number 9, so the existing numbers stay valid.
  Schema s = noteSchema().schema;
  s.properties.push_back({"extra", PropertyType::string});
  return s;
}

Migration addExtra() {
  // The number is the version the step leads to: this one takes a store from 1 to 2.
  return {2, [](MigrationContext& m) { m.exec("ALTER TABLE \"Note\" ADD COLUMN \"extra\" TEXT"); }};
}

class MigrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto db = Database::open(dir.path(), {noteSchema().schema});
    db->write([&] { Notes(*db, noteSchema()).put(note("kept")); });
    file = db->file();
  }
  testing::TempDir dir;
  std::filesystem::path file;
};

TEST_F(MigrationTest, AFreshStoreStartsAtTheCurrentVersion) {
  EXPECT_EQ(userVersion(file), 1);
  testing::TempDir fresh;
  OpenOptions options;
  options.schemaVersion = 2;  // no migration needed for a store created at version 2
  auto db = Database::open(fresh.path(), {noteSchemaV2()}, options);
  EXPECT_EQ(userVersion(db->file()), 2);
}

TEST_F(MigrationTest, AnOlderStoreIsMigratedAndKeepsItsRecords) {
  OpenOptions options;
  options.schemaVersion = 2;
  options.migrations = {addExtra()};
  auto db = Database::open(dir.path(), {noteSchemaV2()}, options);
  EXPECT_EQ(userVersion(file), 2);
  // The note that SetUp wrote under version 1 is still counted after the migration.
  EXPECT_EQ(db->countRows(QueryPlan{0, {}, {}}), 1U);
}

TEST_F(MigrationTest, AMissingOrFailingStepChangesNothing) {
  OpenOptions missing;
  missing.schemaVersion = 2;
  EXPECT_THROW((void)Database::open(dir.path(), {noteSchemaV2()}, missing), Error);
  EXPECT_EQ(userVersion(file), 1);

  OpenOptions failing;
  failing.schemaVersion = 3;
  // The first step works and only the second fails, which shows that the steps stand or fall
  // together: the column added on the way to version 2 must vanish too.
  failing.migrations = {addExtra(),
                        {3, [](MigrationContext& m) { m.exec("ALTER TABLE nowhere ADD COLUMN x"); }}};
  EXPECT_THROW((void)Database::open(dir.path(), {noteSchemaV2()}, failing), Error);
  EXPECT_EQ(userVersion(file), 1);
  SQLite::Database raw(file.string(), SQLite::OPEN_READONLY);
  // The version number alone would not reveal a leftover column, so the table itself is asked.
  EXPECT_EQ(raw.execAndGet("SELECT COUNT(*) FROM pragma_table_info('Note') WHERE name = 'extra'").getInt(),
            0);
}

TEST_F(MigrationTest, AStoreWithoutAStepForANewPropertyIsRefused) {
  // Same version number but a schema that names a column the store lacks: a forgotten migration.
  EXPECT_THROW((void)Database::open(dir.path(), {noteSchemaV2()}), Error);
}

TEST_F(MigrationTest, AStoreFromANewerProgramIsRefused) {
  {
    SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE);
    // Any number above 1, the version a default open expects, would do.
    raw.exec("PRAGMA user_version = 5");
  }
  EXPECT_THROW((void)Database::open(dir.path(), {noteSchema().schema}), Error);
}

}  // namespace
}  // namespace murmel::objectdb
