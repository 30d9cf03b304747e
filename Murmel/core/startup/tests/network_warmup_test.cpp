// The warm-up of GIO's network modules waits for the window's first frame. In a process of its own: the
// first-frame gate and GIO's modules are process-wide, and nothing else may have loaded them first.

#include <gio/gio.h>
#include <glibmm/main.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <memory>

#include "murmel/async/worker_pool.h"
#include "murmel/startup/first_frame.h"
#include "murmel/startup/global_setup.h"
#include "murmel/testing/main_loop.h"

namespace murmel {
namespace {

// The TLS module's backend type exists once the module is loaded. (GIO's stand-in backend is no sign:
// its type is registered by any first use of GIO's extension points.)
bool tlsBackendLoaded() { return g_type_from_name("GTlsBackendGnutls") != 0; }

// Returns once every job queued on the shared workers before the call has ended: one job for each of
// its threads, each waiting until all of them run, can only all run once the threads are free of what
// came before them in the queue.
void drainSharedWorkers() {
  constexpr int kThreads = 2;
  auto started = std::make_shared<std::latch>(kThreads);
  auto owner = std::make_shared<int>();
  int ended = 0;
  for (int i = 0; i < kThreads; ++i) {
    async::WorkerPool::shared().post(
        owner, [started] { started->arrive_and_wait(); }, [&ended] { ++ended; });
  }
  ASSERT_TRUE(testing::runUntil([&ended] { return ended == kThreads; }));
}

TEST(NetworkModulesWarmUp, StartsOnlyOnceTheFirstFrameIsDrawn) {
  if (!std::filesystem::exists(std::filesystem::path(MURMEL_GIO_MODULE_DIR) / "libgiognutls.so")) {
    GTEST_SKIP() << "GIO's TLS module is not installed";
  }
  ASSERT_FALSE(tlsBackendLoaded());
  armFirstFrameGate();
  PlatformGlobalSetup setup([](const std::string&) {});
  setup.configureHttpClient();

  // Whatever the set-up has asked of the main loop and of the workers so far is done.
  testing::runUntilIdle();
  drainSharedWorkers();
  testing::runUntilIdle();
  EXPECT_FALSE(tlsBackendLoaded()) << "loaded while the splash was still being built";

  openFirstFrameGate();
  EXPECT_TRUE(testing::runUntil([] { return tlsBackendLoaded(); }));
}

}  // namespace
}  // namespace murmel
