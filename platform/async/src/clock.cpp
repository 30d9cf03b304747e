/*
 * Implements the system clock, with one-shot timers run by GLib timeout sources, and keeps a
 * process-wide pointer through which another Clock can stand in for it. A timer fires on the main
 * context that was current where it was scheduled. The pointer is read on each defaultClock()
 * call, so a replacement affects later lookups, not timers already scheduled.
 */
#include "murmel/async/clock.h"

#include <glib.h>

#include <atomic>

#include "murmel/async/main_context.h"

namespace murmel::async {
namespace {

// One GLib timeout source; cancel() destroys it, so the callback never runs afterwards.
class SourceTimer final : public Timer::Handle {
 public:
  SourceTimer(Duration after, std::function<void()> callback) : callback_(std::move(callback)) {
    // Rounds up so that a timer does not fire early: 1.2 ms becomes 2 ms. A negative duration
    // becomes 0, because casting -1 to guint would mean a wait of about 49 days.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(after).count();
    source_ = g_timeout_source_new(static_cast<guint>(std::max<std::chrono::milliseconds::rep>(ms, 0)));
    g_source_set_callback(source_, &SourceTimer::fire, this, nullptr);
    ContextRef context = ContextRef::current();
    g_source_attach(source_, context.get());
  }
  ~SourceTimer() override { cancel(); }

  void cancel() noexcept override {
    if (source_ == nullptr) return;
    g_source_destroy(source_);
    g_source_unref(source_);
    source_ = nullptr;
  }
  bool pending() const noexcept override { return source_ != nullptr; }

 private:
  static gboolean fire(gpointer data) {
    auto* self = static_cast<SourceTimer*>(data);
    // Moved to the stack so the callback survives while it runs, even if it destroys `self`.
    auto callback = std::move(self->callback_);
    // The source ends here; drop our reference before the callback, which may destroy the Timer.
    g_source_unref(self->source_);
    // Makes a cancel() from inside the callback a no-op, so the reference is not dropped twice.
    self->source_ = nullptr;
    runGuarded(callback);
    return G_SOURCE_REMOVE;
  }

  GSource* source_ = nullptr;
  std::function<void()> callback_;
};

SystemClock& systemClock() {
  static SystemClock clock;
  return clock;
}

std::atomic<Clock*>& installedClock() {
  static std::atomic<Clock*> clock{nullptr};
  return clock;
}

}  // namespace

TimePoint SystemClock::now() const { return std::chrono::steady_clock::now(); }

WallTime SystemClock::wallNow() const { return std::chrono::system_clock::now(); }

Timer SystemClock::schedule(Duration after, std::function<void()> callback) {
  return Timer(std::make_shared<SourceTimer>(after, std::move(callback)));
}

Clock& defaultClock() {
  Clock* clock = installedClock().load();
  return clock != nullptr ? *clock : systemClock();
}

void setDefaultClock(Clock* clock) { installedClock().store(clock); }

// Overrides nest: each restores the pointer it replaced, so they must end in reverse order of
// creation.
ScopedClockOverride::ScopedClockOverride(Clock& clock) : previous_(installedClock().exchange(&clock)) {}

ScopedClockOverride::~ScopedClockOverride() { installedClock().store(previous_); }

}  // namespace murmel::async
