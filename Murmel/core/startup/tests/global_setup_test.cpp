/*
 * Runs initGlobal against two kinds of GlobalSetup and checks what ends up in AppGlobals.
 * RecordingSetup notes each call in one list, which pins the order of the steps and shows where a
 * failing step stops them. PlatformGlobalSetup works on a real data folder below a temporary HOME,
 * where the tests first plant an earlier database, a damaged one or something that is no file of
 * the application's. The last test takes the first-frame gate through its states, which cannot be
 * repeated in one process because an open gate does not close again.
 */
#include "murmel/startup/global_setup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "murmel/testing/env_guard.h"
#include "murmel/startup/download_setup.h"
#include "murmel/startup/edition.h"
#include "murmel/startup/first_frame.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace murmel {
namespace {

// Records every step; the database is a real one in a temporary folder.
class RecordingSetup : public GlobalSetup {
 public:
  explicit RecordingSetup(std::string packageName) : packageName_(std::move(packageName)) {}
  // Public so that the tests can read it and the failing subclasses below can add to it.
  std::vector<std::string> steps;

  void configureHttpClient() override { steps.push_back("http client"); }
  async::Task<PackageInfo> packageInfo() override {
    steps.push_back("package info");
    co_return PackageInfo{"Murmel", packageName_, "1.0", "1"};
  }
  async::Task<std::filesystem::path> dataFolder() override {
    steps.push_back("data folder");
    // The same folder on each call, so the repeated asks of one set-up agree, and it lasts as long
    // as this object.
    co_return dir_.path();
  }
  OpenedDatabase openDatabase(const std::filesystem::path& folder) override {
    steps.push_back("database");
    // The empty second member stands for an opening that has nothing to tell the user.
    return OpenedDatabase{db::openLocalDatabase(folder), {}};
  }
  async::Task<void> initDownloads(std::filesystem::path) override {
    steps.push_back("download folder");
    co_return;
  }
  async::Task<void> initDownloadQueue(std::filesystem::path) override {
    steps.push_back("download queue");
    co_return;
  }
  async::Task<std::shared_ptr<prefs::PreferenceStore>> loadPreferences(std::filesystem::path folder) override {
    steps.push_back("preferences");
    co_return prefs::PreferenceStore::load(folder / kPreferencesFileName);
  }
  std::shared_ptr<secrets::SecretStore> openSecretStore(const std::filesystem::path&) override {
    steps.push_back("secret store");
    return std::make_shared<secrets::MemorySecretStore>();
  }
  async::Task<LinuxDeviceInfo> readDeviceInfo() override {
    steps.push_back("device info");
    co_return LinuxDeviceInfo{"Debian GNU/Linux", "12", "debian", "12", "Debian GNU/Linux 12 (bookworm)"};
  }
  // Printed lines go into the same list as the steps, with a prefix, so their place among the
  // steps is checked too.
  void print(const std::string& line) override { steps.push_back("print " + line); }

 private:
  std::string packageName_;
  testing::TempDir dir_;
};

TEST(InitGlobal, RunsItsStepsInOrderAndSetsTheValues) {
  RecordingSetup setup("murmel");
  // Declared after the set-up and therefore destroyed before it, so the database held here goes
  // while the set-up's temporary folder still exists.
  AppGlobals globals;
  testing::runSync(initGlobal(setup, globals));
  // The data folder is asked for three times, ahead of the database, the download folder and the
  // download queue; the preferences follow without another ask. The package name is printed before
  // anything touches the disk.
  EXPECT_EQ(setup.steps,
            (std::vector<std::string>{"http client", "package info", "print packageName: murmel", "data folder",
                                      "database", "data folder", "download folder", "data folder", "download queue",
                                      "preferences", "secret store", "device info",
                                      "print Running on Debian GNU/Linux 12 (bookworm)"}));
  EXPECT_EQ(globals.appPackageName, "murmel");
  EXPECT_TRUE(globals.isFullEdition);
  EXPECT_TRUE(globals.showScaffoldAppBar);
  // Cleared by a set-up that runs to its end; the test of a failing data folder below finds it
  // still true.
  EXPECT_FALSE(globals.isCheckVersion);
  EXPECT_TRUE(globals.localDatabase().has_value());
  EXPECT_TRUE(globals.sp != nullptr);
  EXPECT_TRUE(globals.secretStore != nullptr);
  EXPECT_EQ(globals.linuxDeviceInfo->id, "debian");
}

TEST(InitGlobal, ThePackageNameChoosesTheEdition) {
  // A name with "murmelmarks" anywhere in it is not the full edition, so
  // "org.example.murmelmarks.beta" gives false. The comparison minds case, which makes
  // "MurmelMarks" full, and an empty name counts as full as well.
  const std::vector<std::pair<std::string, bool>> cases{{"murmel", true},
                                                        {"org.murmel.Murmel", true},
                                                        {"murmelmarks", false},
                                                        {"org.example.murmelmarks.beta", false},
                                                        {"MurmelMarks", true},
                                                        {"", true}};
  for (const auto& [name, full] : cases) {
    // The rule is checked by itself and then through a whole set-up, which shows that initGlobal
    // passes the package name on to it.
    EXPECT_EQ(isFullEditionPackage(name), full) << name;
    RecordingSetup setup(name);
    AppGlobals globals;
    testing::runSync(initGlobal(setup, globals));
    EXPECT_EQ(globals.isFullEdition, full) << name;
  }
}

TEST(InitGlobal, AFailingStepEndsTheSetUp) {
  class NoFolder : public RecordingSetup {
   public:
    NoFolder() : RecordingSetup("murmel") {}
    async::Task<std::filesystem::path> dataFolder() override {
      steps.push_back("data folder");
      throw DataFolderError("no home");
      // Not reached, but the co_return makes this function a coroutine. Without it the exception
      // would leave the call itself instead of travelling through the task as a real failure does.
      co_return std::filesystem::path();
    }
  } setup;
  AppGlobals globals;
  EXPECT_THROW(testing::runSync(initGlobal(setup, globals)), DataFolderError);
  EXPECT_EQ(setup.steps.back(), "data folder");
  EXPECT_FALSE(globals.localDatabase().has_value());
  // The set-up stopped before it came to change this.
  EXPECT_TRUE(globals.isCheckVersion);
}

TEST(PlatformGlobalSetup, SetsUpTheDataFolderInTheHomeFolder) {
  testing::TempDir home;
  test::EnvGuard env;
  env.set("HOME", home.path().string());
  // PlatformGlobalSetup takes its package name from this variable, as the first printed line and
  // the edition below show.
  env.set("MURMEL_PACKAGE_NAME", std::string("org.example.murmelmarks"));
  // A database from an earlier run, with heights measured then.
  std::filesystem::create_directory(home / ".murmel");
  {
    // The inner block closes this database before the set-up opens the same file.
    auto earlier = db::openLocalDatabase(home / ".murmel");
    earlier.write([&] { earlier.frameTemps().put(db::FrameTemp{"1", 120.0}); });
  }
  std::vector<std::string> lines;
  PlatformGlobalSetup setup([&](const std::string& line) { lines.push_back(line); });
  AppGlobals globals;
  testing::runSync(initGlobal(setup, globals));

  const std::string folder = (home / ".murmel").string();
  // An assertion that ends the test, since the lines up to index 5 are read next.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "packageName: org.example.murmelmarks");
  // The folder was made above, so each of the three asks reports that it exists. The second and
  // third reports stand on either side of the downloads path, matching the order of the steps.
  EXPECT_EQ(lines[1], "隐藏目录已存在：" + folder);
  EXPECT_EQ(lines[2], "隐藏目录已存在：" + folder);
  EXPECT_EQ(lines[3], folder + "/downloads");
  EXPECT_EQ(lines[4], "隐藏目录已存在：" + folder);
  // rfind with position 0 can match only at the start, which makes this a prefix test; the rest of
  // the line depends on the machine.
  EXPECT_EQ(lines[5].rfind("Running on ", 0), 0u);
  EXPECT_FALSE(globals.isFullEdition);
  EXPECT_EQ(globals.localDatabase()->frameTemps().count(), 0u) << "heights measured in an earlier run are not reused";
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/downloads"));
  EXPECT_EQ(DownloadGlobals::downloadFolder(), folder + "/downloads");
  EXPECT_TRUE(DownloadQueue::instance().initialized());
  EXPECT_EQ(DownloadQueue::instance().folder(), folder);
  EXPECT_EQ(globals.sp->file(), folder + "/" + kPreferencesFileName);
}

// Opened in place: when the set-up ends the database is open and what its opening has to tell is waiting
// for the window, before anyone has read the database.
TEST(PlatformGlobalSetup, TheDatabaseIsOpenWhenTheSetUpEndsAndItsNoticesWaitForTheWindow) {
  testing::TempDir home;
  test::EnvGuard env;
  env.set("HOME", home.path().string());
  // A damaged database: set aside, an empty one in its place, and the user is to be told.
  std::filesystem::create_directory(home / ".murmel");
  // A run of x has no SQLite header, so the file cannot be read as a database.
  std::ofstream(home / ".murmel" / "default.sqlite") << std::string(8192, 'x');
  PlatformGlobalSetup setup([](const std::string&) {});
  AppGlobals globals;
  testing::runSync(initGlobal(setup, globals));
  ASSERT_EQ(globals.startupNotices.size(), 1u);
  EXPECT_EQ(globals.startupNotices[0].kind, db::DatabaseNotice::Kind::setAside);
  ASSERT_TRUE(globals.database.has_value());
  EXPECT_EQ(globals.database->frameTemps().count(), 0u);
}

// What has the name of a file of ours in the data folder and is not one (a named pipe someone made there,
// a link, a folder, a file where the downloads folder goes) is set aside as a damaged store is, and the
// start goes on with nothing of the user's lost and nothing outside the data folder written or followed.
TEST(PlatformGlobalSetup, WhatIsNotAFileOfOursAtAStoreNameIsSetAsideAndTheStartGoesOn) {
  namespace fs = std::filesystem;
  using Plant = std::function<void(const fs::path& at, const fs::path& outside)>;
  const Plant pipe = [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); };
  const Plant linkToAFile = [](const fs::path& at, const fs::path& outside) {
    fs::create_symlink(outside / "elsewhere", at);
  };
  const Plant linkToAFolder = [](const fs::path& at, const fs::path& outside) {
    fs::create_directory_symlink(outside / "place", at);
  };
  // The target does not exist, so writing through this link would create "nothing" in the outside
  // folder, where the listing at the end of the case would show it.
  const Plant linkToNothing = [](const fs::path& at, const fs::path& outside) {
    fs::create_symlink(outside / "nothing", at);
  };
  const Plant folder = [](const fs::path& at, const fs::path&) {
    fs::create_directory(at);
    std::ofstream(at / "inside") << "x";
  };
  const Plant file = [](const fs::path& at, const fs::path&) { std::ofstream(at) << "x"; };
  struct Case {
    const char* name;
    const char* kind;
    // A reference, so a row has to name one of the Plant variables above, which outlive the table.
    // A lambda written directly in a row would become a temporary that is gone once the vector is
    // built.
    const Plant& plant;
  };
  const std::vector<Case> cases = {
      {"default.sqlite-wal", "a pipe", pipe},         {"default.sqlite-wal", "a link", linkToAFile},
      {"default.sqlite-wal", "a folder", folder},     {"default.sqlite-shm", "a pipe", pipe},
      {"default.sqlite-shm", "a link", linkToAFile},  {"default.sqlite-shm", "a folder", folder},
      {kDataFolderLockName, "a link", linkToAFile},   {kDataFolderLockName, "a link to a folder", linkToAFolder},
      {kDataFolderLockName, "a folder", folder},      {kDataFolderLockName, "a pipe", pipe},
      {"downloads", "a pipe", pipe},                  {"downloads", "a file", file},
      {"downloads", "a link to nothing", linkToNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " at " + c.name);
    testing::TempDir home;
    testing::TempDir outside;
    // Seven bytes, compared with the file's size at the end of the case to notice a write through
    // the link.
    std::ofstream(outside / "elsewhere") << "outside";
    fs::create_directory(outside / "place");
    const fs::path data = home / ".murmel";
    fs::create_directory(data);
    {
      // One stored user, counted again after the start. The block closes the database before
      // anything is planted; in WAL mode SQLite removes its -wal and -shm files when the last
      // connection closes, which leaves those names free.
      auto earlier = db::openLocalDatabase(data);
      db::LoginUser user;
      user.userId = "42";
      earlier.write([&] { earlier.loginUsers().put(user); });
    }
    c.plant(data / c.name, outside.path());
    test::EnvGuard env;
    env.set("HOME", home.path().string());
    PlatformGlobalSetup setup([](const std::string&) {});
    AppGlobals globals;
    // A start that throws is recorded as a failure of this case and the loop goes on to the next
    // one.
    try {
      testing::runSync(initGlobal(setup, globals));
    } catch (const std::exception& error) {
      ADD_FAILURE() << "the start ends: " << error.what();
      continue;
    }
    ASSERT_TRUE(globals.database.has_value());
    EXPECT_EQ(globals.database->loginUsers().count(), 1u) << "the store is kept";

    struct stat named {};
    // lstat looks at the name itself, so a link left in place would fail the type check even if
    // its target were a proper file. The name may also be absent afterwards, except for downloads,
    // which has to be a real folder.
    if (::lstat((data / c.name).c_str(), &named) == 0) {
      EXPECT_TRUE(std::string_view(c.name) == "downloads" ? S_ISDIR(named.st_mode) : S_ISREG(named.st_mode));
    } else {
      EXPECT_NE(std::string_view(c.name), "downloads");
    }
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(data)) {
      // The old entry stays in the data folder under its name with a suffix, for example
      // "downloads.corrupt-" and whatever follows.
      kept = kept || entry.path().filename().string().starts_with(std::string(c.name) + ".corrupt-");
    }
    EXPECT_TRUE(kept) << "what had the name is kept aside";
    std::vector<std::string> there;
    for (const auto& entry : fs::directory_iterator(outside.path())) there.push_back(entry.path().filename());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(there.begin(), there.end());
    EXPECT_EQ(there, (std::vector<std::string>{"elsewhere", "place"}));
    EXPECT_EQ(fs::file_size(outside / "elsewhere"), 7u);
    // A lock file opened through the link to a folder would have appeared in here.
    EXPECT_TRUE(fs::is_empty(outside / "place"));
  }
}

TEST(InitGlobal, ADatabaseThatCannotBeOpenedEndsTheSetUp) {
  class Unopenable : public RecordingSetup {
   public:
    Unopenable() : RecordingSetup("murmel") {}
    OpenedDatabase openDatabase(const std::filesystem::path&) override {
      steps.push_back("database");
      throw std::runtime_error("disk gone");
    }
  } setup;
  AppGlobals globals;
  EXPECT_THROW(testing::runSync(initGlobal(setup, globals)), std::runtime_error);
  EXPECT_EQ(setup.steps.back(), "database") << "no later step runs";
  // The exception came before a database could be handed over, so the optional stays empty.
  EXPECT_FALSE(globals.database.has_value());
}

// The gate is process-wide: one test walks it from unarmed to armed to open.
TEST(FirstFrameGate, WaitsOnlyWhenArmedAndUntilOpened) {
  testing::runSync(afterFirstFrame());  // never armed: at once

  armFirstFrameGate();
  bool passed = false;
  // The flag is a parameter and not a capture: a coroutine keeps its parameters in its own frame,
  // while captures live in the lambda object, a temporary that is gone before the gate opens.
  async::start(
      [](bool& flag) -> async::Task<void> {
        co_await afterFirstFrame();
        flag = true;
      }(passed),
      [](async::Outcome<void> outcome) { outcome.value(); });
  // Lets the task run as far as it can, so that a false flag means it waits at the gate and not
  // that it has yet to start.
  testing::runUntilIdle();
  EXPECT_FALSE(passed) << "no frame drawn yet";
  openFirstFrameGate();
  testing::runUntilIdle();
  EXPECT_TRUE(passed);
  armFirstFrameGate();  // arming again does not close an open gate
  // Would not return if arming had closed the gate, since nothing opens it again.
  testing::runSync(afterFirstFrame());
}

}  // namespace
}  // namespace murmel
