// The data folder and its files are for the user's eyes only, whether made now or left by an older
// version with looser modes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "murmel/testing/env_guard.h"
#include "murmel/startup/data_folder.h"
#include "murmel/testing/temp_dir.h"

namespace murmel {
namespace {

// lstat reports on the path itself, so a symbolic link is not followed to its target. The mask
// 07777 drops the file type bits and keeps the permission, setuid, setgid and sticky bits.
unsigned modeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(DataFolderModes, ANewFolderIsTheUsersOnlyAndAnOldOneIsTightenedAtStart) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "home");
  test::EnvGuard env;
  env.set("HOME", (dir / "home").string());
  env.set("USERPROFILE", std::nullopt);
  const auto printNothing = [](const std::string&) {};

  const auto folder = getUserApplicationDocumentsDirectory(printNothing);
  EXPECT_EQ(modeOf(folder), 0700U);

  // What an older version left: everything readable by all.
  ::chmod(folder.c_str(), 0755);
  // Modes before and after the second start. The owner's bits stay and those of group and others
  // are cleared: 0664 becomes 0600, while run.sh goes from 0755 to 0700 and so stays executable
  // for its owner.
  struct Entry {
    const char* name;
    bool directory;
    unsigned before;
    unsigned after;
  };
  const std::vector<Entry> entries = {
      {"default.sqlite", false, 0644, 0600},  {"default.sqlite-wal", false, 0664, 0600},
      {"preferences.json", false, 0644, 0600}, {"secrets.json", false, 0600, 0600},
      {"downloads", true, 0755, 0700},        {"run.sh", false, 0755, 0700},
  };
  for (const auto& e : entries) {
    // The entry is made first and given its mode by chmod afterwards, because the umask would
    // otherwise take bits away from the mode asked for at creation.
    const auto path = folder / e.name;
    if (e.directory) {
      std::filesystem::create_directory(path);
    } else {
      std::ofstream(path) << "x";
    }
    ::chmod(path.c_str(), e.before);
  }
  // A chmod that followed this link would reach a file outside the data folder.
  std::filesystem::create_symlink("/etc/hostname", folder / "link");

  (void)getUserApplicationDocumentsDirectory(printNothing);
  EXPECT_EQ(modeOf(folder), 0700U);
  for (const auto& e : entries) EXPECT_EQ(modeOf(folder / e.name), e.after) << e.name;
  EXPECT_EQ(modeOf("/etc/hostname") & 0044, 0044U) << "a link's target is not ours to change";
}

}  // namespace
}  // namespace murmel
