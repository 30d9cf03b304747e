#pragma once
// Facts about the installed application (and, on phones, the device), kept in a provider that views and
// notifiers read. The application initialisation fills it once.
//
//   co_await container.read(deviceInfoProvider.notifier()).initialize();
//   const DeviceInfo& info = container.read(deviceInfoProvider);   // info.packageInfo->packageName

#include <functional>
#include <optional>
#include <string>

#include "murmel/async/task.h"
#include "murmel/state/providers.h"

namespace murmel {

struct PackageInfo {
  std::string appName;
  std::string packageName;
  std::string version;
  std::string buildNumber;

  bool operator==(const PackageInfo&) const = default;
};

// Phone details: never present on this platform; kept so the record has the same shape everywhere.
struct AndroidDeviceInfo {
  std::string model;
  std::string version;
  bool operator==(const AndroidDeviceInfo&) const = default;
};
struct IosDeviceInfo {
  std::string model;
  std::string systemVersion;
  bool operator==(const IosDeviceInfo&) const = default;
};

struct DeviceInfo {
  std::optional<PackageInfo> packageInfo;
  std::optional<AndroidDeviceInfo> androidInfo;
  std::optional<IosDeviceInfo> iosInfo;

  bool operator==(const DeviceInfo&) const = default;
  // "DeviceInfo(packageName: murmel, version: 0.1.0)", for the provider logger.
  [[nodiscard]] std::string toString() const;
};

// The environment variable that names the package (a build may set the default instead, see
// MURMEL_PACKAGE_NAME in the module's CMakeLists.txt). A name containing "murmelmarks" starts the
// bookmark edition.
inline constexpr const char* kPackageNameVariable = "MURMEL_PACKAGE_NAME";

// The package information this platform reports: application name "Murmel", the package name from
// $MURMEL_PACKAGE_NAME or the build's default ("murmel"), the build's version and build number.
[[nodiscard]] PackageInfo platformPackageInfo();

// How the package information is read; overridable for tests.
using PackageInfoReader = std::function<async::Task<PackageInfo>()>;
extern const state::Provider<PackageInfoReader> packageInfoReaderProvider;

class DeviceInfoNotifier final : public state::StateNotifier<DeviceInfo> {
 public:
  explicit DeviceInfoNotifier(PackageInfoReader readPackageInfo);

  // Reads the package information (a failure is logged as ignored and leaves it absent). Never fails.
  async::Task<void> initialize();

 private:
  PackageInfoReader readPackageInfo_;
};

// "DeviceInfoProvider": lives for the process.
extern const state::StateNotifierProvider<DeviceInfoNotifier> deviceInfoProvider;

}  // namespace murmel
