/*
 * Exercises asynchronous providers through loading, success, failure, rebuild and disposal. Loads
 * are held open by promises or by a fake clock, so a test chooses the moment one ends and can look
 * at the state before and after. With promises, runUntilIdle() then lets the waiting work
 * continue. Subscriptions are held in local variables, because dropping one ends the listening.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "murmel/async/delay.h"
#include "murmel/async/promise.h"
#include "murmel/state/state.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/main_loop.h"

namespace murmel::state {
namespace {

using namespace std::chrono_literals;
using testing::runUntilIdle;

TEST(AsyncValue, WhenMapAndEquality) {
  auto loading = AsyncValue<int>::loading();
  auto data = AsyncValue<int>::data(3);
  auto error = AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("x")), "stack");
  auto text = [](const AsyncValue<int>& v) {
    return v.when([](const int& n) { return "data " + std::to_string(n); },
                  [](std::exception_ptr e, const std::string& stack) { return "error " + async::describe(e) + " " + stack; },
                  [] { return std::string("loading"); });
  };
  EXPECT_EQ(text(loading), "loading");
  EXPECT_EQ(text(data), "data 3");
  EXPECT_EQ(text(error), "error x stack");
  EXPECT_EQ(data.map([](const AsyncData<int>& d) { return d.value; }, [](const AsyncError&) { return -1; },
                     [](const AsyncLoading&) { return 0; }),
            3);
  EXPECT_EQ(data.whenData([](int n) { return std::to_string(n * 2); }).value(), "6");
  EXPECT_TRUE(error.whenData([](int n) { return n; }).hasError());
  EXPECT_EQ(data.valueOrNull() ? *data.valueOrNull() : 0, 3);
  EXPECT_EQ(loading.valueOrNull(), nullptr);
  EXPECT_THROW((void)loading.value(), std::logic_error);
  // The stored exception itself is rethrown, hence its own type here; a loading value has none to
  // rethrow and gives a logic_error.
  EXPECT_THROW((void)error.value(), std::runtime_error);
  EXPECT_EQ(data, AsyncValue<int>::data(3));
  EXPECT_NE(data, loading);
  EXPECT_EQ(error, error);
  // The message is the same, but this is another exception object and has no stack text, so the
  // two are unequal.
  EXPECT_NE(error, AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("x"))));
}

TEST(FutureProvider, LoadingThenDataOrErrorIncludingSynchronousFailures) {
  async::Promise<int> promise;
  FutureProvider<int> answer([&](Ref&) -> async::Task<int> { co_return co_await promise.future(); });
  FutureProvider<int> immediate([](Ref&) -> async::Task<int> { co_return 7; });
  // With no co_await or co_return this lambda is no coroutine, so the exception leaves the call
  // itself before any task exists.
  FutureProvider<int> throwsAtOnce([](Ref&) -> async::Task<int> { throw std::runtime_error("at once"); });
  ProviderContainer container;
  std::vector<std::string> kinds;
  // The final true asks for an immediate call, which records "?" for the loading state; "42"
  // follows once the promise is answered.
  auto sub = container.listen(
      answer, [&](const AsyncValue<int>& v) { kinds.push_back(v.hasValue() ? std::to_string(v.value()) : "?"); }, true);
  EXPECT_TRUE(container.read(answer).isLoading());
  promise.setValue(42);
  runUntilIdle();
  EXPECT_EQ(container.read(answer).value(), 42);
  EXPECT_EQ(kinds, (std::vector<std::string>{"?", "42"}));
  EXPECT_EQ(container.read(immediate).value(), 7);  // finished without waiting: its first value is the data
  EXPECT_TRUE(container.read(throwsAtOnce).hasError());
}

TEST(FutureProvider, ARebuildDropsTheRunningLoad) {
  StateProvider<int> query([](Ref&) { return 1; });
  std::vector<async::Promise<std::string>> pending;
  FutureProvider<std::string> search([&](Ref& ref) -> async::Task<std::string> {
    int q = ref.watch(query);
    // Each build adds one promise, so the size of pending counts builds and an index chooses which
    // build to answer.
    pending.emplace_back();
    // Taken into a local before waiting, since a second build grows the vector and may move the
    // promises in it.
    auto future = pending.back().future();
    std::string result = co_await future;
    co_return std::to_string(q) + ":" + result;
  });
  ProviderContainer container;
  auto sub = container.listen(search, [](const AsyncValue<std::string>&) {});
  // Changing the watched query makes search build again while its first load is still waiting.
  container.read(query.notifier()).set(2);
  runUntilIdle();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_TRUE(container.read(search).isLoading());
  // Answers the dropped first build. Had it survived, the state would now be "1:stale" instead of
  // loading.
  pending[0].setValue("stale");
  runUntilIdle();
  EXPECT_TRUE(container.read(search).isLoading());
  pending[1].setValue("fresh");
  runUntilIdle();
  EXPECT_EQ(container.read(search).value(), "2:fresh");
}

// Waits one second on the fake clock, then fails for an empty name or returns the name with "@" in
// front. The clock and the counter belong to the test and must outlive the notifier.
class ProfileNotifier : public AsyncNotifier<std::string> {
 public:
  ProfileNotifier(std::string name, testing::FakeClock& clock, int* builds)
      : name_(std::move(name)), clock_(clock), builds_(builds) {}

 protected:
  async::Task<std::string> build() override {
    // Counted before the wait, so a load that is dropped halfway counts as well.
    ++*builds_;
    co_await async::delay(1s, clock_);
    if (name_.empty()) throw std::invalid_argument("no such user");
    co_return "@" + name_;
  }

 private:
  std::string name_;
  testing::FakeClock& clock_;
  int* builds_;
};

TEST(AsyncNotifierProvider, BuildFillsTheStateAndLoadReloads) {
  testing::FakeClock clock;
  int builds = 0;
  // The name is the family argument: "ann" and "" get separate notifiers, while repeated calls
  // with "ann" reach the same one.
  Family<AsyncNotifierProvider<ProfileNotifier>, std::string> profile(
      [&](Ref&, const std::string& name) { return std::make_unique<ProfileNotifier>(name, clock, &builds); },
      {.name = "userPageNotifierProvider", .autoDispose = true});
  ProviderContainer container;
  auto sub = container.listen(profile("ann"), [](const AsyncValue<std::string>&) {});
  auto failing = container.listen(profile(""), [](const AsyncValue<std::string>&) {});
  EXPECT_TRUE(container.read(profile("ann")).isLoading());
  // One step ends both waits, giving data for "ann" and the exception for the empty name.
  clock.advance(1s);
  EXPECT_EQ(container.read(profile("ann")).value(), "@ann");
  EXPECT_TRUE(container.read(profile("")).hasError());
  container.read(profile("ann").notifier()).load();
  // The reload goes back to loading at once and needs another second on the clock.
  EXPECT_TRUE(container.read(profile("ann")).isLoading());
  clock.advance(1s);
  EXPECT_EQ(container.read(profile("ann")).value(), "@ann");
  // The first builds of "ann" and of the empty name, plus the reload of "ann", make 3.
  EXPECT_EQ(builds, 3);
  // The type name reflects the autoDispose option and shows std::string as String; the name given
  // in the options plays no part in it.
  EXPECT_EQ(profile("ann").base().typeName(), "AutoDisposeAsyncNotifierProvider<ProfileNotifier, String>");
}

TEST(AsyncNotifierProvider, DisposalWhileLoadingDropsTheLoad) {
  testing::FakeClock clock;
  int builds = 0;
  AsyncNotifierProvider<ProfileNotifier> profile(
      [&](Ref&) { return std::make_unique<ProfileNotifier>("bob", clock, &builds); }, {.autoDispose = true});
  ProviderContainer container;
  {
    // The only subscription ends with this block, while the load still has its whole second to
    // wait.
    auto sub = container.listen(profile, [](const AsyncValue<std::string>&) {});
  }
  runUntilIdle();
  EXPECT_FALSE(container.exists(profile));
  EXPECT_EQ(clock.pendingTimers(), 0u);  // the load's wait went with the notifier
  // Moves well past the load's one second, when a surviving wait would have resumed in the
  // destroyed notifier.
  clock.advance(5s);
}

}  // namespace
}  // namespace murmel::state
