/*
 * A cancellation that happens once: the first cancel fixes the reason and runs the listeners. The
 * mutex guards all state but is never held while a listener runs, so a listener may call back into
 * the token.
 */
#include "murmel/http/cancel_token.h"

#include <vector>

namespace murmel::http {

void CancelToken::cancel(std::string reason) {
  std::map<ListenerId, std::function<void()>> toCall;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    cancelled_ = true;
    reason_ = std::move(reason);
    toCall.swap(listeners_);
  }
  for (auto& [id, listener] : toCall) listener();
}

bool CancelToken::cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

std::string CancelToken::reason() const {
  std::lock_guard lock(mutex_);
  return reason_;
}

CancelToken::ListenerId CancelToken::listen(std::function<void()> listener) {
  {
    std::lock_guard lock(mutex_);
    if (!cancelled_) {
      auto id = nextId_++;
      listeners_.emplace(id, std::move(listener));
      return id;
    }
  }
  // Already cancelled: the listener runs in this call and nothing is registered.
  listener();
  return 0;
}

void CancelToken::unlisten(ListenerId id) {
  std::lock_guard lock(mutex_);
  listeners_.erase(id);
}

}  // namespace murmel::http
