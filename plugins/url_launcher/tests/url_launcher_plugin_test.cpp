#include "plugins/url_launcher.h"

#include <gtest/gtest.h>

#include "engine/plugin_registry.h"

namespace plugins {
namespace {

// Only failures are exercised: a success would open a real program on the test machine.
TEST(UrlLauncher, ReportsFailuresWithTheirReason) {
  engine::PluginRegistry registry;
  registerUrlLauncherPlugin(registry.registrarFor(kUrlLauncherPluginName));
  auto launcher = registry.get<UrlLauncher>();
  ASSERT_NE(launcher, nullptr);

  for (const std::string url : {"", "not a url", "/etc/passwd", "murmel-no-such-scheme://nothing/here"}) {
    SCOPED_TRACE(url);
    const LaunchResult result = launcher->launch(url);
    EXPECT_FALSE(result.launched);
    EXPECT_FALSE(result.error.empty());
  }
}

}  // namespace
}  // namespace plugins
