#include "murmel/prefs/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace murmel::prefs {
namespace {

mode_t modeOf(const std::filesystem::path& p) {
  struct stat info {};
  EXPECT_EQ(::stat(p.c_str(), &info), 0);
  return info.st_mode & 0777;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AtomicFile, WritesAndReplacesWithTheGivenMode) {
  testing::TempDir dir;
  const auto file = dir.path() / "f.json";
  EXPECT_EQ(readFileIfExists(file), std::nullopt);
  writeFileAtomically(file, "one");
  writeFileAtomically(file, "two");
  EXPECT_EQ(readFileIfExists(file), "two");
  EXPECT_EQ(modeOf(file), 0600U);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"f.json"});
}

TEST(AtomicFile, AWriterKilledMidWriteLeavesTheOldContent) {
  testing::TempDir dir;
  const auto file = dir.path() / "f.json";
  writeFileAtomically(file, "old content");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The process dies with half of the new content written, as in a crash or power loss.
    AtomicWriteHooks hooks{[] { ::_exit(0); }};
    writeFileAtomically(file, std::string(4096, 'n'), 0600, &hooks);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readFileIfExists(file), "old content");
  EXPECT_EQ(namesIn(dir.path()).size(), 2U);  // the half-written temporary is still there
  removeStaleTemporaries(file);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"f.json"});
}

TEST(AtomicFile, AFailedWriteThrowsAndLeavesNoTemporary) {
  testing::TempDir dir;
  EXPECT_THROW(writeFileAtomically(dir.path() / "missing" / "f.json", "x"), std::system_error);
  // The target is a folder: the rename fails after the temporary was written.
  std::filesystem::create_directory(dir.path() / "taken");
  std::filesystem::create_directory(dir.path() / "taken" / "sub");
  EXPECT_THROW(writeFileAtomically(dir.path() / "taken", "x"), std::system_error);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"taken"});
}

TEST(AtomicFile, SetAsideKeepsTheFileUnderANewName) {
  testing::TempDir dir;
  const auto file = dir.path() / "f.json";
  writeFileAtomically(file, "broken");
  const auto aside = setAside(file);
  ASSERT_TRUE(aside);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(readFileIfExists(*aside), "broken");
  EXPECT_TRUE(aside->filename().string().starts_with("f.json.corrupt-"));
}

// A terminal under a store file's name is refused, and never becomes the program's controlling terminal
// on the way (a process without one takes the first terminal it opens without O_NOCTTY).
TEST(AtomicFile, ATerminalAtTheNameIsRefusedWithoutBecomingTheControllingOne) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setsid() < 0) ::_exit(3);  // a session of its own, without a controlling terminal
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) ::_exit(4);
    const char* terminal = ::ptsname(master);
    if (terminal == nullptr) ::_exit(4);
    try {
      (void)readFileIfExists(terminal);
      ::_exit(2);  // read as a file
    } catch (const std::system_error&) {
    }
    ::_exit(::open("/dev/tty", O_RDONLY | O_NOCTTY) >= 0 ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 4) GTEST_SKIP() << "no pseudo-terminal here";
  EXPECT_NE(WEXITSTATUS(status), 2) << "a terminal was read as a file";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the terminal became the controlling one";
}

}  // namespace
}  // namespace murmel::prefs
