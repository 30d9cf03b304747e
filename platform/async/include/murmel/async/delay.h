#pragma once
// delay(d): a task that finishes `d` after it is awaited, on the given clock (the default clock unless
// told). With a FakeClock the awaiting task resumes inside FakeClock::advance; with the system clock on a
// later main-loop turn.
//
//   co_await async::delay(std::chrono::seconds(2));
//
// The clock must outlive the wait. Destroying the waiting task cancels the timer.

#include "murmel/async/clock.h"
#include "murmel/async/task.h"

namespace murmel::async {

[[nodiscard]] Task<void> delay(Duration duration, Clock& clock = defaultClock());

}  // namespace murmel::async
