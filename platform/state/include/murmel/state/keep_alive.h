#pragma once
// keepAliveFor(ref, d): keeps an auto-dispose provider alive for `d` from now even without listeners; after
// that it is disposed as usual once nothing listens. The timer is cancelled when the provider is disposed
// (or rebuilt) earlier. Call it from the provider's creation:
//
//   [](state::Ref& ref) { state::keepAliveFor(ref, std::chrono::seconds(300)); return ...; }

#include "murmel/async/clock.h"
#include "murmel/state/container.h"

namespace murmel::state {

void keepAliveFor(Ref& ref, async::Duration duration, async::Clock& clock = async::defaultClock());

}  // namespace murmel::state
