// The warm-up of GIO's network modules waits for the window's first frame. In a process of its own: the
// first-frame gate and GIO's modules are process-wide, and nothing else may have loaded them first.

#include <gio/gio.h>
#include <glibmm/main.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "murmel/startup/first_frame.h"
#include "murmel/startup/global_setup.h"
#include "murmel/testing/main_loop.h"

namespace murmel {
namespace {

// The TLS module's backend type exists once the module is loaded. (GIO's stand-in backend is no sign:
// its type is registered by any first use of GIO's extension points.)
bool tlsBackendLoaded() { return g_type_from_name("GTlsBackendGnutls") != 0; }

TEST(NetworkModulesWarmUp, StartsOnlyOnceTheFirstFrameIsDrawn) {
  if (!std::filesystem::exists(std::filesystem::path(MURMEL_GIO_MODULE_DIR) / "libgiognutls.so")) {
    GTEST_SKIP() << "GIO's TLS module is not installed";
  }
  ASSERT_FALSE(tlsBackendLoaded());
  armFirstFrameGate();
  PlatformGlobalSetup setup([](const std::string&) {});
  setup.configureHttpClient();

  // A worker loads the modules in well under this time once it has been asked to.
  bool waited = false;
  Glib::signal_timeout().connect_once([&waited] { waited = true; }, 500);
  ASSERT_TRUE(testing::runUntil([&waited] { return waited || tlsBackendLoaded(); }));
  EXPECT_FALSE(tlsBackendLoaded()) << "loaded while the splash was still being built";

  openFirstFrameGate();
  EXPECT_TRUE(testing::runUntil([] { return tlsBackendLoaded(); }));
}

}  // namespace
}  // namespace murmel
