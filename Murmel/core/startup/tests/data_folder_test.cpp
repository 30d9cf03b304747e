#include "murmel/startup/data_folder.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace murmel
