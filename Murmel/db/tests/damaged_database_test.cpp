// A damaged database file no longer stops the start: it is kept aside, an empty store takes its place
// and the user is told once.

#include <gtest/gtest.h>

#include <algorithm>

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
  std::vector<std::string> notices;
  log::Capture capture("LocalDatabase");
  {
    LocalDatabase db = openLocalDatabase(dir.path(), [&](const std::string& text) { notices.push_back(text); });
    LoginUser user;
    user.userId = "42";
    db.write([&] { db.loginUsers().put(user); });
    EXPECT_EQ(db.loginUsers().count(), 1U);
  }
  ASSERT_EQ(notices.size(), 1U);
  EXPECT_NE(notices[0].find("empty"), std::string::npos);
  EXPECT_EQ(capture.records().size(), 1U);

  std::vector<std::filesystem::path> kept;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().string().starts_with("default.sqlite.corrupt-")) kept.push_back(entry.path());
  }
  ASSERT_FALSE(kept.empty());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(prefs::readFileIfExists(kept[0]), damaged) << "the store is kept as it was";

  // The next start finds a sound store: nothing more to tell.
  notices.clear();
  LocalDatabase again = openLocalDatabase(dir.path(), [&](const std::string& text) { notices.push_back(text); });
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(again.loginUsers().count(), 1U);
}

}  // namespace
}  // namespace murmel::db
