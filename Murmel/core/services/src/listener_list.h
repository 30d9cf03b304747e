#pragma once
// The listeners of a platform source: each added one hears every emit until its subscription closes.
// Closing after the list is gone does nothing. Main thread only.

#include <algorithm>
#include <memory>
#include <vector>

#include "murmel/state/subscription.h"

namespace murmel {

template <typename Fn>
class ListenerList {
 public:
  [[nodiscard]] state::Subscription add(Fn listener) {
    auto entry = std::make_shared<Fn>(std::move(listener));
    entries_->push_back(entry);
    std::weak_ptr<Entries> weak = entries_;
    return state::Subscription([weak, entry] {
      if (auto entries = weak.lock()) std::erase(*entries, entry);
    });
  }

  // Calls every listener; one that is added or removed meanwhile takes effect from the next emit.
  template <typename... Args>
  void emit(const Args&... args) const {
    const Entries now = *entries_;
    for (const auto& entry : now) (*entry)(args...);
  }

 private:
  using Entries = std::vector<std::shared_ptr<Fn>>;
  std::shared_ptr<Entries> entries_ = std::make_shared<Entries>();
};

}  // namespace murmel
