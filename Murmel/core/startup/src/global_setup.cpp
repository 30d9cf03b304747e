#include "murmel/startup/global_setup.h"

#include "murmel/http/shared_client.h"
#include "murmel/startup/download_setup.h"
#include "murmel/startup/edition.h"
#include "murmel/startup/first_frame.h"
#include "murmel/startup/linux_device_info.h"
#include "murmel/startup/startup_trace.h"

namespace murmel {

async::Task<void> initGlobal(GlobalSetup& setup, AppGlobals& globals) {
  // Nothing waits for the HTTP client's set-up; it has no waits, so it is done before the next step.
  setup.configureHttpClient();
  markStartupMilestone("http client configured");

  const PackageInfo package = co_await setup.packageInfo();
  globals.appPackageName = package.packageName;
  setup.print("packageName: " + package.packageName);
  if (isFullEditionPackage(package.packageName)) globals.isFullEdition = true;

  const std::filesystem::path databaseFolder = co_await setup.dataFolder();
  markStartupMilestone("data folder ready");
  OpenedDatabase opened = setup.openDatabase(databaseFolder);
  globals.database = std::move(opened.database);
  globals.startupNotices.insert(globals.startupNotices.end(), opened.notices.begin(), opened.notices.end());
  markStartupMilestone("database opened");

  const std::filesystem::path downloadsBase = co_await setup.dataFolder();
  co_await setup.initDownloads(downloadsBase);

  const std::filesystem::path queueFolder = co_await setup.dataFolder();
  co_await setup.initDownloadQueue(queueFolder);
  markStartupMilestone("downloads ready");

  globals.sp = co_await setup.loadPreferences(databaseFolder);
  markStartupMilestone("preferences loaded");
  globals.secretStore = setup.openSecretStore(databaseFolder);
  markStartupMilestone("secret store opened");

  const LinuxDeviceInfo device = co_await setup.readDeviceInfo();
  globals.linuxDeviceInfo = device;
  setup.print("Running on " + device.prettyName);

  globals.showScaffoldAppBar = true;
  globals.isCheckVersion = false;
  markStartupMilestone("global set-up done");
}

namespace {

// Loading GIO's TLS module registers its types under GObject's class lock, which every first use of a
// widget class takes too: started before the splash, it held the UI thread while the splash was built.
async::Task<void> prepareNetworkModulesAfterFirstFrame() {
  co_await afterFirstFrame();
  http::prepareNetworkModules();
}

}  // namespace

void PlatformGlobalSetup::configureHttpClient() {
  http::initGlobalDio();
  async::fireAndForget(prepareNetworkModulesAfterFirstFrame());
}

async::Task<PackageInfo> PlatformGlobalSetup::packageInfo() { co_return platformPackageInfo(); }

async::Task<std::filesystem::path> PlatformGlobalSetup::dataFolder() {
  std::filesystem::path folder = getUserApplicationDocumentsDirectory(print_);
  // Before anything in it is opened: the first call takes it, the others find it taken by this process.
  lockDataFolder(folder);
  co_return folder;
}

OpenedDatabase PlatformGlobalSetup::openDatabase(const std::filesystem::path& dataFolder) {
  std::vector<db::DatabaseNotice> notices;
  db::LocalDatabase database =
      db::openLocalDatabase(dataFolder, [&notices](const db::DatabaseNotice& notice) { notices.push_back(notice); });
  return OpenedDatabase{std::move(database), std::move(notices)};
}

async::Task<void> PlatformGlobalSetup::initDownloads(std::filesystem::path dataFolder) {
  DownloadGlobals::init(dataFolder, print_);
  co_return;
}

async::Task<void> PlatformGlobalSetup::initDownloadQueue(std::filesystem::path dataFolder) {
  DownloadQueue::instance().initialize(std::move(dataFolder));
  co_return;
}

async::Task<std::shared_ptr<prefs::PreferenceStore>> PlatformGlobalSetup::loadPreferences(
    std::filesystem::path dataFolder) {
  co_return prefs::PreferenceStore::load(dataFolder / kPreferencesFileName);
}

std::shared_ptr<secrets::SecretStore> PlatformGlobalSetup::openSecretStore(const std::filesystem::path& dataFolder) {
  return secrets::openSecretStore(dataFolder);
}

async::Task<LinuxDeviceInfo> PlatformGlobalSetup::readDeviceInfo() { co_return readLinuxDeviceInfo(); }

}  // namespace murmel
