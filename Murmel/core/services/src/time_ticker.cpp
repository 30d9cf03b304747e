/*
 * Runs one shared 60-second timer for all subscribers, started by the first and stopped once none
 * are left.
 */
#include "murmel/services/time_ticker.h"

#include <glibmm/main.h>

namespace murmel {

TimeTicker::TimeTicker() = default;
TimeTicker::~TimeTicker() {
  *alive_ = false;
  timer_.disconnect();
}

std::shared_ptr<void> TimeTicker::subscribe(Tick tick) {
  const std::size_t id = next_++;
  ticks_.emplace(id, std::move(tick));
  if (!timer_.connected()) {
    timer_ = Glib::signal_timeout().connect_seconds(
        [this] {
          // A copy, because a tick may subscribe or unsubscribe and change ticks_ during the loop.
          auto ticks = ticks_;
          for (auto& [_, t] : ticks) t();
          return !ticks_.empty();
        },
        60);
  }
  // The pointer is null, but its deleter still runs when the last copy goes, and that ends the
  // subscription.
  return std::shared_ptr<void>(nullptr, [this, id, alive = alive_](void*) {
    if (!*alive) return;
    ticks_.erase(id);
    if (ticks_.empty()) timer_.disconnect();
  });
}

const state::Provider<std::shared_ptr<TimeTicker>> timeTickerProvider(
    [](state::Ref&) { return std::make_shared<TimeTicker>(); }, {.name = "TimeTickerProvider"});

const state::Provider<WallClock> clockProvider(
    [](state::Ref&) { return WallClock([] { return std::chrono::system_clock::now(); }); }, {.name = "ClockProvider"});

}  // namespace murmel
