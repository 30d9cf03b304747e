/*
 * Checks on a fake clock that cacheFor keeps an auto-disposed provider for its duration and no
 * longer. Time moves only through advance(), and runUntilIdle() then lets pending work run before
 * each check.
 */
#include "murmel/misc/cache_for.h"

#include <gtest/gtest.h>

#include "murmel/state/providers.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/main_loop.h"

namespace murmel {
namespace {

using namespace std::chrono_literals;

TEST(CacheFor, KeepsAnUnusedProviderForTheDurationOnTheDefaultClock) {
  testing::InstalledFakeClock clock;
  int builds = 0;
  const state::Provider<int> trends(
      [&builds](state::Ref& ref) {
        cacheFor(ref, 300s);
        return ++builds;
      },
      {.name = "TrendsProvider", .autoDispose = true});
  state::ProviderContainer container;
  EXPECT_EQ(container.read(trends), 1);
  testing::runUntilIdle();
  clock.advance(299s);
  testing::runUntilIdle();
  EXPECT_TRUE(container.exists(trends));
  // Reaches exactly 299 + 1 = 300 s, so the provider must go at the limit, not after it.
  clock.advance(1s);
  testing::runUntilIdle();
  EXPECT_FALSE(container.exists(trends));
  EXPECT_EQ(container.read(trends), 2);  // built anew, with a new cache time
  EXPECT_EQ(clock.pendingTimers(), 1u);
}

}  // namespace
}  // namespace murmel
