#pragma once
// cacheFor(ref, d): an auto-dispose provider stays alive at least `d` after it was built, even when
// nobody listens (the service's answers are worth keeping a while: tweets and trends for 300 s, the
// media grid for 900 s); afterwards it is disposed as usual once unused.
//
//   state::Provider<Trends> trendsProvider([](state::Ref& ref) { cacheFor(ref, std::chrono::seconds(300));
//   ... },
//                                          {.name = "TrendsProvider", .autoDispose = true});

#include "murmel/async/clock.h"
#include "murmel/state/container.h"

namespace murmel {

void cacheFor(state::Ref& ref, async::Duration duration, async::Clock& clock = async::defaultClock());

}  // namespace murmel
