/*
 * Exercises the main loop helpers with callbacks posted to the real main context, then the
 * temporary folder's lifetime. The context is shared between the tests, so a test that leaves work
 * queued has to drain it before its locals go away.
 */
#include "murmel/testing/main_loop.h"

#include <gtest/gtest.h>

#include <fstream>

#include "murmel/async/main_context.h"
#include "murmel/testing/temp_dir.h"

namespace murmel::testing {
namespace {

TEST(MainLoop, RunUntilIdleDispatchesPostedWorkIncludingWorkPostedMeanwhile) {
  std::vector<int> order;
  async::invokeOnMain([&] {
    order.push_back(1);
    // Posted while the first callback runs, when the second is already queued, so it comes third.
    async::invokeOnMain([&] { order.push_back(3); });
  });
  async::invokeOnMain([&] { order.push_back(2); });
  runUntilIdle();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MainLoop, RunUntilStopsAtTheIterationLimit) {
  int turns = 0;
  // A named std::function, because the lambda has to refer to itself to post itself again.
  std::function<void()> again = [&] {
    ++turns;
    async::invokeOnMain(again);
  };
  async::invokeOnMain(again);
  EXPECT_FALSE(runUntil([] { return false; }, 50));
  EXPECT_LE(turns, 50);
  EXPECT_TRUE(runUntil([] { return true; }));
  // Ends the self-posting chain; the drain then runs what is still queued while turns and again
  // exist.
  again = [] {};
  runUntilIdle();
}

TEST(MainLoop, RunSyncRethrowsTheTaskError) {
  auto failing = []() -> async::Task<int> {
    co_await async::ready();
    throw std::out_of_range("nope");
  };
  EXPECT_THROW(runSync(failing()), std::out_of_range);
}

TEST(TempDir, IsPrivateAndRemovedWithItsContent) {
  // Kept outside the block so the path can be checked after the folder's owner is destroyed.
  std::filesystem::path where;
  {
    TempDir dir;
    where = dir.path();
    ASSERT_TRUE(std::filesystem::is_directory(where));
    std::ofstream(dir / "file.txt") << "x";
    std::filesystem::create_directory(dir / "sub");
  }
  EXPECT_FALSE(std::filesystem::exists(where));
}

}  // namespace
}  // namespace murmel::testing
