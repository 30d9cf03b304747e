// Starts the real launcher under Xvfb with a stand-in application library that records the arguments
// it was handed, and checks the window the user would see.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "murmel/testing/xvfb.h"

namespace {

namespace xvfb = murmel::testing::xvfb;

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The arguments the stand-in library wrote: a count line, then each argument followed by a NUL.
std::vector<std::string> readArguments(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  size_t count = 0;
  in >> count;
  in.get();
  std::vector<std::string> arguments;
  for (std::string argument; arguments.size() < count && std::getline(in, argument, '\0');) {
    arguments.push_back(argument);
  }
  return arguments;
}

class Launcher {
 public:
  Launcher(const std::vector<std::string>& arguments, const std::filesystem::path& argumentsFile) {
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
    g_subprocess_launcher_setenv(launcher, "MURMEL_APP_LIBRARY", env("MURMEL_TEST_APP").c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "MURMEL_TEST_ARGUMENTS_FILE", argumentsFile.c_str(), TRUE);
    std::vector<const char*> argv{executable_.c_str()};
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    GError* error = nullptr;
    process_ = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
    g_object_unref(launcher);
    if (error != nullptr) {
      ADD_FAILURE() << "cannot start the launcher: " << error->message;
      g_error_free(error);
    }
  }
  ~Launcher() {
    if (process_ == nullptr) return;
    g_subprocess_send_signal(process_, SIGTERM);
    g_subprocess_wait(process_, nullptr, nullptr);
    g_object_unref(process_);
  }
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  [[nodiscard]] bool running() const {
    return process_ != nullptr && g_subprocess_get_identifier(process_) != nullptr;
  }

 private:
  std::string executable_ = env("MURMEL_LAUNCHER");
  GSubprocess* process_ = nullptr;
};

class LauncherWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gchar* dir = g_dir_make_tmp("launcher-test-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    dir_ = dir;
    g_free(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

TEST_F(LauncherWindowTest, OpensMurmelAt1280x720AndHandsOverTheArguments) {
  const auto argumentsFile = dir_ / "first";
  Launcher first({"a", "b"}, argumentsFile);

  const auto window = xvfb::waitForWindow("^murmel$");
  ASSERT_TRUE(window.has_value()) << "no window named murmel";
  EXPECT_EQ(xvfb::windowTitle(*window), "murmel");
  const auto geometry = xvfb::windowGeometry(*window);
  ASSERT_TRUE(geometry.has_value());
  EXPECT_EQ(geometry->width, 1280);
  EXPECT_EQ(geometry->height, 720);

  ASSERT_TRUE(xvfb::waitForFile(argumentsFile)) << "the entry point never ran";
  EXPECT_EQ(readArguments(argumentsFile), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(first.running());

  const auto shot = xvfb::screenshot("launcher");
  ASSERT_TRUE(shot.has_value()) << "no screenshot";
}

TEST_F(LauncherWindowTest, WithoutArgumentsTheEntryPointGetsNoneAndASecondStartIsItsOwnProcess) {
  const auto firstFile = dir_ / "first";
  const auto secondFile = dir_ / "second";
  Launcher first({}, firstFile);
  ASSERT_TRUE(xvfb::waitForFile(firstFile));
  Launcher second({"only"}, secondFile);
  ASSERT_TRUE(xvfb::waitForFile(secondFile)) << "a second start must not be handed to the first process";

  EXPECT_EQ(readArguments(firstFile), std::vector<std::string>{});
  EXPECT_EQ(readArguments(secondFile), (std::vector<std::string>{"only"}));
  EXPECT_EQ(xvfb::findWindows("^murmel$").size(), 2u);
  EXPECT_TRUE(first.running());
  EXPECT_TRUE(second.running());
}

}  // namespace
