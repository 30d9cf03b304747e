// `cmake --install` of this build into a staging folder (DESTDIR), as a package or a person installs it:
// the files a desktop needs are where it looks for them, the desktop entry is valid, and the installed
// program starts from its own folder under Xvfb.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "murmel/testing/program.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/xvfb.h"

namespace {

namespace fs = std::filesystem;
using murmel::testing::readFile;
using murmel::testing::runProgram;

// An unset variable gives an empty string, because a std::string must not be built from a null
// pointer.
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// `command -v` is a shell builtin, hence the sh. The name goes into the script unquoted, so pass
// plain program names only.
bool onPath(const std::string& program) {
  return runProgram({"sh", "-c", "command -v " + program + " >/dev/null"});
}

// Installs once for the whole suite, and the tests only read the staged tree. The result is kept
// in installed_ and asserted in SetUp, so a failed install fails each test before its body runs.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    stage_ = new murmel::testing::TempDir("murmel-install");
    // DESTDIR is put in front of the prefix: a file meant for /usr/lib/murmel lands in
    // <stage>/usr/lib/murmel, which is why usr() appends "usr" to the stage's path.
    installed_ = runProgram({"env", "DESTDIR=" + stage_->path().string(), env("CMAKE_COMMAND"), "--install",
                             env("MURMEL_BINARY_DIR"), "--prefix", "/usr"},
                            std::chrono::minutes(2));
  }
  static void TearDownTestSuite() {
    delete stage_;
    stage_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(installed_) << "cmake --install failed"; }

  static fs::path usr() { return stage_->path() / "usr"; }

  // A pointer, so that the folder is made and deleted with the suite rather than with the
  // process's static objects.
  static inline murmel::testing::TempDir* stage_ = nullptr;
  static inline bool installed_ = false;
};

TEST_F(Installed, PlacesTheProgramItsLibrariesAssetsDesktopEntryAndIcon) {
  const std::string id = MURMEL_APPLICATION_ID;
  const fs::path program = usr() / "lib/murmel";
  for (const fs::path& file :
       {program / "launcher", program / "lib/libmurmel_runtime.so", program / "lib/libapp_library.so",
        program / "lib/libmurmel_vlc.so", program / "lib/libmurmel_mpv.so", program / "lib/libmurmel_webkit.so",
        program / "assets/config/placeholder.json", program / "assets/config/1536104347460046848",
        usr() / "share/applications" / (id + ".desktop"), usr() / "share/icons/hicolor/scalable/apps" / (id + ".svg")}) {
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
  }
  // The program must be executable for users other than the owner and group of the installed file.
  EXPECT_EQ(fs::status(program / "launcher").permissions() & fs::perms::others_exec, fs::perms::others_exec);
  EXPECT_EQ(readFile(program / "assets/config/placeholder.json"),
            readFile(fs::path(env("MURMEL_BINARY_DIR")) / "assets/config/placeholder.json"));
  // Asserted rather than expected: read_symlink below throws when the path is not a symbolic link.
  ASSERT_TRUE(fs::is_symlink(usr() / "bin/murmel"));
  // The relative target resolves from usr/bin, so it leads to the staged launcher here and to the
  // real one under /usr; an absolute target would point out of the stage.
  EXPECT_EQ(fs::read_symlink(usr() / "bin/murmel"), "../lib/murmel/launcher");
  EXPECT_TRUE(fs::equivalent(usr() / "bin/murmel", program / "launcher"));
  EXPECT_EQ(readFile(usr() / "share/icons/hicolor/scalable/apps" / (id + ".svg")),
            readFile(fs::path(env("MURMEL_SOURCE_DIR")) / "assets/logo/logo.svg"));
}

TEST_F(Installed, TheDesktopEntryIsValidAndNamesTheCommandTheIconAndTheWindow) {
  const fs::path entry = usr() / "share/applications" / (std::string(MURMEL_APPLICATION_ID) + ".desktop");
  const std::string text = readFile(entry);
  const std::vector<std::string> lines = {"Type=Application", "Name=Murmel", "Exec=murmel", "Terminal=false",
                                          "Icon=" + std::string(MURMEL_APPLICATION_ID),
                                          // The window's class: the launcher names the program "murmel".
                                          "StartupWMClass=murmel"};
  for (const std::string& line : lines) {
    // The newlines on both sides make this a whole-line match: "TryExec=murmel" or "Exec=murmel
    // %U" does not pass for "Exec=murmel".
    EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line << " in\n" << text;
  }
  // Skips only after the line checks above, so those still count on a machine without the
  // validator.
  if (!onPath("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
  EXPECT_TRUE(runProgram({"desktop-file-validate", entry.string()})) << text;
}

TEST_F(Installed, TheInstalledCommandStartsTheProgramFromItsOwnFolder) {
  // Where the build put it is left behind: the staged launcher's lib/ and assets/ are the only ones it may find.
  ::setenv("MURMEL_LAUNCHER", (usr() / "bin/murmel").c_str(), 1);
  // Declared before the client, so it is destroyed after it and the home folder outlasts the
  // client object.
  murmel::testing::TempDir home{"murmel-home"};
  murmel::testing::ClientProcess client({.home = home.path()});
  // The router's line shows that the program got as far as its login page, and the log is printed
  // if it did not; only then is the window looked for.
  EXPECT_TRUE(client.waitForLine("Router: location /a/desktop_login?transition=fade")) << client.log();
  const auto window = murmel::testing::xvfb::waitForWindow("^Murmel$");
  EXPECT_TRUE(window.has_value()) << "no window named Murmel";
}

}  // namespace
