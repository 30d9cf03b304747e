#pragma once

#include <memory>

namespace murmel::objectdb {

namespace detail {
struct WatchState;
}

// A running watch: while it lives, its listener gets the query's full result list once, soon after the
// watch starts, and again after every committed write that changed the collection. Lists arrive as events
// of the GLib main context that was the thread's default when the watch started, never inside a write.
// Changes committed in one turn of the loop are delivered as one list. Destroying the handle stops it.
class Watch {
 public:
  Watch() = default;
  explicit Watch(std::shared_ptr<detail::WatchState> state) : state_(std::move(state)) {}
  ~Watch() { cancel(); }
  Watch(Watch&&) noexcept = default;
  Watch& operator=(Watch&& other) noexcept {
    if (this != &other) {
      cancel();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  void cancel();
  [[nodiscard]] bool active() const { return state_ != nullptr; }

 private:
  std::shared_ptr<detail::WatchState> state_;
};

}  // namespace murmel::objectdb
