#pragma once
// Time and one-shot timers behind an interface, so that tests can drive time by hand (testing/FakeClock)
// and never sleep.
//
//   async::Timer timer = async::defaultClock().schedule(std::chrono::seconds(2), [this] { reveal(); });
//   // destroying or cancel()-ing the Timer stops it; keep it as a member of the object it calls into.
//
// Callbacks run on the main context that scheduled them (SystemClock) or inside FakeClock::advance; an
// exception out of a callback goes to the crash-report hook.

#include <chrono>
#include <functional>
#include <memory>

namespace murmel::async {

using Duration = std::chrono::steady_clock::duration;
using TimePoint = std::chrono::steady_clock::time_point;
using WallTime = std::chrono::system_clock::time_point;

// Handle of a scheduled callback. Move-only; cancels on destruction.
class [[nodiscard]] Timer {
 public:
  // What a clock implementation hands out.
  class Handle {
   public:
    virtual ~Handle() = default;
    virtual void cancel() noexcept = 0;
    [[nodiscard]] virtual bool pending() const noexcept = 0;
  };

  Timer() = default;
  explicit Timer(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}
  Timer(Timer&&) noexcept = default;
  Timer& operator=(Timer&& other) noexcept {
    if (this != &other) {
      cancel();
      handle_ = std::move(other.handle_);
    }
    return *this;
  }
  ~Timer() { cancel(); }

  // Stops the callback if it has not run yet. Idempotent.
  void cancel() noexcept {
    if (handle_) handle_->cancel();
    handle_.reset();
  }
  // True while the callback is still to run.
  [[nodiscard]] bool pending() const noexcept { return handle_ && handle_->pending(); }

 private:
  std::shared_ptr<Handle> handle_;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time, for durations and due times.
  [[nodiscard]] virtual TimePoint now() const = 0;
  // Calendar time, for timestamps and reset times sent by the service.
  [[nodiscard]] virtual WallTime wallNow() const = 0;
  // Runs `callback` once, `after` from now (at once on the next turn when `after` <= 0).
  [[nodiscard]] virtual Timer schedule(Duration after, std::function<void()> callback) = 0;
};

// Real time; timers are GLib timeout sources on the scheduling thread's default main context.
class SystemClock final : public Clock {
 public:
  [[nodiscard]] TimePoint now() const override;
  [[nodiscard]] WallTime wallNow() const override;
  [[nodiscard]] Timer schedule(Duration after, std::function<void()> callback) override;
};

// The clock everything uses unless given another: a SystemClock, or what a test installed.
[[nodiscard]] Clock& defaultClock();
// Installs `clock` as the default (nullptr restores the system clock). The clock must outlive its use.
void setDefaultClock(Clock* clock);

// Installs a clock for the lifetime of this object, then restores the previous one.
class ScopedClockOverride {
 public:
  explicit ScopedClockOverride(Clock& clock);
  ~ScopedClockOverride();
  ScopedClockOverride(const ScopedClockOverride&) = delete;
  ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

 private:
  Clock* previous_;
};

}  // namespace murmel::async
