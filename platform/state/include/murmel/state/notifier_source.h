#pragma once
// A state-notifier provider seen through its state, its notifier and its changes, typed by a base of the
// notifier, so that one view serves every provider whose notifier derives from that base.
//
//   using TimelineSource = state::NotifierSource<TimelineState, TimelineNotifier>;
//   TimelineSource source = state::notifierSource<TimelineState, TimelineNotifier>(container, homeTimelineProvider);
//   auto subscription = source.listen([](const TimelineState& next) { ... });

#include <functional>

#include "murmel/state/container.h"

namespace murmel::state {

template <class State, class Notifier>
struct NotifierSource {
  std::function<const State&()> state;
  std::function<Notifier&()> notifier;
  std::function<Subscription(std::function<void(const State&)>)> listen;
};

template <class State, class Notifier, class P>
[[nodiscard]] NotifierSource<State, Notifier> notifierSource(ProviderContainer& container, P provider) {
  NotifierSource<State, Notifier> s;
  s.state = [&container, provider]() -> const State& { return container.read(provider); };
  s.notifier = [&container, provider]() -> Notifier& { return container.read(provider.notifier()); };
  s.listen = [&container, provider](std::function<void(const State&)> cb) {
    return container.listen(provider, [cb = std::move(cb)](const State& next) { cb(next); });
  };
  return s;
}

}  // namespace murmel::state
