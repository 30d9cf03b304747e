/*
 * Attaches the logger to a container as an observer and compares the captured log, line for line,
 * with the expected text. The tests drive a synchronous notifier, an unnamed provider and two
 * asynchronous providers, one of which fails. The asynchronous results and the automatic disposal
 * need the main loop to run before the records are compared.
 */
#include "murmel/provider_logger/provider_logger.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "murmel/async/promise.h"
#include "murmel/state/state.h"
#include "murmel/testing/main_loop.h"

namespace murmel {
// Outside the anonymous namespace: coroutine frames over it must not have internal linkage.
struct Loaded {
  int answer;
  [[nodiscard]] std::string toString() const { return "Loaded(answer: " + std::to_string(answer) + ")"; }
};

namespace {

class Counter : public state::StateNotifier<int> {
 public:
  Counter() : StateNotifier(0) {}
  void increment() { setState(state() + 1); }
};

class ProviderLoggerTest : public ::testing::Test {
 protected:
  // Flattens each record to "LEVEL message", with " | error" added only when there is one, so a
  // single comparison covers level, text, error and order.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& record : capture.records()) {
      out.push_back(std::string(log::levelName(record.level)) + " " + record.message +
                    (record.error.empty() ? "" : " | " + record.error));
    }
    return out;
  }
  // Declared before the container, so the capture is in place before any provider can be logged
  // and outlasts the container.
  log::Capture capture{"providers"};
  state::ProviderContainer container{{}, {std::make_shared<ProviderLogger>(log::Logger::get("providers"))}};
};

TEST_F(ProviderLoggerTest, ANamedProviderIsAddedUpdatedAndDisposed) {
  state::StateNotifierProvider<Counter> counter([](state::Ref&) { return std::make_unique<Counter>(); },
                                                {.name = "CounterProvider", .autoDispose = true});
  {
    // The subscription keeps the auto-dispose provider alive through both increments; the end of
    // the block releases it.
    auto sub = container.listen(counter, [](const int&) {});
    container.read(counter.notifier()).increment();
    container.read(counter.notifier()).increment();
  }
  // Disposal does not happen inside the block's end but on the loop, so it must run before the
  // comparison.
  testing::runUntilIdle();
  const std::string type = "AutoDisposeStateNotifierProvider<Counter, int>";
  // The second line shows "int" and not the count, since only asynchronous data is written out by
  // value.
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "INFO added    \"CounterProvider\" " + type + "\n         int",
                         "INFO updated  \"CounterProvider\" " + type + "\n         int",
                         "INFO updated  \"CounterProvider\" " + type + "\n         int",
                         "INFO disposed \"CounterProvider\" " + type,
                     }));
}

// Covers creation as well as an update: reading the notifier adds the provider, and set(2) then
// changes its value.
TEST_F(ProviderLoggerTest, UnnamedProvidersWriteNothing) {
  state::StateProvider<int> anonymous([](state::Ref&) { return 1; });
  container.read(anonymous.notifier()).set(2);
  EXPECT_TRUE(capture.records().empty());
}

TEST_F(ProviderLoggerTest, AsynchronousValuesShowWhatTheyLoadedOrHowTheyFailed) {
  // The promises hold both providers in their loading state until the test settles them. They are
  // declared first because the provider functions refer to them.
  async::Promise<Loaded> answer;
  async::Promise<Loaded> failure;
  state::FutureProvider<Loaded> good([&](state::Ref&) -> async::Task<Loaded> { co_return co_await answer.future(); },
                                     {.name = "GoodProvider"});
  state::FutureProvider<Loaded> bad([&](state::Ref&) -> async::Task<Loaded> { co_return co_await failure.future(); },
                                    {.name = "BadProvider"});
  (void)container.read(good);
  (void)container.read(bad);
  // Settled only after both reads, so the "added" records show AsyncLoading. The failure then
  // gives an "updated" record with its type name, followed by the warning that carries "no
  // network".
  answer.setValue(Loaded{42});
  failure.setException(std::runtime_error("no network"));
  testing::runUntilIdle();
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "INFO added    \"GoodProvider\" FutureProvider<Loaded>\n         AsyncLoading<Loaded>",
                         "INFO added    \"BadProvider\" FutureProvider<Loaded>\n         AsyncLoading<Loaded>",
                         "INFO updated  \"GoodProvider\" FutureProvider<Loaded>\n         Loaded(answer: 42)",
                         "INFO updated  \"BadProvider\" FutureProvider<Loaded>\n         AsyncError<Loaded>",
                         "WARNING async error | no network",
                     }));
}

}  // namespace
}  // namespace murmel
