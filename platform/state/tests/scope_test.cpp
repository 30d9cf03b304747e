/*
 * Checks how overrides and child containers decide which creator runs and which container holds
 * the instance. Overrides are handed over when a container is constructed, and a child turns to
 * its parent for providers it does not override. Reading one provider through several containers
 * shows where its instance lives. The last test follows disposal when a container is destroyed.
 */
#include <gtest/gtest.h>

#include <string>

#include "murmel/state/state.h"
#include "murmel/testing/main_loop.h"
#include "test_notifiers.h"

namespace murmel::state {
namespace {

using test::CounterNotifier;

struct Store {
  std::string path;
};

TEST(Overrides, ReplaceCreationByAValueOrAnotherCreator) {
  // Throwing here makes a read that misses the override fail instead of returning some default.
  Provider<Store> store([](Ref&) -> Store { throw std::logic_error("must be overridden"); },
                        {.name = "SharedPreferencesProvider"});
  Provider<std::string> path([&](Ref& ref) { return ref.watch(store).path; });
  StateNotifierProvider<CounterNotifier> counter([](Ref&) { return std::make_unique<CounterNotifier>(0); });
  ProviderContainer container({store.overrideWithValue(Store{"/tmp/prefs"}),
                               counter.overrideWith([](Ref&) { return std::make_unique<CounterNotifier>(41); })});
  EXPECT_EQ(container.read(path), "/tmp/prefs");
  EXPECT_EQ(container.read(counter), 41);
  EXPECT_EQ(store.name(), "SharedPreferencesProvider");
}

TEST(Overrides, AFamilyOverrideReplacesEveryMember) {
  Family<Provider<std::string>, int> labels([](Ref&, const int& n) { return "real " + std::to_string(n); });
  ProviderContainer container({labels.overrideWith([](Ref&, const int& n) { return "fake " + std::to_string(n); })});
  EXPECT_EQ(container.read(labels(1)), "fake 1");
  EXPECT_EQ(container.read(labels(2)), "fake 2");
  // The override belongs to the container it was given to; the family itself is unchanged.
  ProviderContainer plain;
  EXPECT_EQ(plain.read(labels(1)), "real 1");
}

TEST(ChildScope, OverridesApplyInsideOnlyAndOtherProvidersAreShared) {
  StateProvider<std::string> theme([](Ref&) { return std::string("light"); }, {.name = "BrindleThemeProvider"});
  int sharedBuilds = 0;
  Provider<int> shared([&](Ref&) { return ++sharedBuilds; });
  ProviderContainer root;
  ProviderContainer preview(root, {theme.overrideWithValue("preview")});
  EXPECT_EQ(preview.read(theme), "preview");
  EXPECT_EQ(root.read(theme), "light");
  preview.read(theme.notifier()).set("edited");
  EXPECT_EQ(root.read(theme), "light");
  // The creator returns its running count, so two separate instances would give different numbers.
  EXPECT_EQ(preview.read(shared), root.read(shared));  // lives in the root, built once
  EXPECT_EQ(sharedBuilds, 1);
}

TEST(ChildScope, ANonOverriddenProviderLivesInTheRootAndSeesTheRootsDependencies) {
  Provider<std::string> name([](Ref&) { return std::string("root"); });
  Provider<std::string> greeting([&](Ref& ref) { return "hello " + ref.watch(name); });
  ProviderContainer root;
  ProviderContainer child(root, {name.overrideWithValue("child")});
  EXPECT_EQ(child.read(name), "child");
  // greeting is built in the root, where its watch finds the root's name. Overriding name alone
  // does not carry over to the providers that watch it.
  EXPECT_EQ(child.read(greeting), "hello root");
}

TEST(Container, DestructionDisposesEverythingItHolds) {
  int disposed = 0;
  StateNotifierProvider<CounterNotifier> a([&](Ref& ref) {
    ref.onDispose([&] { ++disposed; });
    return std::make_unique<CounterNotifier>();
  });
  Provider<int> b([&](Ref& ref) {
    ref.onDispose([&] { ++disposed; });
    return ref.watch(a) + 1;
  });
  // Declared outside the block so that it outlives the container it came from.
  Subscription leftOver;
  {
    ProviderContainer container;
    leftOver = container.listen(b, [](const int&) {});
  }
  // Listening to b also built a through the watch, so each has one callback to run.
  EXPECT_EQ(disposed, 2);
  leftOver.close();  // outliving the container is harmless
}

}  // namespace
}  // namespace murmel::state
