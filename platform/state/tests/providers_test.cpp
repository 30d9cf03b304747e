/*
 * Checks the basic behaviour of providers: caching, change notification, held errors, families and
 * type names. A provider only describes how to create something, while the container holds the
 * instance, so the tests read through containers and count creator calls to tell a cached value
 * from a new one. Notifiers are driven directly, and their listeners are called during the change
 * itself, which is why no test here runs the main loop.
 */
#include "murmel/state/state.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "murmel/testing/main_loop.h"
#include "test_notifiers.h"

namespace murmel::state {
namespace {

using test::CounterNotifier;
using test::Counts;

TEST(Provider, CreatesOnceAndCachesItsValue) {
  int calls = 0;
  Provider<std::string> greeting([&calls](Ref&) {
    ++calls;
    return std::string("hello");
  });
  ProviderContainer container;
  EXPECT_EQ(container.read(greeting), "hello");
  EXPECT_EQ(container.read(greeting), "hello");
  EXPECT_EQ(calls, 1);
  ProviderContainer other;  // another container has its own instance
  EXPECT_EQ(other.read(greeting), "hello");
  EXPECT_EQ(calls, 2);
}

TEST(StateProvider, SetAndUpdateNotifyListenersWithPreviousAndNext) {
  StateProvider<int> count([](Ref&) { return 1; });
  ProviderContainer container;
  std::vector<std::pair<int, int>> heard;
  // The previous value comes as a pointer because there may be none; -1 marks that case.
  auto sub = container.listen(count, [&](const int* previous, const int& next) {
    heard.emplace_back(previous ? *previous : -1, next);
  });
  container.read(count.notifier()).set(5);
  // 5 * 2 gives 10, which is what makes the set(10) below a change to an equal value.
  container.read(count.notifier()).update([](int v) { return v * 2; });
  container.read(count.notifier()).set(10);  // equal: nobody is told
  EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{1, 5}, {5, 10}}));
  EXPECT_EQ(container.read(count), 10);
}

TEST(StateNotifierProvider, ListenersHearRealChangesOnlyAndSubscriptionsEnd) {
  StateNotifierProvider<CounterNotifier> counter([](Ref&) { return std::make_unique<CounterNotifier>(); });
  ProviderContainer container;
  std::vector<int> heard;
  // The final true delivers the current value during listen(), which is where the leading 0 in
  // heard comes from.
  auto sub = container.listen(counter, [&](const int& next) { heard.push_back(next); }, true);
  auto& notifier = container.read(counter.notifier());
  notifier.increment();
  notifier.set(1);  // no change
  notifier.increment();
  sub.close();
  // The notifier outlives the subscription: the state still goes from 2 to 3, but heard ends at 2.
  notifier.increment();
  EXPECT_EQ(heard, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(container.read(counter), 3);
}

// Has no operator== on purpose of the test below, so two states cannot be compared.
struct Unequal {
  int value;
};

class UnequalNotifier : public StateNotifier<Unequal> {
 public:
  UnequalNotifier() : StateNotifier(Unequal{0}) {}
  void set(int v) { setState(Unequal{v}); }
};

TEST(StateNotifier, StateWithoutEqualityAlwaysNotifies) {
  UnequalNotifier notifier;
  int heard = 0;
  // No container is involved. The false leaves out the initial call, so heard counts just the two
  // set(0) calls, each of which repeats the value already held.
  auto sub = notifier.addListener([&](const Unequal*, const Unequal&) { ++heard; }, false);
  notifier.set(0);
  notifier.set(0);
  EXPECT_EQ(heard, 2);
}

TEST(Provider, CreationErrorsAreHeldRethrownAndGivenToListeners) {
  int calls = 0;
  // The return type has to be spelled out, since a body that only throws would be deduced as void.
  Provider<int> broken([&calls](Ref&) -> int {
    ++calls;
    throw std::runtime_error("cannot create");
  });
  Provider<int> dependent([&broken](Ref& ref) { return ref.watch(broken) + 1; });
  ProviderContainer container;
  EXPECT_THROW((void)container.read(broken), std::runtime_error);
  EXPECT_THROW((void)container.read(broken), std::runtime_error);
  EXPECT_EQ(calls, 1);  // held, not retried on every read
  // The watch rethrows the error held for broken, so dependent fails with the same exception type.
  EXPECT_THROW((void)container.read(dependent), std::runtime_error);
  std::string error;
  // Listening after the failure still delivers the held error, and does so before listen()
  // returns.
  auto sub = container.listen(
      broken, [](const int&) {}, true, [&](std::exception_ptr e) { error = async::describe(e); });
  EXPECT_EQ(error, "cannot create");
}

TEST(Family, EqualArgumentsShareOneInstanceAndDifferentOnesDoNot) {
  Counts counts;
  std::vector<std::string> createdFor;
  Family<StateNotifierProvider<CounterNotifier>, std::string> perTweet(
      [&](Ref&, const std::string& id) {
        createdFor.push_back(id);
        // The starting count is the length of the id: 3 for "123" and 4 for "4567".
        return std::make_unique<CounterNotifier>(static_cast<int>(id.size()), &counts);
      },
      {.name = "TweetProvider"});
  ProviderContainer container;
  auto& first = container.read(perTweet("123").notifier());
  // Built at run time, so the match has to come from equal contents and not from a shared literal.
  auto& again = container.read(perTweet(std::string("12") + "3").notifier());
  auto& other = container.read(perTweet("4567").notifier());
  EXPECT_EQ(&first, &again);
  EXPECT_NE(&first, &other);
  EXPECT_EQ(createdFor, (std::vector<std::string>{"123", "4567"}));
  EXPECT_TRUE(perTweet("123") == perTweet("123"));
  EXPECT_FALSE(perTweet("123") == perTweet("124"));
  first.increment();
  // Both counts are 4 for different reasons: 3 + 1 here, and below the untouched starting count of
  // "4567".
  EXPECT_EQ(container.read(perTweet("123")), 4);
  EXPECT_EQ(container.read(perTweet("4567")), 4);
  // No container has read this member; its name and argument text are available without an
  // instance.
  EXPECT_EQ(perTweet("1").base().name(), "TweetProvider");
  EXPECT_EQ(perTweet("1").base().argumentText(), "1");
}

TEST(Family, OptionalArgumentsWork) {
  Family<Provider<std::string>, std::optional<std::string>> prefixed(
      [](Ref&, const std::optional<std::string>& prefix) { return prefix ? *prefix + ".key" : std::string("key"); });
  ProviderContainer container;
  // An absent argument is a key of its own, distinct from any string.
  EXPECT_EQ(container.read(prefixed(std::nullopt)), "key");
  EXPECT_EQ(container.read(prefixed("42")), "42.key");
}

TEST(ProviderTypeNames, NameKindAndValueTypes) {
  Provider<int> plain([](Ref&) { return 1; });
  StateProvider<std::string> text([](Ref&) { return std::string(); });
  StateNotifierProvider<CounterNotifier> counter([](Ref&) { return std::make_unique<CounterNotifier>(); },
                                                 {.autoDispose = true});
  FutureProvider<int> later([](Ref&) -> async::Task<int> { co_return 1; });
  // Names are built from the provider kind and its value types: std::string appears as String, and
  // autoDispose adds a prefix.
  EXPECT_EQ(plain.base().typeName(), "Provider<int>");
  EXPECT_EQ(text.base().typeName(), "StateProvider<String>");
  EXPECT_EQ(counter.base().typeName(), "AutoDisposeStateNotifierProvider<CounterNotifier, int>");
  EXPECT_EQ(later.base().typeName(), "FutureProvider<int>");
  EXPECT_EQ(plain.name(), "");
}

}  // namespace
}  // namespace murmel::state
