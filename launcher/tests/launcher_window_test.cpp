// Starts the real launcher under Xvfb with a stand-in application library that records the arguments
// it was handed, and checks the window the user would see.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "murmel/testing/program.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/xvfb.h"

namespace {

namespace xvfb = murmel::testing::xvfb;

// An unset variable reads as an empty string, since building a std::string from a null pointer is
// undefined.
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The arguments the stand-in library wrote: a count line, then each argument followed by a NUL.
std::vector<std::string> readArguments(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Stays 0 if the file cannot be opened, so a missing file looks like an empty argument list; the
  // tests therefore wait for the file before reading it.
  size_t count = 0;
  in >> count;
  // Eats the line break after the count, which would otherwise become the start of the first
  // argument: "2\na\0b\0" must give "a" and "b".
  in.get();
  std::vector<std::string> arguments;
  // The count is tested before each read, so nothing beyond it is consumed, and a file cut short
  // gives fewer arguments instead of blocking. Splitting at NUL lets an argument contain spaces or
  // line breaks.
  for (std::string argument; arguments.size() < count && std::getline(in, argument, '\0');) {
    arguments.push_back(argument);
  }
  return arguments;
}

// The launcher with the stand-in library, which writes the arguments it was handed to `argumentsFile`.
std::unique_ptr<murmel::testing::ProgramProcess> startLauncher(const std::vector<std::string>& arguments,
                                                               const std::filesystem::path& argumentsFile) {
  murmel::testing::ProgramOptions options;
  // The program's path takes the place of argv[0], which the launcher drops before it hands the
  // arguments over.
  options.argv = {env("MURMEL_LAUNCHER")};
  options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
  options.environment = {{"MURMEL_APP_LIBRARY", env("MURMEL_TEST_APP")},
                         {"MURMEL_TEST_ARGUMENTS_FILE", argumentsFile.string()}};
  return std::make_unique<murmel::testing::ProgramProcess>(options);
}

class LauncherWindowTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so both tests can use the file name "first"
  // without sharing a file.
  murmel::testing::TempDir dir_{"launcher-test"};
};

TEST_F(LauncherWindowTest, OpensMurmelAt1280x720AndHandsOverTheArguments) {
  const auto argumentsFile = dir_ / "first";
  const auto first = startLauncher({"a", "b"}, argumentsFile);

  // The anchors keep a window whose title merely contains the name from matching.
  const auto window = xvfb::waitForWindow("^murmel$");
  ASSERT_TRUE(window.has_value()) << "no window named murmel";
  EXPECT_EQ(xvfb::windowTitle(*window), "murmel");
  const auto geometry = xvfb::windowGeometry(*window);
  ASSERT_TRUE(geometry.has_value());
  EXPECT_EQ(geometry->width, 1280);
  EXPECT_EQ(geometry->height, 720);

  // Waited for separately, because a visible window does not show that the library's entry point
  // was reached.
  ASSERT_TRUE(xvfb::waitForFile(argumentsFile)) << "the entry point never ran";
  EXPECT_EQ(readArguments(argumentsFile), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(first->running());

  const auto shot = xvfb::screenshot("launcher");
  ASSERT_TRUE(shot.has_value()) << "no screenshot";
}

TEST_F(LauncherWindowTest, WithoutArgumentsTheEntryPointGetsNoneAndASecondStartIsItsOwnProcess) {
  const auto firstFile = dir_ / "first";
  // With a file for each process, a second start that was passed on to the first one would leave
  // this file unwritten.
  const auto secondFile = dir_ / "second";
  const auto first = startLauncher({}, firstFile);
  // The first process must have reached its entry point before the second starts, so that the
  // second really meets a running launcher.
  ASSERT_TRUE(xvfb::waitForFile(firstFile));
  const auto second = startLauncher({"only"}, secondFile);
  ASSERT_TRUE(xvfb::waitForFile(secondFile)) << "a second start must not be handed to the first process";

  EXPECT_EQ(readArguments(firstFile), std::vector<std::string>{});
  EXPECT_EQ(readArguments(secondFile), (std::vector<std::string>{"only"}));
  EXPECT_EQ(xvfb::findWindows("^murmel$").size(), 2u);
  EXPECT_TRUE(first->running());
  EXPECT_TRUE(second->running());
}

}  // namespace
