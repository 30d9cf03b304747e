/*
 * Checks the SQLite core against real files: the reported version, data that survives closing and
 * reopening, and the exception for paths that cannot be opened. Each test works in its own
 * temporary folder, removed afterwards.
 */
#include "plugins/objectdb_core.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "engine/plugin_registry.h"

namespace plugins {
namespace {

class ObjectDbCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name and the seed go into the path, so tests do not share a folder. Leftovers
    // from an earlier run under the same name are cleared first.
    dir_ = std::filesystem::temp_directory_path() /
           ("objectdb_core_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    registerObjectDbCorePlugin(registry_.registrarFor(kObjectDbCorePluginName));
    core_ = registry_.get<ObjectDbCore>();
    ASSERT_NE(core_, nullptr);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  engine::PluginRegistry registry_;
  std::shared_ptr<ObjectDbCore> core_;
};

TEST_F(ObjectDbCoreTest, ReportsTheVersionOfTheLibraryInUse) {
  EXPECT_EQ(core_->sqliteVersion(), sqlite3_libversion());
  // rfind() with position 0 can match just at the start, so this is a "begins with" test.
  EXPECT_EQ(core_->sqliteVersion().rfind("3.", 0), 0u);
}

TEST_F(ObjectDbCoreTest, CreatesTheFileAndKeepsWhatWasWrittenAcrossOpens) {
  const auto file = dir_ / "default.sqlite";
  {
    // The inner block destroys this connection, closing the file before it is opened again.
    auto db = core_->open(file);
    db->exec("CREATE TABLE t (v TEXT)");
    db->exec("INSERT INTO t VALUES ('kept')");
  }
  EXPECT_TRUE(std::filesystem::exists(file));
  auto db = core_->open(file);
  EXPECT_EQ(db->execAndGet("SELECT v FROM t").getString(), "kept");
}

TEST_F(ObjectDbCoreTest, AFileThatCannotBeOpenedThrows) {
  EXPECT_THROW((void)core_->open(dir_ / "missing-folder" / "default.sqlite"), SQLite::Exception);
  EXPECT_THROW((void)core_->open(dir_), SQLite::Exception) << "a folder is not a database";
}

}  // namespace
}  // namespace plugins
