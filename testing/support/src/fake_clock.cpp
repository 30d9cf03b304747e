/*
 * Keeps simulated monotonic and calendar time and runs timers only from inside advance(). Each
 * timer is an Entry shared by the clock's list and the Timer handle given out; firing, cancelling
 * or destroying the clock marks it done and takes it off the list. There is no locking, so a clock
 * and its timers belong on one thread.
 */
#include "murmel/testing/fake_clock.h"

#include <algorithm>
#include <vector>

#include "murmel/async/main_context.h"

namespace murmel::testing {

struct FakeClock::Impl {
  struct Entry;
  async::TimePoint now{std::chrono::hours(1000)};
  async::WallTime wall;
  std::uint64_t nextSequence = 0;
  std::vector<std::shared_ptr<Entry>> timers;  // pending only

  struct Entry final : async::Timer::Handle {
    // Weak, so a handle may outlive the clock, and the clock and its entries do not keep each
    // other alive.
    std::weak_ptr<Impl> clock;
    async::TimePoint due;
    std::uint64_t sequence = 0;
    std::function<void()> callback;
    bool done = false;

    void cancel() noexcept override {
      if (done) return;
      done = true;
      callback = nullptr;
      if (auto impl = clock.lock()) std::erase_if(impl->timers, [this](const auto& e) { return e.get() == this; });
    }
    bool pending() const noexcept override { return !done; }
  };

  // The pending timer due first (ties: scheduled first) when it is due by `limit`.
  std::shared_ptr<Entry> nextDueBy(async::TimePoint limit) const {
    std::shared_ptr<Entry> best;
    for (const auto& entry : timers) {
      if (entry->due > limit) continue;
      if (!best || entry->due < best->due || (entry->due == best->due && entry->sequence < best->sequence)) {
        best = entry;
      }
    }
    return best;
  }
};

FakeClock::FakeClock() : FakeClock(async::WallTime(std::chrono::seconds(1704067200))) {}

FakeClock::FakeClock(async::WallTime wallStart) : impl_(std::make_shared<Impl>()) { impl_->wall = wallStart; }

// Handles may still hold these entries, so each is marked done and pending() turns false.
FakeClock::~FakeClock() {
  for (auto& entry : impl_->timers) {
    entry->done = true;
    entry->callback = nullptr;
  }
  impl_->timers.clear();
}

async::TimePoint FakeClock::now() const { return impl_->now; }

async::WallTime FakeClock::wallNow() const { return impl_->wall; }

async::Timer FakeClock::schedule(async::Duration after, std::function<void()> callback) {
  auto entry = std::make_shared<Impl::Entry>();
  entry->clock = impl_;
  // A negative delay counts as zero, so no timer is due before the present.
  entry->due = impl_->now + std::max(after, async::Duration::zero());
  entry->sequence = impl_->nextSequence++;
  entry->callback = std::move(callback);
  impl_->timers.push_back(entry);
  return async::Timer(entry);
}

void FakeClock::advance(async::Duration by) {
  const auto target = impl_->now + std::max(by, async::Duration::zero());
  // Looks again after each callback, since callbacks may add or cancel timers. If a 1s timer
  // schedules another 1s timer, advance(2500ms) fires at 1s and 2s, then moves the last 500ms
  // below.
  while (auto entry = impl_->nextDueBy(target)) {
    // Taken off the list and marked done before the callback runs, so it cannot fire twice and a
    // cancel from inside the callback does nothing.
    std::erase(impl_->timers, entry);
    impl_->wall += entry->due - impl_->now;
    impl_->now = entry->due;
    entry->done = true;
    auto callback = std::move(entry->callback);
    async::runGuarded(callback);
  }
  // Calendar time moves by differences, so a setWallNow() made in a callback is kept and advanced
  // from there.
  impl_->wall += target - impl_->now;
  impl_->now = target;
}

void FakeClock::setWallNow(async::WallTime wall) { impl_->wall = wall; }

std::size_t FakeClock::pendingTimers() const { return impl_->timers.size(); }

std::optional<async::Duration> FakeClock::nextDue() const {
  auto entry = impl_->nextDueBy(async::TimePoint::max());
  if (!entry) return std::nullopt;
  return entry->due - impl_->now;
}

}  // namespace murmel::testing
