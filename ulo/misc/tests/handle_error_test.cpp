/*
 * Sends small coroutines that succeed or throw through handleError, runs them to the end with
 * runSync, and checks what comes back and how often the callback ran. Log captures show what was
 * written, or that nothing was.
 */
#include "ulo/misc/handle_error.h"

#include <gtest/gtest.h>

#include "murmel/log/logger.h"
#include "murmel/testing/main_loop.h"
#include "ulo/misc/is_test.h"

namespace ulo {
namespace {

using murmel::async::Task;
using murmel::testing::runSync;

Task<int> succeeds() {
  co_return 7;
}
// The co_return after the throw is never reached, but it makes the function a coroutine. Without
// it the exception would leave the plain call fails(), before handleError had a task to await.
Task<int> fails() {
  throw std::runtime_error("boom");
  co_return 0;
}
Task<void> failsVoid() {
  throw std::runtime_error("void boom");
  co_return;
}

TEST(HandleError, OnFailureCallsTheCallbackOnceAndYieldsNoValue) {
  int calls = 0;
  std::string seen;
  const auto result = runSync(handleError(fails(), [&](std::exception_ptr e, const std::string&) {
    ++calls;
    try {
      // An exception_ptr gives no access to its error, so it is rethrown and the text is read in
      // the catch.
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      seen = ex.what();
    }
  }));
  EXPECT_EQ(result, std::nullopt);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, "boom");
}

TEST(HandleError, WithoutACallbackAFailureIsDroppedSilently) {
  murmel::log::Capture capture;
  EXPECT_EQ(runSync(handleError(fails())), std::nullopt);
  EXPECT_NO_THROW(runSync(handleError(failsVoid())));
  EXPECT_TRUE(capture.records().empty());
}

TEST(HandleError, OnSuccessYieldsTheValueAndNeverCallsTheCallback) {
  int calls = 0;
  EXPECT_EQ(runSync(handleError(succeeds(), [&](std::exception_ptr, const std::string&) { ++calls; })), 7);
  EXPECT_EQ(calls, 0);
}

TEST(HandleError, ACallbackThatThrowsFailsTheResult) {
  // handleError calls the callback after its own try block has ended, so the logic_error is not
  // caught there and takes the place of the original runtime_error.
  EXPECT_THROW(
      runSync(handleError(
          fails(), [](std::exception_ptr, const std::string&) { throw std::logic_error("callback broke"); })),
      std::logic_error);
}

TEST(HandleError, WorksOnFutures) {
  murmel::async::Promise<int> promise;
  // The promise has failed before anything awaits it; the co_await in handleError must still throw
  // inside its try block.
  promise.setException(std::runtime_error("late"));
  int calls = 0;
  EXPECT_EQ(runSync(handleError(promise.future(), [&](std::exception_ptr, const std::string&) { ++calls; })),
            std::nullopt);
  EXPECT_EQ(calls, 1);
}

TEST(LogErrorHandler, LogsSilentlyIgnoringErrorAtInfoOnTheErrorHandlerLogger) {
  murmel::log::Capture capture("error handler");
  logErrorHandler(std::make_exception_ptr(std::runtime_error("palette failed")), "trace");
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0].level, murmel::log::Level::info);
  EXPECT_EQ(records[0].message, "silently ignoring error");
  EXPECT_NE(records[0].error.find("palette failed"), std::string::npos);
  // The "trace" passed above must not turn up in the record.
  EXPECT_TRUE(records[0].stackTrace.empty());
  // ErrorCallback passes both arguments itself, so the handler's default for the stack trace plays
  // no part here.
  EXPECT_EQ(runSync(handleError(fails(), logErrorHandler)), std::nullopt);
}

TEST(IsTest, IsSetUnderTheTestRunner) {
  EXPECT_TRUE(isTest());
}

}  // namespace
}  // namespace ulo
