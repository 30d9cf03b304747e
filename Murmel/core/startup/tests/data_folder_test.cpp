/*
 * Exercises getUserApplicationDocumentsDirectory and lockDataFolder on real folders below a
 * temporary directory. The folder tests steer the lookup through HOME and USERPROFILE and collect
 * what the callback is given, so that the path and the report are checked together. The lock test
 * sets OtherHolder, with a descriptor of its own, against lockDataFolder inside one process. Its
 * steps build on one another: the other holder has to let go before this process can take the
 * folder.
 */
#include "murmel/startup/data_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "murmel/testing/env_guard.h"
#include "murmel/testing/temp_dir.h"

namespace murmel {
namespace {

TEST(DataFolder, FromHomeElseUserProfileCreatedOnceAndReportedEachTime) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "home");
  std::filesystem::create_directory(dir / "profile");
  const std::string home = (dir / "home").string();
  const std::string profile = (dir / "profile").string();
  struct Case {
    std::optional<std::string> home;
    std::optional<std::string> profile;
    std::string folder;
    std::string line;
  };
  // The rows share the two folders and depend on their order: the second finds what the first
  // created. With both variables set HOME wins, and the third row's "created" line shows that the
  // first left the profile folder alone.
  const std::vector<Case> cases{
      {home, profile, home + "/.murmel", "隐藏目录已创建：" + home + "/.murmel"},
      {home, std::nullopt, home + "/.murmel", "隐藏目录已存在：" + home + "/.murmel"},
      {std::nullopt, profile, profile + "/.murmel", "隐藏目录已创建：" + profile + "/.murmel"},
      {std::nullopt, profile, profile + "/.murmel", "隐藏目录已存在：" + profile + "/.murmel"},
  };
  for (const auto& c : cases) {
    test::EnvGuard env;
    env.set("HOME", c.home);
    env.set("USERPROFILE", c.profile);
    std::vector<std::string> lines;
    const auto folder = getUserApplicationDocumentsDirectory([&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(folder, c.folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(lines, std::vector<std::string>{c.line});
  }
}

TEST(DataFolder, WithoutAHomeFolderOrItsParentStartUpStopsWithAClearError) {
  testing::TempDir dir;
  // Neither variable set, a HOME that is set but empty, and a HOME whose parent does not exist. An
  // empty value counts as no home folder.
  const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases{
      {std::nullopt, std::nullopt},
      {std::string(), std::nullopt},
      {(dir / "missing" / "home").string(), std::nullopt},
  };
  for (const auto& [home, profile] : cases) {
    test::EnvGuard env;
    env.set("HOME", home);
    env.set("USERPROFILE", profile);
    std::vector<std::string> lines;
    EXPECT_THROW((void)getUserApplicationDocumentsDirectory([&](const std::string& l) { lines.push_back(l); }),
                 DataFolderError)
        << home.value_or("(unset)");
    EXPECT_TRUE(lines.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "missing")) << "nothing is created recursively";
}

TEST(DataFolder, AFileInTheWayIsAnError) {
  testing::TempDir dir;
  { std::ofstream(dir / ".murmel") << "not a folder"; }
  test::EnvGuard env;
  env.set("HOME", dir.path().string());
  EXPECT_THROW((void)getUserApplicationDocumentsDirectory([](const std::string&) {}), DataFolderError);
}

// A lock on the folder's lock file through a descriptor of its own stands for another process: the
// system keeps such locks per opened file, not per process.
class OtherHolder {
 public:
  // O_CREAT lets this holder come first, before lockDataFolder has made the lock file.
  explicit OtherHolder(const std::filesystem::path& folder)
      : fd_(::open((folder / kDataFolderLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
  // Closing the descriptor also gives up its lock, so a temporary OtherHolder leaves nothing held
  // behind it.
  ~OtherHolder() { ::close(fd_); }
  // LOCK_NB makes a held lock an immediate false; without it the test would hang waiting for
  // itself.
  [[nodiscard]] bool take() const { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }
  void release() const { ::flock(fd_, LOCK_UN); }

 private:
  int fd_;
};

TEST(DataFolder, OneProcessAtATimeHoldsAFolderAndItsOwnRepeatedAsksAreFree) {
  testing::TempDir dir;
  const auto folder = dir / "a", another = dir / "b";
  std::filesystem::create_directory(folder);
  std::filesystem::create_directory(another);

  const OtherHolder other(folder);
  ASSERT_TRUE(other.take());
  EXPECT_THROW(lockDataFolder(folder), DataFolderInUse) << "held by another process";
  lockDataFolder(another);  // another folder is free to take

  other.release();
  lockDataFolder(folder);
  lockDataFolder(folder);  // this process holds it already
  // Another spelling of the folder already held. A second descriptor opened and locked for it
  // would clash with this process's own lock, so the folder has to be recognised despite the
  // different path text.
  lockDataFolder(dir / "a" / ".." / "a");
  EXPECT_FALSE(other.take()) << "the folder stays held after the asks";
  EXPECT_FALSE(OtherHolder(another).take());
  // Checked on the second folder because there lockDataFolder created the lock file itself; in the
  // first one OtherHolder did, with a mode of its own.
  EXPECT_EQ(std::filesystem::status(another / kDataFolderLockName).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_THROW(lockDataFolder(dir / "missing"), DataFolderError);
}

}  // namespace
}  // namespace murmel
