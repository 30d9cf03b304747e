/*
 * Checks what a ProviderObserver hears as providers are added, updated and disposed. A
 * RecordingObserver given to a container turns each call into a line of text, and the tests
 * compare the full list, so the order and any surplus event matter as much as the wording. The
 * test keeps its own shared_ptr to the observer and can read the lines after a container is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "murmel/async/promise.h"
#include "murmel/state/state.h"
#include "murmel/testing/main_loop.h"
#include "test_notifiers.h"

namespace murmel::state {
namespace {

using test::CounterNotifier;
using testing::runUntilIdle;

// Writes one line per event, the way a logging observer would.
class RecordingObserver : public ProviderObserver {
 public:
  std::vector<std::string> lines;

  void didAddProvider(const ProviderBase& provider, const ValueView& value, ProviderContainer&) override {
    lines.push_back("added " + label(provider) + " " + value.typeName() + "=" + value.text());
  }
  void didUpdateProvider(const ProviderBase& provider, const ValueView& previous, const ValueView& next,
                         ProviderContainer&) override {
    // The old value is written as plain text only; the type or async detail is added for the new
    // one, as in "0->int=1".
    std::string line = "updated " + label(provider) + " " + previous.text() + "->";
    switch (next.asyncKind()) {
      case AsyncKind::data: line += "loaded " + next.asyncValueText(); break;
      case AsyncKind::error: line += "error " + async::describe(next.asyncError()); break;
      // Plain values and async ones still loading both end up here.
      default: line += next.typeName() + "=" + next.text();
    }
    lines.push_back(line);
  }
  void didDisposeProvider(const ProviderBase& provider, ProviderContainer&) override {
    lines.push_back("disposed " + label(provider));
  }

 private:
  static std::string label(const ProviderBase& p) { return p.name().empty() ? "<unnamed>" : p.name(); }
};

TEST(Observer, AddedUpdatedDisposedInOrder) {
  auto observer = std::make_shared<RecordingObserver>();
  StateNotifierProvider<CounterNotifier> counter([](Ref&) { return std::make_unique<CounterNotifier>(); },
                                                 {.name = "CounterProvider", .autoDispose = true});
  ProviderContainer container({}, {observer});
  {
    auto sub = container.listen(counter, [](const int&) {});
    container.read(counter.notifier()).increment();
    container.read(counter.notifier()).increment();
    container.read(counter.notifier()).set(2);  // no change, no event
  }
  // The subscription ended with the block above, which leaves the autoDispose provider without
  // listeners. Running the loop lets the container drop it before the lines are compared.
  runUntilIdle();
  EXPECT_EQ(observer->lines, (std::vector<std::string>{"added CounterProvider int=0", "updated CounterProvider 0->int=1",
                                                        "updated CounterProvider 1->int=2", "disposed CounterProvider"}));
}

TEST(Observer, AFailedProviderIsNotReported) {
  auto observer = std::make_shared<RecordingObserver>();
  Provider<int> broken([](Ref&) -> int { throw std::runtime_error("no"); }, {.name = "Broken", .autoDispose = true});
  ProviderContainer container({}, {observer});
  // The creator never yields a value, so there is no "added" line, and dropping the failed
  // provider afterwards must not produce a lone "disposed" either.
  EXPECT_THROW((void)container.read(broken), std::runtime_error);
  runUntilIdle();
  EXPECT_FALSE(container.exists(broken));
  EXPECT_TRUE(observer->lines.empty());
}

TEST(Observer, AsynchronousValuesReportLoadedValuesAndErrors) {
  auto observer = std::make_shared<RecordingObserver>();
  // The promises let the test decide when each provider stops loading.
  async::Promise<std::string> good;
  async::Promise<std::string> bad;
  FutureProvider<std::string> loads([&](Ref&) -> async::Task<std::string> { co_return co_await good.future(); },
                                    {.name = "Loads"});
  FutureProvider<std::string> fails([&](Ref&) -> async::Task<std::string> { co_return co_await bad.future(); },
                                    {.name = "Fails"});
  ProviderContainer container({}, {observer});
  (void)container.read(loads);
  (void)container.read(fails);
  // Settled only after both reads, so each provider is first added as loading and then updated
  // once.
  good.setValue("ready");
  bad.setException(std::runtime_error("offline"));
  runUntilIdle();
  EXPECT_EQ(observer->lines,
            (std::vector<std::string>{"added Loads AsyncLoading<String>=AsyncLoading()",
                                      "added Fails AsyncLoading<String>=AsyncLoading()",
                                      "updated Loads AsyncLoading()->loaded ready",
                                      "updated Fails AsyncLoading()->error offline"}));
}

TEST(Observer, ChildScopesAreSeenByTheirOwnAndTheirAncestorsObservers) {
  auto rootObserver = std::make_shared<RecordingObserver>();
  auto childObserver = std::make_shared<RecordingObserver>();
  Provider<int> value([](Ref&) { return 1; }, {.name = "Value"});
  ProviderContainer root({}, {rootObserver});
  {
    // The override makes value live in the child, yet its events also go up to the root's
    // observer.
    ProviderContainer child(root, {value.overrideWithValue(2)}, {childObserver});
    EXPECT_EQ(child.read(value), 2);
  }
  // The child's instance is gone by now; this read builds the root's own from the original
  // creator.
  EXPECT_EQ(root.read(value), 1);
  EXPECT_EQ(childObserver->lines, (std::vector<std::string>{"added Value int=2", "disposed Value"}));
  // The first two lines tell of the child's instance, the last of the root's, which is still alive
  // and so has no "disposed" line. The child's observer hears nothing of it.
  EXPECT_EQ(rootObserver->lines,
            (std::vector<std::string>{"added Value int=2", "disposed Value", "added Value int=1"}));
}

}  // namespace
}  // namespace murmel::state
