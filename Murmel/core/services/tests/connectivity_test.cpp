/*
 * Exercises the connectivity provider against a fake source whose answers, failures and change
 * events the tests steer by hand. Listening to the provider is enough to make its notifier
 * subscribe, so a test can emit changes without calling initialize(), which runs the one-off
 * check. Two further tests leave the fake out: one checks the mapping from NetworkManager values
 * as a table, the other asks the real platform source.
 */
#include "murmel/services/connectivity.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "murmel/log/logger.h"
#include "murmel/testing/main_loop.h"

namespace murmel {
namespace {

using C = ConnectivityResult;
using Kinds = std::vector<C>;

class FakeConnectivity final : public ConnectivitySource {
 public:
  // The co_return makes this a coroutine, so the throw ends up in the task and reaches whoever
  // awaits it, not the caller of check().
  async::Task<Kinds> check() override {
    if (failCheck) throw std::runtime_error("no connectivity service");
    co_return current;
  }
  state::Subscription subscribe(Listener onChange, ErrorListener onError) override {
    listener = std::move(onChange);
    errorListener = std::move(onError);
    // Ending the subscription clears only the change listener. The lambda holds a bare this, so
    // the fake has to outlive the subscription.
    return state::Subscription([this] { listener = nullptr; });
  }
  void emit(const Kinds& kinds) { listener(kinds); }

  Kinds current{C::wifi};
  bool failCheck = false;
  Listener listener;
  ErrorListener errorListener;
};

// Member order matters: destruction runs backwards, so sub ends before heard, which its callback
// fills, and before the container. That callback captures this, so a Fixture must stay where it
// was built.
struct Fixture {
  std::shared_ptr<FakeConnectivity> source = std::make_shared<FakeConnectivity>();
  state::ProviderContainer container{{connectivitySourceProvider.overrideWithValue(source)}};
  std::vector<C> heard;
  state::Subscription sub =
      container.listen(connectivityProvider, [this](const C& next) { heard.push_back(next); });
};

TEST(Connectivity, StartsAsMobileThenTakesTheCurrentKind) {
  Fixture f;
  EXPECT_EQ(f.container.read(connectivityProvider), C::mobile);
  testing::runSync(f.container.read(connectivityProvider.notifier()).initialize());
  EXPECT_EQ(f.container.read(connectivityProvider), C::wifi);
}

TEST(Connectivity, FollowsChangesAndIgnoresRepeats) {
  Fixture f;
  // Five emits leave three entries: wifi differs from the initial mobile, ethernet is the first of
  // its pair, the repeat equals the state, none is new, and the empty list after none adds
  // nothing.
  f.source->emit({C::wifi});
  f.source->emit({C::ethernet, C::vpn});  // the primary connection comes first
  f.source->emit({C::ethernet, C::vpn});  // a repeat
  f.source->emit({C::none});
  f.source->emit({});
  EXPECT_EQ(f.heard, (std::vector<C>{C::wifi, C::ethernet, C::none}));
}

TEST(Connectivity, AFailedCheckIsLoggedAndChangesNothing) {
  log::Capture capture("error handler");
  Fixture f;
  f.source->failCheck = true;
  // runSync finishing normally shows that the notifier caught the failure itself.
  testing::runSync(f.container.read(connectivityProvider.notifier()).initialize());
  EXPECT_EQ(f.container.read(connectivityProvider), C::mobile);
  ASSERT_EQ(capture.records().size(), 1u);
  EXPECT_EQ(capture.records()[0].message, "silently ignoring error");
  // Errors from the stream take the same logging path, which makes the second record.
  f.source->errorListener(std::make_exception_ptr(std::runtime_error("stream broke")));
  EXPECT_EQ(capture.records().size(), 2u);
}

TEST(Connectivity, WithoutAnyServiceItStaysMobile) {
  state::ProviderContainer container{{connectivitySourceProvider.overrideWithValue(nullptr)}};
  testing::runSync(container.read(connectivityProvider.notifier()).initialize());
  EXPECT_EQ(container.read(connectivityProvider), C::mobile);
}

TEST(Connectivity, NetworkManagerKinds) {
  struct Case {
    std::uint32_t state;
    std::string type;
    Kinds kinds;
  };
  // The state is weighed before the type: 20 with a wireless type is still none, while 70 goes by
  // the type and an unknown one gives other. State 0 gives none only when the type is empty.
  const std::vector<Case> cases = {
      {70, "802-11-wireless", {C::wifi}},
      {70, "802-3-ethernet", {C::ethernet}},
      {60, "vpn", {C::vpn}},
      {70, "wireguard", {C::vpn}},
      {70, "bluetooth", {C::bluetooth}},
      {70, "gsm", {C::mobile}},
      {50, "bridge", {C::other}},
      {70, "", {C::other}},
      {20, "802-11-wireless", {C::none}},
      {40, "802-3-ethernet", {C::none}},
      {10, "", {C::none}},
      {0, "", {C::none}},
      {0, "802-3-ethernet", {C::ethernet}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(connectivityFromNetworkManager(c.state, c.type), c.kinds) << c.state << " " << c.type;
  }
}

TEST(Connectivity, ThePlatformSourceAnswers) {
  // Whatever this machine has (no NetworkManager, no system bus), the answer is one kind.
  auto source = makePlatformConnectivitySource();
  const Kinds kinds = testing::runSync(source->check());
  ASSERT_EQ(kinds.size(), 1u);
}

}  // namespace
}  // namespace murmel
