/*
 * Checks how a provider reacts when something it watches changes: deferred rebuilds, unchanged
 * values, diamonds, replaced notifiers, disposal and cycles. Typically a test reads or listens
 * through a ProviderContainer, changes a source with set() on its notifier, and calls
 * runUntilIdle() to run the later turn in which dependents rebuild. The build lambdas count or
 * record their runs in locals captured by reference, so those locals are declared before the
 * container and outlive it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "murmel/state/state.h"
#include "murmel/testing/main_loop.h"
#include "test_notifiers.h"

namespace murmel::state {
namespace {

using test::CounterNotifier;
using test::Counts;
using testing::runUntilIdle;

// The lambdas of b and c capture this, so a Chain has to stay where it is while a container may
// still build from it. With a at 1, b is 10 and c is "c10".
struct Chain {
  int bBuilds = 0;
  int cBuilds = 0;
  StateProvider<int> a{[](Ref&) { return 1; }, {.name = "A"}};
  Provider<int> b{[this](Ref& ref) {
                    ++bBuilds;
                    return ref.watch(a) * 10;
                  },
                  {.name = "B"}};
  Provider<std::string> c{[this](Ref& ref) {
                            ++cBuilds;
                            return "c" + std::to_string(ref.watch(b));
                          },
                          {.name = "C"}};
};

TEST(Watch, ChangesFlowThroughAChainOnALaterTurn) {
  Chain chain;
  ProviderContainer container;
  std::vector<std::string> heard;
  auto sub = container.listen(chain.c, [&](const std::string& next) { heard.push_back(next); });
  EXPECT_EQ(container.read(chain.c), "c10");
  container.read(chain.a.notifier()).set(2);
  EXPECT_TRUE(heard.empty());  // dependents are not rebuilt inside the change itself
  runUntilIdle();
  EXPECT_EQ(heard, std::vector<std::string>{"c20"});
  // One build came from listen() and one from the change; the read in between was served from the
  // first.
  EXPECT_EQ(chain.bBuilds, 2);
  EXPECT_EQ(chain.cBuilds, 2);
}

TEST(Watch, AReadBeforeTheNextTurnIsNeverStale) {
  Chain chain;
  ProviderContainer container;
  EXPECT_EQ(container.read(chain.c), "c10");
  container.read(chain.a.notifier()).set(3);
  // The loop has not run since set(3), so the read itself has to bring b and c up to date: 3 * 10
  // gives "c30".
  EXPECT_EQ(container.read(chain.c), "c30");
  runUntilIdle();
  EXPECT_EQ(chain.cBuilds, 2);  // the later turn finds nothing left to do
}

TEST(Watch, UnchangedIntermediateValueStopsThePropagation) {
  StateProvider<int> source([](Ref&) { return 1; });
  // Both 1 and 5 map to true, so the first change ends here and label keeps its value. Only -1
  // turns the result to false and reaches label.
  Provider<bool> isPositive([&](Ref& ref) { return ref.watch(source) > 0; });
  int builds = 0;
  Provider<std::string> label([&](Ref& ref) {
    ++builds;
    return ref.watch(isPositive) ? std::string("positive") : std::string("not positive");
  });
  ProviderContainer container;
  auto sub = container.listen(label, [](const std::string&) {});
  container.read(source.notifier()).set(5);
  runUntilIdle();
  EXPECT_EQ(builds, 1);
  container.read(source.notifier()).set(-1);
  runUntilIdle();
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(container.read(label), "not positive");
}

TEST(Watch, DiamondRebuildsOnceWithoutInconsistentValues) {
  StateProvider<int> root([](Ref&) { return 1; });
  Provider<int> left([&](Ref& ref) { return ref.watch(root) + 1; });
  Provider<int> right([&](Ref& ref) { return ref.watch(root) * 2; });
  // One entry per run of bottom, holding the two inputs that run saw.
  std::vector<std::pair<int, int>> seen;
  Provider<int> bottom([&](Ref& ref) {
    int l = ref.watch(left);
    int r = ref.watch(right);
    seen.emplace_back(l, r);
    return l + r;
  });
  ProviderContainer container;
  auto sub = container.listen(bottom, [](const int&) {});
  container.read(root.notifier()).set(10);
  runUntilIdle();
  // With root at 1 the inputs are 1 + 1 and 1 * 2, with root at 10 they are 10 + 1 and 10 * 2. A
  // pair such as {11, 2} would mean bottom ran between the rebuilds of its inputs, and a third
  // entry that it ran twice.
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 2}, {11, 20}}));
}

TEST(Watch, NotifierIsMadeAnewWhenAWatchedProviderChanges) {
  Counts counts;
  StateProvider<int> start([](Ref&) { return 5; });
  // Watching start inside the creator ties the notifier object itself to start, so a change there
  // replaces the object instead of setting its state.
  StateNotifierProvider<CounterNotifier> counter(
      [&](Ref& ref) { return std::make_unique<CounterNotifier>(ref.watch(start), &counts); });
  ProviderContainer container;
  std::vector<int> heard;
  auto sub = container.listen(counter, [&](const int& next) { heard.push_back(next); });
  container.read(counter.notifier()).increment();
  container.read(start.notifier()).set(100);
  runUntilIdle();
  EXPECT_EQ(counts.created, 2);
  // The container still holds the second notifier at this point.
  EXPECT_EQ(counts.destroyed, 1);
  // increment() takes the first notifier from 5 to 6. That count goes with it, and the replacement
  // begins at 100.
  EXPECT_EQ(heard, (std::vector<int>{6, 100}));
}

TEST(Watch, WatchingTheNotifierRebuildsOnlyWhenTheNotifierIsReplaced) {
  StateProvider<int> start([](Ref&) { return 0; });
  StateNotifierProvider<CounterNotifier> counter(
      [&](Ref& ref) { return std::make_unique<CounterNotifier>(ref.watch(start)); });
  int builds = 0;
  Provider<CounterNotifier*> handle([&](Ref& ref) {
    ++builds;
    return &ref.watch(counter.notifier());
  });
  ProviderContainer container;
  auto sub = container.listen(handle, [](CounterNotifier* const&) {});
  // This changes the counter's state from 0 to 1 but leaves the same notifier in place, so handle
  // has no reason to rebuild.
  container.read(counter.notifier()).increment();
  runUntilIdle();
  EXPECT_EQ(builds, 1);
  container.read(start.notifier()).set(7);
  runUntilIdle();
  EXPECT_EQ(builds, 2);
  // Had handle kept its first result, it would now hold the address of a destroyed notifier.
  EXPECT_EQ(container.read(handle), &container.read(counter.notifier()));
}

TEST(Ref, ListenOnDisposeAndTheEndOfABuild) {
  StateProvider<int> source([](Ref&) { return 0; });
  StateProvider<int> trigger([](Ref&) { return 0; });
  std::vector<std::string> events;
  Provider<int> watcher([&](Ref& ref) {
    // Each change of trigger causes a new build, and the value is captured to tell which build
    // wrote an event.
    int generation = ref.watch(trigger);
    // listen() reacts to source without making it a reason to rebuild, and the listener lasts only
    // as long as this build.
    ref.listen(source, [&events, generation](const int* previous, const int& next) {
      events.push_back("gen" + std::to_string(generation) + ":" + std::to_string(previous ? *previous : -1) + "->" +
                       std::to_string(next));
    });
    ref.onDispose([&events, generation] { events.push_back("dispose gen" + std::to_string(generation)); });
    return generation;
  });
  ProviderContainer container;
  auto sub = container.listen(watcher, [](const int&) {});
  container.read(source.notifier()).set(1);  // heard at once, by generation 0
  container.read(trigger.notifier()).set(1);
  runUntilIdle();
  container.read(source.notifier()).set(2);  // only the new build listens
  // A "gen0:1->2" entry would mean the first build's listener had outlived its disposal.
  EXPECT_EQ(events, (std::vector<std::string>{"gen0:0->1", "dispose gen0", "gen1:1->2"}));
}

TEST(Ref, InvalidateAndRefreshRebuild) {
  int builds = 0;
  Provider<int> counted([&](Ref&) { return ++builds; });
  ProviderContainer container;
  EXPECT_EQ(container.read(counted), 1);
  container.invalidate(counted);
  EXPECT_EQ(builds, 1);  // not at once
  runUntilIdle();
  EXPECT_EQ(builds, 2);
  // refresh() rebuilds during the call and returns the new value, without waiting for a turn as
  // invalidate() does.
  EXPECT_EQ(container.refresh(counted), 3);
  ProviderContainer empty;
  empty.invalidate(counted);  // nothing lives there: nothing is created
  EXPECT_FALSE(empty.exists(counted));
}

// logout() changes the session its own provider watches. A rebuild inside that set() would destroy
// the notifier while its method is still running, and the setState() after it would use a dead
// object.
TEST(Ref, ANotifierChangingWhatItsOwnProviderWatchesIsNotDestroyedUnderItsFeet) {
  StateProvider<int> session([](Ref&) { return 0; });
  class LogoutNotifier : public StateNotifier<int> {
   public:
    // The watch in the base initializer registers session as a dependency of the provider being
    // built. The Ref is kept because logout() needs it long after construction.
    LogoutNotifier(Ref& ref, const StateProvider<int>& watched)
        : StateNotifier(ref.watch(watched)), ref_(ref), watched_(watched) {}
    void logout() {
      ref_.read(watched_.notifier()).set(state() + 1);
      setState(-1);  // still alive here: the rebuild comes on a later turn
    }

   private:
    Ref& ref_;
    StateProvider<int> watched_;
  };
  StateNotifierProvider<LogoutNotifier> logout(
      [&](Ref& ref) { return std::make_unique<LogoutNotifier>(ref, session); });
  ProviderContainer container;
  auto sub = container.listen(logout, [](const int&) {});
  container.read(logout.notifier()).logout();
  runUntilIdle();
  // The session became 0 + 1, while the -1 was state of the old notifier and went with it.
  EXPECT_EQ(container.read(logout), 1);  // the new notifier starts from the new session
}

TEST(Ref, ADependencyCycleIsAnErrorNotAHang) {
  struct Cycle {
    // The lambda reaches b through this only when it runs, so naming a member declared further
    // down is fine.
    Provider<int> a{[this](Ref& ref) { return ref.watch(b) + 1; }};
    Provider<int> b{[this](Ref& ref) { return ref.watch(a) + 1; }};
  } cycle;
  ProviderContainer container;
  // Reading a watches b, which watches a again before a has a value. Without detection this would
  // recurse until the stack ran out.
  EXPECT_THROW((void)container.read(cycle.a), std::logic_error);
}

}  // namespace
}  // namespace murmel::state
