/*
 * Checks delays and timers against a fake clock that moves when told to, and the system clock
 * against the real main loop. The fake clock tests step time to just before and onto a due time,
 * then look at what ran.
 */
#include "murmel/async/clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "murmel/async/delay.h"
#include "murmel/testing/crash_capture.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/main_loop.h"

namespace murmel::async {
namespace {

using namespace std::chrono_literals;

TEST(Delay, ResumesWhenTheFakeClockReachesTheDueTime) {
  testing::FakeClock clock;
  const auto begin = clock.now();
  std::vector<std::string> steps;
  auto body = [](testing::FakeClock* c, std::vector<std::string>* log) -> Task<void> {
    log->push_back("before");
    co_await delay(2s, *c);
    log->push_back("after 2s");
    co_await delay(500ms, *c);
    log->push_back("after 2.5s");
  };
  // The body runs inside spawn up to its first wait, so "before" is logged with no time passing.
  spawn(body(&clock, &steps));
  EXPECT_EQ(steps, std::vector<std::string>{"before"});
  clock.advance(1999ms);
  EXPECT_EQ(steps.size(), 1u);
  clock.advance(1ms);
  EXPECT_EQ(steps.back(), "after 2s");
  clock.advance(10s);  // the second wait falls due inside this advance and runs at its own due time
  EXPECT_EQ(steps.back(), "after 2.5s");
  // 1999 ms + 1 ms + 10 s = 12 s: a wait that falls due on the way does not shorten the advance.
  EXPECT_EQ(clock.now() - begin, 12s);
}

TEST(Delay, UsesTheInstalledDefaultClock) {
  bool done = false;
  {
    testing::InstalledFakeClock clock;
    EXPECT_EQ(&defaultClock(), &clock);
    auto body = [](bool* flag) -> Task<void> {
      co_await delay(1s);
      *flag = true;
    };
    spawn(body(&done));
    clock.advance(1s);
  }
  EXPECT_TRUE(done);
  // Leaving the block has put a SystemClock back as the default.
  EXPECT_NE(dynamic_cast<SystemClock*>(&defaultClock()), nullptr);
}

TEST(Timer, CancelledOrDestroyedTimersNeverFireAndCallbackErrorsReachTheHook) {
  testing::FakeClock clock;
  testing::CrashCapture crashes;
  int fired = 0;
  // Four timers share one due time. One is cancelled, one is destroyed at the end of its block and
  // one throws, so the count of 1 comes from `kept`, which fires although the timer scheduled
  // before it failed.
  Timer cancelled = clock.schedule(1s, [&] { ++fired; });
  { Timer dropped = clock.schedule(1s, [&] { ++fired; }); }
  Timer failing = clock.schedule(1s, [] { throw std::runtime_error("timer failed"); });
  Timer kept = clock.schedule(1s, [&] { ++fired; });
  cancelled.cancel();
  EXPECT_FALSE(cancelled.pending());
  EXPECT_TRUE(kept.pending());
  clock.advance(1s);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(kept.pending());
  EXPECT_EQ(crashes.messages(), std::vector<std::string>{"timer failed"});
}

TEST(SystemClock, FiresOnTheMainLoop) {
  SystemClock clock;
  bool fired = false;
  Timer timer = clock.schedule(Duration::zero(), [&] { fired = true; });
  // Even a zero delay waits for a turn of the loop and does not fire inside schedule.
  EXPECT_FALSE(fired);
  EXPECT_TRUE(testing::runUntil([&] { return fired; }));
  EXPECT_FALSE(timer.pending());

  bool cancelledFired = false;
  {
    Timer cancelled = clock.schedule(Duration::zero(), [&] { cancelledFired = true; });
  }
  testing::runUntilIdle();
  EXPECT_FALSE(cancelledFired);
}

}  // namespace
}  // namespace murmel::async
