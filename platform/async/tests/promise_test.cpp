/*
 * Checks how a promise hands its one result to tasks waiting on its futures. The tests complete it
 * from a callback, from another thread, before anyone waits, twice, or not at all, and then turn
 * the main loop to see what the waiter gets.
 */
#include "murmel/async/promise.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "murmel/testing/main_loop.h"

namespace murmel::async {
namespace {

using testing::runSync;
using testing::runUntilIdle;

// Wraps a future in a task so that start and runSync can drive it; the coroutine frame owns the
// future.
template <typename T>
Task<T> await(Future<T> future) {
  co_return co_await future;
}

TEST(Promise, BridgesACallbackToAnAwaitingTask) {
  Promise<std::string> promise;
  std::optional<std::string> got;
  start(await(promise.future()), std::function<void(Outcome<std::string>)>([&](Outcome<std::string> o) { got = o.value(); }));
  runUntilIdle();
  EXPECT_FALSE(got.has_value());  // still waiting
  std::function<void(std::string)> callback = [promise](std::string body) mutable { promise.setValue(std::move(body)); };
  callback("reply body");
  EXPECT_FALSE(got.has_value());  // resumes on a later turn, never inside the callback
  runUntilIdle();
  EXPECT_EQ(got, "reply body");
}

TEST(Promise, CompletionFromAnotherThread) {
  Promise<int> promise;
  // The thread has ended before the future is taken, so the value has to be kept until somebody
  // awaits it.
  std::thread([promise]() mutable { promise.setValue(41); }).join();
  EXPECT_EQ(runSync(await(promise.future())), 41);
}

TEST(Promise, ErrorsReachTheAwaiterAndTheFirstCompletionWins) {
  Promise<int> promise;
  EXPECT_TRUE(promise.setException(std::runtime_error("refused")));
  // The refused second completion leaves the stored error in place, which the await below shows.
  EXPECT_FALSE(promise.setValue(1));
  EXPECT_TRUE(promise.done());
  try {
    runSync(await(promise.future()));
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "refused");
  }
}

TEST(Promise, DroppingEveryCopyWithoutAResultBreaksIt) {
  // Declared outside the block so that it outlives both copies of the promise.
  std::optional<Future<int>> future;
  {
    Promise<int> promise;
    future.emplace(promise.future());
    Promise<int> copy = promise;  // copies share the completion
  }
  EXPECT_THROW(runSync(await(*future)), BrokenPromise);
}

TEST(Promise, SeveralWaitersOfACopyableValueAndOneOfAMoveOnlyValue) {
  Promise<std::string> shared;
  int heard = 0;
  // Each round takes its own future from the same promise, and each waiter must receive the full
  // text.
  for (int i = 0; i < 3; ++i) {
    start(await(shared.future()), std::function<void(Outcome<std::string>)>([&](Outcome<std::string> o) {
            if (o.value() == "all") ++heard;
          }));
  }
  shared.setValue("all");
  runUntilIdle();
  EXPECT_EQ(heard, 3);

  // A unique_ptr cannot be copied, so the value has to be moved out to its single waiter.
  Promise<std::unique_ptr<int>> unique;
  unique.setValue(std::make_unique<int>(5));
  EXPECT_EQ(*runSync(await(unique.future())), 5);

  Promise<void> done;
  done.setValue();
  EXPECT_NO_THROW(runSync(await(done.future())));
}

}  // namespace
}  // namespace murmel::async
