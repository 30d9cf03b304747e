// A damaged database file no longer stops the start: it is kept aside, an empty store takes its place
// and the user is told once.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

#include "murmel/db/local_database.h"
#include "murmel/log/logger.h"
#include "murmel/prefs/atomic_file.h"
#include "murmel/testing/temp_dir.h"

namespace murmel::db {
namespace {

TEST(DamagedDatabase, IsSetAsideAndAnEmptyStoreStartsWithOneNotice) {
  testing::TempDir dir;
  const std::string damaged(8192, 'x');
  prefs::writeFileAtomically(dir.path() / "default.sqlite", damaged);
  std::vector<DatabaseNotice> notices;
  log::Capture capture("LocalDatabase");
  {
    LocalDatabase db = openLocalDatabase(dir.path(), [&](const DatabaseNotice& notice) { notices.push_back(notice); });
    LoginUser user;
    user.userId = "42";
    db.write([&] { db.loginUsers().put(user); });
    EXPECT_EQ(db.loginUsers().count(), 1U);
  }
  ASSERT_EQ(notices.size(), 1U);
  EXPECT_EQ(notices[0].kind, DatabaseNotice::Kind::setAside);
  EXPECT_EQ(capture.records().size(), 1U);

  std::vector<std::filesystem::path> kept;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().string().starts_with("default.sqlite.corrupt-")) kept.push_back(entry.path());
  }
  ASSERT_FALSE(kept.empty());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(prefs::readFileIfExists(kept[0]), damaged) << "the store is kept as it was";
  EXPECT_EQ(notices[0].path, kept[0]) << "the user is told where";

  // The next start finds a sound store: nothing more to tell.
  notices.clear();
  LocalDatabase again = openLocalDatabase(dir.path(), [&](const DatabaseNotice& notice) { notices.push_back(notice); });
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(again.loginUsers().count(), 1U);
}

TEST(DamagedDatabase, ThatCannotBeSetAsideGivesThisRunAnEmptyStoreInMemoryAndOneNotice) {
  testing::TempDir dir;
  const std::string damaged(8192, 'x');
  const auto file = dir.path() / "default.sqlite";
  prefs::writeFileAtomically(file, damaged);
  // Every name the file would be set aside as is taken by a folder that is not empty, so the move fails
  // as it does in a folder that cannot be written (which the tests, run as any user, cannot rely on).
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
  for (auto stamp = now - 1; stamp < now + 120; ++stamp) {
    const auto taken = dir.path() / ("default.sqlite.corrupt-" + std::to_string(stamp));
    std::filesystem::create_directory(taken);
    prefs::writeFileAtomically(taken / "keep", "x");
  }
  log::Capture capture("LocalDatabase");

  for (int run = 0; run < 2; ++run) {
    std::vector<DatabaseNotice> notices;
    LocalDatabase db = openLocalDatabase(dir.path(), [&](const DatabaseNotice& notice) { notices.push_back(notice); });
    EXPECT_EQ(db.loginUsers().count(), 0U) << "nothing of an earlier run is kept: run " << run;
    LoginUser user;
    user.userId = "42";
    db.write([&] { db.loginUsers().put(user); });
    EXPECT_EQ(db.loginUsers().count(), 1U);
    ASSERT_EQ(notices.size(), 1U);
    EXPECT_EQ(notices[0], (DatabaseNotice{DatabaseNotice::Kind::keptInMemory, dir.path()}));
  }
  EXPECT_EQ(prefs::readFileIfExists(file), damaged) << "the damaged file stays as it was";
  EXPECT_EQ(capture.records().size(), 2U) << "one line a run";
}

// What has the database's name and is not a file of ours (a named pipe someone made there, a link to a
// file elsewhere, a folder) is set aside like a damaged store: the start neither waits on the pipe for
// good nor writes the store through the link outside the data folder.
TEST(DamagedDatabase, WhatIsNotAFileOfOursIsSetAsideNeverWaitedOnNorFollowed) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& file, const std::filesystem::path& outside)> plant;
  };
  const std::vector<Case> cases = {
      {"a named pipe", [](const auto& file, const auto&) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"a link to a file outside", [](const auto& file, const auto& outside) {
         std::filesystem::create_symlink(outside / "elsewhere.sqlite", file);
       }},
      {"a folder", [](const auto& file, const auto&) { std::filesystem::create_directory(file); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    testing::TempDir outside;
    const auto file = dir.path() / "default.sqlite";
    c.plant(file, outside.path());
    std::vector<DatabaseNotice> notices;
    auto opening = std::async(std::launch::async, [&] {
      return openLocalDatabase(dir.path(), [&](const DatabaseNotice& notice) { notices.push_back(notice); });
    });
    if (opening.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "the start waits on " << c.name;
      std::_Exit(1);  // the opening thread never returns
    }
    LocalDatabase db = opening.get();
    LoginUser user;
    user.userId = "42";
    db.write([&] { db.loginUsers().put(user); });
    EXPECT_EQ(db.loginUsers().count(), 1U);
    EXPECT_EQ(notices.size(), 1U);

    struct stat info {};
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << "the new store is a file of its own";
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    EXPECT_TRUE(std::filesystem::is_empty(outside.path())) << "nothing is written outside the data folder";
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      kept = kept || entry.path().filename().string().starts_with("default.sqlite.corrupt-");
    }
    EXPECT_TRUE(kept) << "what had the name is kept aside";
  }
}

}  // namespace
}  // namespace murmel::db
