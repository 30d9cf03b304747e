// The store under failures it did not cause: a full store, a damaged file, and files other users could
// read.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "murmel/log/logger.h"
#include "murmel/objectdb/database.h"
#include "murmel/prefs/atomic_file.h"
#include "murmel/testing/temp_dir.h"
#include "note_record.h"

namespace murmel::objectdb {
namespace {

// A failed write rolls back once; when SQLite has ended the transaction itself (a full store), no second
// rollback is tried and nothing claims that a rollback failed.
TEST(FailedWrites, AFullStoreFailsTheWriteWithoutAFalseRollbackFailure) {
  testing::TempDir dir;
  OpenOptions options;
  options.name = "full";
  options.maxSizeBytes = 64 * 1024;
  auto db = Database::open(dir.path(), {noteSchema().schema}, options);
  Notes notes(*db, noteSchema());
  db->write([&] { notes.put(note("first")); });
  log::Capture capture("ObjectDatabase");
  const std::string big(16 * 1024, 'x');
  int failures = 0;
  for (int i = 0; i < 20; ++i) {
    try {
      db->write([&] {
        for (int j = 0; j < 3; ++j) notes.put(note("n" + std::to_string(i) + "." + std::to_string(j), big));
      });
    } catch (const Error&) {
      ++failures;
      EXPECT_FALSE(db->inWriteTransaction());
    }
  }
  EXPECT_GT(failures, 0);
  for (const auto& record : capture.records()) {
    EXPECT_NE(record.level, log::Level::severe) << record.message << ": " << record.error;
  }
  // The store goes on working.
  db->write([&] { (void)notes.delete_("first"); });
  EXPECT_FALSE(notes.get("first").has_value());
}

TEST(DamagedStore, OpeningADamagedFileFailsAsCorrupt) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"text", std::string(4096, 'x')},
      {"a damaged header", std::string("SQLite format 3") + std::string(4081, '\x01')},
  };
  for (const auto& [name, bytes] : cases) {
    testing::TempDir dir;
    prefs::writeFileAtomically(dir.path() / "default.sqlite", bytes);
    EXPECT_THROW((void)Database::open(dir.path(), {noteSchema().schema}), CorruptDatabase) << name;
  }
}

unsigned modeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

TEST(StoreFiles, OnlyTheUserCanReadThem) {
  testing::TempDir dir;
  {
    auto db = Database::open(dir.path(), {noteSchema().schema});
    Notes notes(*db, noteSchema());
    db->write([&] { notes.put(note("a")); });
    EXPECT_EQ(modeOf(db->file()), 0600U);
    EXPECT_EQ(modeOf(dir.path() / "default.sqlite-wal"), 0600U);
  }
  // A store an older version made readable by all is tightened when opened.
  ::chmod((dir.path() / "default.sqlite").c_str(), 0644);
  auto db = Database::open(dir.path(), {noteSchema().schema});
  EXPECT_EQ(modeOf(db->file()), 0600U);
}

}  // namespace
}  // namespace murmel::objectdb
