#pragma once
// A clock that only moves when told. `advance(d)` fires every timer that falls due within `d`, in due
// order (ties in scheduling order), each with now() set to its due time; timers scheduled by those
// callbacks fire too when they fall due within `d`. Nothing sleeps.
//
//   testing::InstalledFakeClock clock;            // also the process default clock while it lives
//   auto timer = clock.schedule(1s, [&] { fired = true; });
//   clock.advance(999ms);  EXPECT_FALSE(fired);
//   clock.advance(1ms);    EXPECT_TRUE(fired);

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

#include "murmel/async/clock.h"

namespace murmel::testing {

class FakeClock : public async::Clock {
 public:
  // Starts at a fixed monotonic point and at `wallStart` (2024-01-01T00:00:00Z unless given).
  FakeClock();
  explicit FakeClock(async::WallTime wallStart);
  ~FakeClock() override;  // pending timers never fire
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  [[nodiscard]] async::TimePoint now() const override;
  [[nodiscard]] async::WallTime wallNow() const override;
  [[nodiscard]] async::Timer schedule(async::Duration after, std::function<void()> callback) override;

  void advance(async::Duration by);
  // Moves the calendar time only (timers are on monotonic time).
  void setWallNow(async::WallTime wall);

  [[nodiscard]] std::size_t pendingTimers() const;
  // Time from now until the next timer is due; none when no timer is pending.
  [[nodiscard]] std::optional<async::Duration> nextDue() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

// A FakeClock that is the process default clock (async::defaultClock()) while it lives.
class InstalledFakeClock : public FakeClock {
 public:
  InstalledFakeClock() : override_(*this) {}
  explicit InstalledFakeClock(async::WallTime wallStart) : FakeClock(wallStart), override_(*this) {}

 private:
  async::ScopedClockOverride override_;
};

}  // namespace murmel::testing
