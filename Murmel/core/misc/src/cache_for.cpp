/*
 * Passes a provider's ref, duration and clock straight on to keepAliveFor.
 */
#include "murmel/misc/cache_for.h"

#include "murmel/state/keep_alive.h"

namespace murmel {

void cacheFor(state::Ref& ref, async::Duration duration, async::Clock& clock) {
  state::keepAliveFor(ref, duration, clock);
}

}  // namespace murmel
