/*
 * Holds a keep-alive link until a timer closes it, and cancels that timer when the provider is
 * rebuilt or disposed.
 */
#include "murmel/state/keep_alive.h"

#include <memory>

namespace murmel::state {

void keepAliveFor(Ref& ref, async::Duration duration, async::Clock& clock) {
  auto link = ref.keepAlive();
  auto timer = std::make_shared<async::Timer>(clock.schedule(duration, [link]() mutable { link.close(); }));
  ref.onDispose([timer] { timer->cancel(); });
}

}  // namespace murmel::state
