// The smaller pieces of the start-up: os-release, relative-time locales and the download folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "murmel/startup/download_setup.h"
#include "murmel/startup/linux_device_info.h"
#include "murmel/startup/relative_time.h"
#include "murmel/startup/startup_trace.h"
#include "murmel/testing/temp_dir.h"

namespace murmel {
namespace {

TEST(LinuxDeviceInfo, ReadsOsRelease) {
  // Covers double and single quotes, a comment, a line without an equals sign, keys that are not
  // used and escaped quotes inside a value. VERSION and VERSION_ID are separate fields, "12
  // (bookworm)" and "12".
  const auto info = parseOsRelease(
      "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME='Debian GNU/Linux'\nVERSION_ID=\"12\"\n"
      "VERSION=\"12 (bookworm)\"\nID=debian\n# comment\nHOME_URL=\"https://www.debian.org/\"\nBROKEN\n"
      "X=\"a \\\"quoted\\\" word\"\n");
  EXPECT_EQ(info, (LinuxDeviceInfo{"Debian GNU/Linux", "12 (bookworm)", "debian", "12", "Debian GNU/Linux 12 (bookworm)"}));

  testing::TempDir dir;
  { std::ofstream(dir / "lib") << "PRETTY_NAME=\"From lib\"\n"; }
  // The first path does not exist, so the second is read. With neither there, the next check gets
  // the plain name "Linux" instead of an error.
  EXPECT_EQ(readLinuxDeviceInfo(dir / "etc", dir / "lib").prettyName, "From lib");
  EXPECT_EQ(readLinuxDeviceInfo(dir / "etc", dir / "none").prettyName, "Linux");
}

TEST(RelativeTime, SevenLocalesWithZhSharingZhCn) {
  setupLocales();
  EXPECT_EQ(relativeTimeLocales(), (std::vector<std::string>{"en", "de", "ja", "th", "zh_CN", "zh", "ar"}));
  // "zh" is listed as a locale of its own but resolves to the messages of "zh_CN". An unknown
  // locale gives no value and does not fall back to English.
  EXPECT_EQ(relativeTimeMessages("zh"), "zh_CN");
  EXPECT_EQ(relativeTimeMessages("fr"), std::nullopt);
  setupLocales();
  EXPECT_EQ(relativeTimeLocales().size(), 7u) << "registering twice changes nothing";
}

TEST(DownloadGlobals, MakesTheDownloadsFolderButNotItsParents) {
  testing::TempDir dir;
  std::vector<std::string> lines;
  const auto print = [&](const std::string& line) { lines.push_back(line); };
  DownloadGlobals::init(dir.path(), print);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "downloads"));
  // The folder exists by now, which is no error, and its path is printed again; hence two equal
  // lines below.
  DownloadGlobals::init(dir.path(), print);
  EXPECT_EQ(lines, (std::vector<std::string>(2, (dir / "downloads").string())));
  EXPECT_THROW(DownloadGlobals::init(dir / "missing", print), DataFolderError);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}


}  // namespace
}  // namespace murmel

namespace murmel {
namespace {

// The start-up benchmark reads the first time each place is reached; later loads pass the same places
// again and must not move it. Without the variable nothing is written.
TEST(StartupTrace, EachMilestoneIsWrittenOnceWithItsTimeFromTheGivenStart) {
  testing::TempDir dir;
  const auto trace = dir / "trace";
  ::unsetenv(kStartupTraceVariable);
  // Marked while the variable is unset, so this name must be missing from the file read at the
  // end.
  markStartupMilestone("untraced");
  ::setenv(kStartupTraceVariable, trace.c_str(), 1);
  ::setenv(kStartupT0Variable, "0", 1);
  markStartupMilestone("first");
  markStartupMilestone("second");
  // The repeat comes after "second", so a second entry for it would show up as a third name.
  markStartupMilestone("first");
  ::unsetenv(kStartupTraceVariable);
  ::unsetenv(kStartupT0Variable);

  std::ifstream in(trace);
  std::vector<std::string> names;
  // Reads pairs of a name and a time separated by white space until the file ends. With the start
  // given as 0 the times count from the clock's own zero, so they are above 0.
  for (std::string name, ms; in >> name >> ms;) {
    names.push_back(name);
    EXPECT_GT(std::stod(ms), 0.0) << name << ": milliseconds since the monotonic clock's start";
  }
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace murmel
