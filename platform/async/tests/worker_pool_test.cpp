/*
 * Checks that jobs run on pool threads while their results, errors and cancellations come back on
 * the main thread. Some tests await run, others pass callbacks to post. Those with a Lifetime tie
 * the result to an owner that may be gone by the time the job is done.
 */
#include "murmel/async/worker_pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "murmel/async/lifetime.h"
#include "murmel/testing/crash_capture.h"
#include "murmel/testing/main_loop.h"

namespace murmel::async {
namespace {

using testing::runSync;
using testing::runUntil;

TEST(WorkerPool, RunsTheJobOffTheMainThreadAndResumesOnIt) {
  WorkerPool pool(2);
  const auto mainThread = std::this_thread::get_id();
  auto body = [](WorkerPool* p, std::thread::id main) -> Task<bool> {
    std::vector<int> input{1, 2, 3};
    // Captures the vector by copy, so the job on the other thread shares no data with the
    // coroutine frame.
    auto job = [input] {
      int total = 0;
      for (int v : input) total += v;
      return std::pair{total, std::this_thread::get_id()};
    };
    // The pair carries the job's thread id back, so one await shows both where the job ran and
    // where the task resumed.
    auto [sum, jobThread] = co_await p->run(std::move(job));
    co_return sum == 6 && jobThread != main && std::this_thread::get_id() == main;
  };
  EXPECT_TRUE(runSync(body(&pool, mainThread)));
}

TEST(WorkerPool, JobErrorsTravelToTheAwaiter) {
  WorkerPool pool(1);
  auto body = [](WorkerPool* p) -> Task<int> { co_return co_await p->run([]() -> int { throw std::invalid_argument("bad page"); }); };
  EXPECT_THROW(runSync(body(&pool)), std::invalid_argument);
}

TEST(WorkerPool, ResultForAnOwnerThatIsGoneIsDropped) {
  // With a single thread the jobs run in queue order, so the second result arriving means that the
  // first job has run too.
  WorkerPool pool(1);
  int delivered = 0;
  int completed = 0;
  auto owner = std::make_unique<Lifetime>();
  auto alive = std::make_unique<Lifetime>();
  // Atomic because the pool thread increments it while the main thread holds the test.
  std::atomic<int> ran{0};
  pool.post(owner->weak(), [&ran] { return ++ran; }, [&](int) { ++delivered; });
  pool.post(alive->weak(), [&ran] { return ++ran; }, [&](int) { ++completed; });
  owner.reset();  // gone before the results come back
  ASSERT_TRUE(runUntil([&] { return completed == 1; }));
  testing::runUntilIdle();
  EXPECT_EQ(delivered, 0);
  // Both jobs ran: losing the owner drops the delivery, not the work.
  EXPECT_EQ(ran.load(), 2);
}

TEST(WorkerPool, OwnedAwaitGivesCancelledWhenTheOwnerWentMeanwhile) {
  testing::CrashCapture crashes;
  WorkerPool pool(1);
  auto owner = std::make_unique<Lifetime>();
  bool resumedNormally = false;
  bool sawCancelled = false;
  auto body = [](WorkerPool* p, std::weak_ptr<void> token, bool* normal, bool* cancelled) -> Task<void> {
    try {
      co_await p->run(token, [] { return 1; });
      *normal = true;
    } catch (const Cancelled&) {
      *cancelled = true;
      // Rethrown so that the task itself ends as cancelled and spawn gets to see it.
      throw;
    }
  };
  spawn(body(&pool, owner->weak(), &resumedNormally, &sawCancelled));
  owner.reset();
  ASSERT_TRUE(runUntil([&] { return sawCancelled; }));
  EXPECT_FALSE(resumedNormally);
  EXPECT_EQ(crashes.count(), 0u);  // a dropped result is not a crash
}

TEST(WorkerPool, CallbackJobErrorWithoutHandlerReachesTheCrashHook) {
  testing::CrashCapture crashes;
  WorkerPool pool(1);
  Lifetime owner;
  std::exception_ptr handled;
  pool.post(owner.weak(), []() -> int { throw std::runtime_error("unhandled job error"); }, [](int) {});
  // Same failure as the post above but with an error handler, which receives it in place of the
  // crash hook.
  pool.post(owner.weak(), []() -> int { throw std::runtime_error("handled"); }, [](int) {},
            [&](std::exception_ptr e) { handled = e; });
  // Waits for both errors, since they arrive through the main loop after post has returned.
  ASSERT_TRUE(runUntil([&] { return crashes.count() == 1 && handled; }));
  EXPECT_EQ(crashes.messages(), std::vector<std::string>{"unhandled job error"});
  EXPECT_EQ(describe(handled), "handled");
}

}  // namespace
}  // namespace murmel::async
