/*
 * Checks that the device information is empty until initialize() runs, then holds the package
 * information, and that a failing reader is logged instead of thrown. The package name comes from
 * an environment variable, which belongs to the whole process, so the tests that set it unset it
 * again to keep it from later tests.
 */
#include "murmel/services/device_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "murmel/log/logger.h"
#include "murmel/testing/main_loop.h"

namespace murmel {
namespace {

TEST(DeviceInfo, OnThisPlatformOnlyThePackageInformationIsThere) {
  ::setenv(kPackageNameVariable, "io.murmel.murmelmarks", 1);
  state::ProviderContainer container;
  EXPECT_EQ(container.read(deviceInfoProvider), DeviceInfo{});  // empty until initialised
  // The variable must still be set here, because this is when the package name is read.
  testing::runSync(container.read(deviceInfoProvider.notifier()).initialize());
  ::unsetenv(kPackageNameVariable);

  const DeviceInfo& info = container.read(deviceInfoProvider);
  ASSERT_TRUE(info.packageInfo);
  EXPECT_EQ(info.packageInfo->appName, "Murmel");
  EXPECT_EQ(info.packageInfo->packageName, "io.murmel.murmelmarks");
  EXPECT_FALSE(info.packageInfo->version.empty());
  EXPECT_FALSE(info.androidInfo);
  EXPECT_FALSE(info.iosInfo);
}

TEST(DeviceInfo, PackageNameFallsBackToTheBuildsDefault) {
  ::unsetenv(kPackageNameVariable);
  EXPECT_EQ(platformPackageInfo().packageName, "murmel");
  ::setenv(kPackageNameVariable, "", 1);
  // A variable that is set but empty counts as unset.
  EXPECT_EQ(platformPackageInfo().packageName, "murmel");
  ::unsetenv(kPackageNameVariable);
}

TEST(DeviceInfo, AFailedReadIsLoggedAndLeavesThePackageInformationOut) {
  log::Capture capture("error handler");
  // Without co_return this lambda is a plain function that throws at the call, before there is a
  // task. The notifier therefore has to guard the call as well as the await.
  state::ProviderContainer container({packageInfoReaderProvider.overrideWithValue(
      []() -> async::Task<PackageInfo> { throw std::runtime_error("no version file"); })});
  int changes = 0;
  auto sub = container.listen(deviceInfoProvider, [&changes](const DeviceInfo&) { ++changes; });
  testing::runSync(container.read(deviceInfoProvider.notifier()).initialize());
  EXPECT_EQ(container.read(deviceInfoProvider), DeviceInfo{});
  EXPECT_EQ(changes, 0);  // an equal state tells nobody
  ASSERT_EQ(capture.records().size(), 1u);
  EXPECT_EQ(capture.records()[0].message, "silently ignoring error");
  EXPECT_EQ(capture.records()[0].error, "no version file");
}

}  // namespace
}  // namespace murmel
