#pragma once

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "murmel/db/local_database.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace murmel::db::test {

// A fresh local database in a private folder.
class DbTest : public ::testing::Test {
 protected:
  void SetUp() override { db.emplace(openLocalDatabase(dir.path())); }
  void TearDown() override {
    db.reset();
    murmel::testing::runUntilIdle();
  }
  // Runs a statement on a second connection, as another writer (or an older version) would.
  void rawExec(const std::string& sql) {
    SQLite::Database raw(db->database().file().string(), SQLite::OPEN_READWRITE);
    raw.exec(sql);
  }
  std::optional<std::string> rawText(const std::string& sql) {
    SQLite::Database raw(db->database().file().string(), SQLite::OPEN_READONLY);
    SQLite::Statement q(raw, sql);
    if (!q.executeStep() || q.getColumn(0).isNull()) return std::nullopt;
    return q.getColumn(0).getString();
  }

  murmel::testing::TempDir dir;
  std::optional<LocalDatabase> db;
};

inline std::optional<std::string> text(const char* s) {
  return std::string(s);
}

}  // namespace murmel::db::test
