/*
 * Checks the life of a coroutine task: when it starts, where it resumes, where its result or error
 * goes and what happens when its scope is destroyed. Small helper tasks supply values and
 * failures. runSync drives a task to its result, while start, spawn and fireAndForget launch one
 * that the test then lets finish by turning the main loop. A crash capture and a log capture show
 * which errors went unhandled.
 */
#include "murmel/async/task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "murmel/async/delay.h"
#include "murmel/async/main_context.h"
#include "murmel/async/promise.h"
#include "murmel/log/logger.h"
#include "murmel/testing/crash_capture.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/main_loop.h"

namespace murmel::async {
namespace {

using testing::runSync;
using testing::runUntilIdle;

Task<int> leaf(int n) { co_return n * 2; }

// The second await depends on the first: for n = 3, a is 6 and b is 12, giving 18.
Task<int> middle(int n) {
  int a = co_await leaf(n);
  int b = co_await leaf(a);
  co_return a + b;
}

// Throws after a finished await, so the error comes from a body that has already been through a
// nested task. The message is taken by value, so the frame keeps its own copy.
Task<int> failing(std::string message) {
  co_await leaf(1);
  throw std::runtime_error(message);
}

TEST(Task, ChainsValuesThroughNestedAwaits) { EXPECT_EQ(runSync(middle(3)), 6 + 12); }

TEST(Task, IsLazyUntilAwaitedOrLaunched) {
  bool ran = false;
  // State is passed as parameters because a coroutine frame copies its parameters, while captures
  // stay in the closure object and are reached through it.
  auto body = [](bool* flag) -> Task<void> {
    *flag = true;
    co_return;
  };
  Task<void> task = body(&ran);
  EXPECT_FALSE(ran);
  runSync(std::move(task));
  EXPECT_TRUE(ran);
}

TEST(Task, ErrorsPropagateToTheAwaiter) {
  auto catcher = []() -> Task<std::string> {
    try {
      co_await failing("inner failure");
    } catch (const std::runtime_error& e) {
      co_return std::string("caught ") + e.what();
    }
    co_return "not thrown";
  };
  EXPECT_EQ(runSync(catcher()), "caught inner failure");
  EXPECT_THROW(runSync(failing("boom")), std::runtime_error);
  EXPECT_EQ(runSync(ready(5)), 5);
  EXPECT_THROW(runSync(failed<int>(std::make_exception_ptr(std::out_of_range("x")))), std::out_of_range);
}

TEST(Task, ContinuationResumesOnTheMainContextAfterAnotherThreadCompletes) {
  const auto mainThread = std::this_thread::get_id();
  auto body = [](std::thread::id expected) -> Task<bool> {
    Promise<int> promise;
    std::thread worker([promise]() mutable { promise.setValue(7); });
    int value = co_await promise.future();
    // The thread must be joined before the frame ends, since destroying a joinable std::thread
    // terminates the process.
    worker.join();
    co_return value == 7 && std::this_thread::get_id() == expected;
  };
  EXPECT_TRUE(runSync(body(mainThread)));
}

TEST(Task, StartReportsTheOutcome) {
  std::optional<int> value;
  std::string error;
  start(middle(1), [&](Outcome<int> o) { value = o.value(); });
  // describe turns the exception_ptr into its message, here "bad".
  start(failing("bad"), [&](Outcome<int> o) { error = describe(o.error()); });
  runUntilIdle();
  EXPECT_EQ(value, 2 + 4);
  EXPECT_EQ(error, "bad");
}

TEST(Task, SpawnedErrorNobodyHandlesReachesTheCrashHook) {
  testing::CrashCapture crashes;
  spawn(failing("escaped"));
  runUntilIdle();
  EXPECT_EQ(crashes.messages(), std::vector<std::string>{"escaped"});
}

TEST(Task, ExceptionOutOfAMainLoopCallbackReachesTheCrashHook) {
  testing::CrashCapture crashes;
  invokeOnMain([] { throw std::runtime_error("from callback"); });
  bool after = false;
  // Queued behind the throwing callback, so it runs only if the loop survives that exception.
  invokeOnMain([&] { after = true; });
  runUntilIdle();
  EXPECT_EQ(crashes.messages(), std::vector<std::string>{"from callback"});
  EXPECT_TRUE(after);  // the loop went on
}

TEST(Task, FireAndForgetLogsSilentlyIgnoringErrorAndSwallowsIt) {
  testing::CrashCapture crashes;
  log::Capture records("error handler");
  fireAndForget(failing("not important"));
  runUntilIdle();
  const auto all = records.records();
  // An assertion that ends the test, because all[0] is read next.
  ASSERT_EQ(all.size(), 1u);
  const auto& record = all[0];
  EXPECT_EQ(record.level, log::Level::info);
  EXPECT_EQ(record.loggerName, "error handler");
  EXPECT_EQ(record.message, "silently ignoring error");
  EXPECT_EQ(record.error, "not important");
  EXPECT_TRUE(record.stackTrace.empty());
  EXPECT_EQ(crashes.count(), 0u);
}

TEST(Task, CancelledWorkIsNeitherACrashNorLogged) {
  testing::CrashCapture crashes;
  log::Capture records("error handler");
  auto cancelled = []() -> Task<void> {
    co_await leaf(0);
    throw Cancelled();
  };
  // The same cancelled work goes through both launchers: spawn would report another error to the
  // crash hook, and fireAndForget would log it.
  spawn(cancelled());
  fireAndForget(cancelled());
  runUntilIdle();
  EXPECT_EQ(crashes.count(), 0u);
  EXPECT_TRUE(records.records().empty());
}

// Records the moment a coroutine's locals are destroyed. The bool it points to must outlive the
// frame.
struct Flag {
  bool* destroyed;
  ~Flag() { *destroyed = true; }
};

TEST(TaskScope, DestroyingTheScopeDestroysSuspendedTasksWhichNeverResume) {
  testing::FakeClock clock;
  bool resumed = false;
  bool localDestroyed = false;
  auto body = [](testing::FakeClock* c, bool* resumedFlag, bool* destroyedFlag) -> Task<void> {
    Flag flag{destroyedFlag};
    co_await delay(std::chrono::seconds(1), *c);
    *resumedFlag = true;
  };
  {
    TaskScope scope;
    scope.spawn(body(&clock, &resumed, &localDestroyed));
    EXPECT_EQ(scope.active(), 1u);
    EXPECT_EQ(clock.pendingTimers(), 1u);
  }
  EXPECT_TRUE(localDestroyed);
  EXPECT_EQ(clock.pendingTimers(), 0u);  // the wait's timer went with the frame
  // Moves past the 1 s due time, when a timer left behind would have resumed the destroyed frame.
  clock.advance(std::chrono::seconds(2));
  EXPECT_FALSE(resumed);
}

TEST(TaskScope, ATaskCancellingItsOwnScopeStopsAtItsNextSuspension) {
  testing::FakeClock clock;
  auto scope = std::make_unique<TaskScope>();
  int steps = 0;
  // Takes the address of the owning pointer, so the task can destroy the scope it runs in.
  auto body = [](std::unique_ptr<TaskScope>* owner, int* counter, testing::FakeClock* c) -> Task<void> {
    ++*counter;
    owner->reset();  // destroys the scope while this very task runs
    ++*counter;
    co_await delay(std::chrono::seconds(1), *c);
    ++*counter;
  };
  scope->spawn(body(&scope, &steps, &clock));
  // One step before the reset and one after it: the running body goes on to its next co_await, and
  // the third increment behind that wait is not reached.
  EXPECT_EQ(steps, 2);
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(TaskScope, FinishedTasksLeaveTheScope) {
  TaskScope scope;
  Promise<int> promise;
  auto waiter = [](Future<int> f) -> Task<void> { co_await f; };
  scope.spawn(waiter(promise.future()));
  // leaf has nothing to wait for and finishes within spawn, so the count of 1 below is the waiter
  // alone.
  scope.spawn(leaf(1));
  EXPECT_EQ(scope.active(), 1u);
  promise.setValue(1);
  runUntilIdle();
  EXPECT_EQ(scope.active(), 0u);
}

}  // namespace
}  // namespace murmel::async
