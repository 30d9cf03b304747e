#pragma once
// RequestLock: keeps a "load more" from starting twice in quick succession (an end-of-list trigger that
// fires on two frames). A time guard, not a mutex: after a successful lock() every lock() within one
// second is refused, whether or not the guarded request has ended.
//
//   if (lock_.lock()) return;   // taken: do nothing
//   ... start the request ...

#include "murmel/async/clock.h"

namespace murmel::timeline {

class RequestLock {
 public:
  explicit RequestLock(async::Clock& clock = async::defaultClock()) : clock_(&clock) {}

  // True: already taken, the caller must not start. False: it was free and is now taken for one second.
  [[nodiscard]] bool lock();
  [[nodiscard]] bool locked() const noexcept { return locked_; }

 private:
  async::Clock* clock_;
  bool locked_ = false;
  async::Timer release_;  // cancelled with the lock's owner
};

}  // namespace murmel::timeline
