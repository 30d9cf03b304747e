/*
 * Pins down how the fake clock behaves when driven by hand: the order and time at which timers
 * fire during one advance, how wall time follows, and what a timer handle does once its clock is
 * gone. No real time has to pass.
 */
#include "murmel/testing/fake_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace murmel::testing {
namespace {

using namespace std::chrono_literals;

TEST(FakeClock, FiresDueTimersInDueOrderWithTiesInSchedulingOrder) {
  FakeClock clock;
  const auto start = clock.now();
  std::vector<std::string> fired;
  std::vector<async::Duration> at;
  auto record = [&](std::string name) {
    return [&, name] {
      fired.push_back(name);
      at.push_back(clock.now() - start);
    };
  };
  auto c = clock.schedule(3s, record("c"));
  auto a1 = clock.schedule(1s, record("a1"));
  auto a2 = clock.schedule(1s, record("a2"));
  auto b = clock.schedule(2s, [&] {
    record("b")();
    // scheduled while firing: due at 2.5 s, inside this advance
    static async::Timer nested;
    // Runs at 2 s, so this falls due at 2 s + 500 ms = 2.5 s and must fire before c at 3 s.
    nested = clock.schedule(500ms, record("nested"));
  });
  auto late = clock.schedule(10s, record("late"));
  // The delay from the current time to the earliest timer, not a point in time.
  EXPECT_EQ(clock.nextDue(), 1s);
  clock.advance(3s);
  EXPECT_EQ(fired, (std::vector<std::string>{"a1", "a2", "b", "nested", "c"}));
  EXPECT_EQ(at, (std::vector<async::Duration>{1s, 1s, 2s, 2500ms, 3s}));
  EXPECT_EQ(clock.pendingTimers(), 1u);
  // Only late remains: due at 10 s, with 3 s already passed.
  EXPECT_EQ(clock.nextDue(), 7s);
}

TEST(FakeClock, WallTimeMovesWithTheMonotonicTime) {
  FakeClock clock(async::WallTime(std::chrono::seconds(1000)));
  clock.advance(90s);
  EXPECT_EQ(clock.wallNow(), async::WallTime(std::chrono::seconds(1090)));
  // Wall time can be set backwards, here from 1090 to 5.
  clock.setWallNow(async::WallTime(std::chrono::seconds(5)));
  EXPECT_EQ(clock.wallNow(), async::WallTime(std::chrono::seconds(5)));
}

TEST(FakeClock, TimersOutlivingTheClockAreInert) {
  // Declared outside the block so that the handle outlives the clock.
  async::Timer timer;
  bool fired = false;
  {
    FakeClock clock;
    timer = clock.schedule(1s, [&] { fired = true; });
  }
  EXPECT_FALSE(timer.pending());
  timer.cancel();
  EXPECT_FALSE(fired);
}

}  // namespace
}  // namespace murmel::testing
