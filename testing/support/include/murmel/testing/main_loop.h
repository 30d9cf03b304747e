#pragma once
// Driving the GLib main loop from tests (on the test's thread-default context, the default one normally).
//
//   testing::runUntilIdle();                                   // everything ready now, nothing blocks
//   ASSERT_TRUE(testing::runUntil([&] { return done; }));       // blocks for real events (sockets) too
//   int n = testing::runSync(computeAnswer());                  // a Task to completion; rethrows its error
//
// Limits keep a broken test from hanging: `maxIterations` loop turns, and a real-time ceiling
// (`kWallLimit`) that is only a safety net — tests drive time with FakeClock and never wait on it.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "murmel/async/task.h"

namespace murmel::testing {

inline constexpr int kMaxIterations = 100000;
inline constexpr std::chrono::seconds kWallLimit{20};

// Dispatches ready sources until none is ready (or the iteration limit). Returns the number of turns.
int runUntilIdle(int maxIterations = kMaxIterations);

// Iterates (blocking between events) until `done()` is true. Returns false when a limit was hit first.
[[nodiscard]] bool runUntil(const std::function<bool()>& done, int maxIterations = kMaxIterations);

// Runs `task` to completion on the main loop and returns its value (rethrows its error). Throws
// std::runtime_error when it did not finish within the limits.
template <typename T>
T runSync(async::Task<T> task, int maxIterations = kMaxIterations) {
  auto result = std::make_shared<std::optional<async::Outcome<T>>>();
  async::start(std::move(task), std::function<void(async::Outcome<T>)>(
                                    [result](async::Outcome<T> outcome) { result->emplace(std::move(outcome)); }));
  if (!runUntil([&] { return result->has_value(); }, maxIterations)) {
    throw std::runtime_error("task did not finish");
  }
  if constexpr (std::is_void_v<T>) {
    (*result)->value();
  } else {
    return std::move((*result)->value());
  }
}

}  // namespace murmel::testing
