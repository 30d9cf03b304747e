/*
 * Pins down when an auto-dispose provider goes away: on a later loop turn, once nothing listens to
 * it, depends on it or keeps it alive. The tests add or drop such users, call runUntilIdle() so
 * that the queued check runs, and then ask exists(), which does not create the provider. In the
 * timed cases the fake clock closes the keep-alive link, and the loop turn after it does the
 * removal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "murmel/state/state.h"
#include "murmel/testing/fake_clock.h"
#include "murmel/testing/main_loop.h"
#include "test_notifiers.h"

namespace murmel::state {
namespace {

using namespace std::chrono_literals;
using test::CounterNotifier;
using test::Counts;
using testing::runUntilIdle;

// Counts what happens to one provider and its notifiers. The lambdas capture this, so the object
// must not move and has to outlive the container; the tests declare it first for that reason.
struct Tracked {
  Counts counts;
  int disposeCallbacks = 0;
  StateNotifierProvider<CounterNotifier> provider{[this](Ref& ref) {
                                                    ref.onDispose([this] { ++disposeCallbacks; });
                                                    return std::make_unique<CounterNotifier>(0, &counts);
                                                  },
                                                  {.name = "Tracked", .autoDispose = true}};
};

TEST(AutoDispose, AProviderReadWithoutListenersGoesOnTheNextTurn) {
  Tracked t;
  ProviderContainer container;
  // A read builds the provider but registers no listener, so the dispose check is queued right at
  // creation.
  EXPECT_EQ(container.read(t.provider), 0);
  EXPECT_TRUE(container.exists(t.provider));
  runUntilIdle();
  EXPECT_FALSE(container.exists(t.provider));
  EXPECT_EQ(t.disposeCallbacks, 1);
  EXPECT_EQ(t.counts.destroyed, 1);
}

TEST(AutoDispose, ReadThenListenedAtOnceStaysUntilTheLastListenerLeaves) {
  Tracked t;
  ProviderContainer container;
  // The increment marks this notifier: a later value of 1 shows it survived, while a rebuilt one
  // would start at 0.
  container.read(t.provider.notifier()).increment();
  auto first = container.listen(t.provider, [](const int&) {});
  auto second = container.listen(t.provider, [](const int&) {});
  runUntilIdle();
  EXPECT_TRUE(container.exists(t.provider));
  first.close();
  runUntilIdle();
  EXPECT_TRUE(container.exists(t.provider));
  EXPECT_EQ(container.read(t.provider), 1);  // the same notifier all along
  second.close();
  runUntilIdle();
  EXPECT_FALSE(container.exists(t.provider));
  EXPECT_EQ(container.read(t.provider), 0);  // a fresh one next time
  // One notifier from the first read and one from the read after disposal.
  EXPECT_EQ(t.counts.created, 2);
}

TEST(AutoDispose, NonAutoDisposeProvidersLiveAsLongAsTheirContainer) {
  int disposed = 0;
  Provider<int> kept([&](Ref& ref) {
    ref.onDispose([&] { ++disposed; });
    return 1;
  });
  {
    ProviderContainer container;
    (void)container.read(kept);
    runUntilIdle();
    EXPECT_TRUE(container.exists(kept));
  }
  // The container's destructor disposes the element, and that runs the callback exactly once.
  EXPECT_EQ(disposed, 1);
}

TEST(AutoDispose, AnUnwatchedDependencyGoesWithItsLastDependent) {
  std::vector<std::string> disposed;
  Provider<int> base(
      [&](Ref& ref) {
        ref.onDispose([&] { disposed.push_back("base"); });
        return 1;
      },
      {.autoDispose = true});
  Provider<int> top(
      [&](Ref& ref) {
        ref.onDispose([&] { disposed.push_back("top"); });
        // The watch makes top a dependent of base, and that edge is all that keeps base, which has
        // no listener.
        return ref.watch(base) + 1;
      },
      {.autoDispose = true});
  ProviderContainer container;
  auto sub = container.listen(top, [](const int&) {});
  runUntilIdle();
  EXPECT_TRUE(container.exists(base));
  sub.close();
  runUntilIdle();
  // The order is fixed: disposing top removes its edge to base, which queues a check for base that
  // the same flush handles.
  EXPECT_EQ(disposed, (std::vector<std::string>{"top", "base"}));
}

TEST(KeepAlive, AnOpenLinkKeepsTheProviderUntilClosed) {
  KeepAliveLink link;
  Provider<int> held(
      [&](Ref& ref) {
        // Stored outside the build so that the test can close it later; until then the provider
        // stays without any listener.
        link = ref.keepAlive();
        return 1;
      },
      {.autoDispose = true});
  ProviderContainer container;
  (void)container.read(held);
  runUntilIdle();
  EXPECT_TRUE(container.exists(held));
  EXPECT_TRUE(link.active());
  link.close();
  // Closing the link only queues the check, so the provider is gone after this turn and not
  // before.
  runUntilIdle();
  EXPECT_FALSE(container.exists(held));
  EXPECT_FALSE(link.active());
  link.close();  // closing twice is harmless
}

// Every build starts a new 300 s hold on the fake clock, and builds tells whether the provider had
// to be made again.
struct Cached {
  explicit Cached(testing::FakeClock& c) : clock(c) {}
  testing::FakeClock& clock;
  int builds = 0;
  StateNotifierProvider<CounterNotifier> provider{[this](Ref& ref) {
                                                    ++builds;
                                                    keepAliveFor(ref, 300s, clock);
                                                    return std::make_unique<CounterNotifier>();
                                                  },
                                                  {.name = "TrendsProvider", .autoDispose = true}};
};

TEST(KeepAliveFor, KeepsAliveWithoutListenersUntilTheTimeIsUp) {
  testing::FakeClock clock;
  Cached cached(clock);
  ProviderContainer container;
  container.read(cached.provider.notifier()).increment();
  runUntilIdle();
  // At 299 s of 300 s the link is still open; the single second added below reaches the limit and
  // closes it.
  clock.advance(299s);
  runUntilIdle();
  EXPECT_EQ(container.read(cached.provider), 1);  // still the same notifier
  clock.advance(1s);
  runUntilIdle();
  EXPECT_FALSE(container.exists(cached.provider));
  EXPECT_EQ(cached.builds, 1);
}

TEST(KeepAliveFor, AfterTheTimeAListenerStillKeepsItAndItsLeavingEndsIt) {
  testing::FakeClock clock;
  Cached cached(clock);
  ProviderContainer container;
  auto sub = container.listen(cached.provider, [](const int&) {});
  // 400 s is past the 300 s hold, so from here on the listener alone keeps the provider.
  clock.advance(400s);
  runUntilIdle();
  EXPECT_TRUE(container.exists(cached.provider));
  sub.close();
  runUntilIdle();
  EXPECT_FALSE(container.exists(cached.provider));
}

TEST(KeepAliveFor, AListenerLeavingEarlyDoesNotShortenTheTime) {
  testing::FakeClock clock;
  Cached cached(clock);
  ProviderContainer container;
  {
    auto sub = container.listen(cached.provider, [](const int&) {});
    clock.advance(10s);
  }
  runUntilIdle();
  EXPECT_TRUE(container.exists(cached.provider));
  // 10 s with the listener and 290 s without make the full 300 s, counted from the build and not
  // from the listener's leaving.
  clock.advance(290s);
  runUntilIdle();
  EXPECT_FALSE(container.exists(cached.provider));
}

TEST(KeepAliveFor, TheTimerGoesWhenTheProviderGoesEarlier) {
  testing::FakeClock clock;
  Cached cached(clock);
  {
    ProviderContainer container;
    (void)container.read(cached.provider);
    EXPECT_EQ(clock.pendingTimers(), 1u);
  }
  // Destroying the container disposes the provider long before 300 s, and its dispose callback
  // cancels the timer.
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

}  // namespace
}  // namespace murmel::state
