/*
 * Obtains the application's package information through a replaceable reader and publishes it as
 * notifier state. The default reader answers from compile-time macros and one environment
 * variable; the provider hands the current reader to the notifier, whose initialize() awaits it
 * and replaces the initial empty state.
 */
#include "murmel/services/device_info.h"

#include <cstdlib>

#include "ulo/misc/handle_error.h"

#ifndef MURMEL_DEFAULT_PACKAGE_NAME
#define MURMEL_DEFAULT_PACKAGE_NAME "murmel"
#endif
#ifndef MURMEL_APP_VERSION
#define MURMEL_APP_VERSION "0.0.0"
#endif
#ifndef MURMEL_BUILD_NUMBER
#define MURMEL_BUILD_NUMBER "1"
#endif

namespace murmel {
namespace {

// As a coroutine this throws inside the task, where the reader's own exceptions arise too, so both
// reach handleError by the same route.
async::Task<PackageInfo> readGuarded(PackageInfoReader reader) {
  if (!reader) throw std::logic_error("no package information reader");
  co_return co_await reader();
}

}  // namespace

std::string DeviceInfo::toString() const {
  if (!packageInfo) return "DeviceInfo(packageInfo: null)";
  return "DeviceInfo(packageName: " + packageInfo->packageName + ", version: " + packageInfo->version + ")";
}

PackageInfo platformPackageInfo() {
  const char* name = std::getenv(kPackageNameVariable);
  // An empty variable counts as unset, so the package name falls back to the macro.
  return PackageInfo{"Murmel", name != nullptr && *name != '\0' ? name : MURMEL_DEFAULT_PACKAGE_NAME,
                     MURMEL_APP_VERSION, MURMEL_BUILD_NUMBER};
}

const state::Provider<PackageInfoReader> packageInfoReaderProvider([](state::Ref&) {
  return PackageInfoReader([]() -> async::Task<PackageInfo> { co_return platformPackageInfo(); });
});

DeviceInfoNotifier::DeviceInfoNotifier(PackageInfoReader readPackageInfo)
    : StateNotifier(DeviceInfo{}), readPackageInfo_(std::move(readPackageInfo)) {}

async::Task<void> DeviceInfoNotifier::initialize() {
  // Taken before the wait: the notifier may be destroyed while suspended, and then no member may
  // be touched.
  const std::weak_ptr<void> alive = lifetime();
  std::optional<PackageInfo> package =
      co_await ulo::handleError(readGuarded(readPackageInfo_), ulo::logErrorHandler);
  if (alive.expired()) co_return;
  // Android and iOS details exist on phones only: nothing to read on this platform.
  setState(DeviceInfo{std::move(package), std::nullopt, std::nullopt});
}

const state::StateNotifierProvider<DeviceInfoNotifier> deviceInfoProvider(
    [](state::Ref& ref) {
      return std::make_unique<DeviceInfoNotifier>(ref.watch(packageInfoReaderProvider));
    },
    {.name = "DeviceInfoProvider"});

}  // namespace murmel
