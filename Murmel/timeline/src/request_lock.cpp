/*
 * Lets one request through per second: lock returns false when it takes the lock and true while it
 * is held.
 */
#include "murmel/timeline/request_lock.h"

#include <chrono>

namespace murmel::timeline {

bool RequestLock::lock() {
  if (locked_) return true;
  locked_ = true;
  release_ = clock_->schedule(std::chrono::seconds(1), [this] { locked_ = false; });
  return false;
}

}  // namespace murmel::timeline
