#pragma once
// The global set-up before the UI starts, in this order: the shared HTTP client's defaults; the package
// name ("packageName: " line) and with it the edition; the data folder; the database, opened in place (its
// frame-height cache emptied); the download folder; the download queue's workers; the preference store (and the
// secret store beside it); the Linux device information ("Running on " line); then the scaffold app-bar
// flag on and the version check off. Each step that waits finishes before the next starts; a failing
// step ends the set-up with its error.
//
// The steps are calls on a GlobalSetup, so that tests can record their order; PlatformGlobalSetup does
// the real work.

#include <filesystem>
#include <memory>

#include "murmel/async/task.h"
#include "murmel/services/device_info.h"
#include "murmel/startup/app_globals.h"
#include "murmel/startup/data_folder.h"

namespace murmel {

class GlobalSetup {
 public:
  virtual ~GlobalSetup() = default;
  virtual void configureHttpClient() = 0;
  virtual async::Task<PackageInfo> packageInfo() = 0;
  virtual async::Task<std::filesystem::path> dataFolder() = 0;
  // Opens the database "default" with its nine collections and empties FrameTemp; what the user is to be
  // told (a damaged store set aside) comes with the result.
  virtual OpenedDatabase openDatabase(const std::filesystem::path& dataFolder) = 0;
  virtual async::Task<void> initDownloads(std::filesystem::path dataFolder) = 0;
  virtual async::Task<void> initDownloadQueue(std::filesystem::path dataFolder) = 0;
  virtual async::Task<std::shared_ptr<prefs::PreferenceStore>> loadPreferences(std::filesystem::path dataFolder) = 0;
  virtual std::shared_ptr<secrets::SecretStore> openSecretStore(const std::filesystem::path& dataFolder) = 0;
  virtual async::Task<LinuxDeviceInfo> readDeviceInfo() = 0;
  virtual void print(const std::string& line) = 0;
};

// Runs the set-up and fills `globals`.
async::Task<void> initGlobal(GlobalSetup& setup, AppGlobals& globals);

class PlatformGlobalSetup : public GlobalSetup {
 public:
  explicit PlatformGlobalSetup(Printer print = printLine) : print_(std::move(print)) {}

  // The shared client's defaults now; GIO's network modules warmed up on a worker once the window's
  // first frame is drawn.
  void configureHttpClient() override;
  async::Task<PackageInfo> packageInfo() override;
  // The data folder, taken for this process (lockDataFolder): a second process on it stops here.
  async::Task<std::filesystem::path> dataFolder() override;
  OpenedDatabase openDatabase(const std::filesystem::path& dataFolder) override;
  async::Task<void> initDownloads(std::filesystem::path dataFolder) override;
  async::Task<void> initDownloadQueue(std::filesystem::path dataFolder) override;
  async::Task<std::shared_ptr<prefs::PreferenceStore>> loadPreferences(std::filesystem::path dataFolder) override;
  std::shared_ptr<secrets::SecretStore> openSecretStore(const std::filesystem::path& dataFolder) override;
  async::Task<LinuxDeviceInfo> readDeviceInfo() override;
  void print(const std::string& line) override { print_(line); }

 private:
  Printer print_;
};

// The preference store's file in the data folder.
inline constexpr const char* kPreferencesFileName = "preferences.json";

}  // namespace murmel
