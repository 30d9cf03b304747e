#pragma once
// Relative times on screen ("5m", "3h") are redrawn by one shared minute timer, not one per view, and
// read the wall clock through a provider so that tests can pin it.
//
//   auto tick = container.read(timeTickerProvider)->subscribe([this] { refresh(); });  // keep `tick`
//   const auto now = container.read(clockProvider)();

#include <sigc++/connection.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>

#include "murmel/state/providers.h"

namespace murmel {

class TimeTicker {
 public:
  using Tick = std::function<void()>;
  TimeTicker();
  ~TimeTicker();
  // The callback runs every minute until the returned handle is dropped.
  [[nodiscard]] std::shared_ptr<void> subscribe(Tick tick);
  [[nodiscard]] std::size_t listeners() const { return ticks_.size(); }

 private:
  std::map<std::size_t, Tick> ticks_;
  std::size_t next_ = 0;
  sigc::connection timer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

using WallClock = std::function<std::chrono::system_clock::time_point()>;

extern const state::Provider<std::shared_ptr<TimeTicker>> timeTickerProvider;
// The wall clock that times on screen are measured against.
extern const state::Provider<WallClock> clockProvider;

}  // namespace murmel
