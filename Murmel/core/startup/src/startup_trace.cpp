/*
 * Appends each milestone's first occurrence to the trace file, with the milliseconds since a
 * common start. The start and the names already reached are shared by all threads for the life of
 * the process.
 */
#include "murmel/startup/startup_trace.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace murmel {

void markStartupMilestone(std::string_view milestone) {
  const char* file = std::getenv(kStartupTraceVariable);
  if (file == nullptr || *file == '\0') return;
  using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC on Linux
  static const std::optional<long long> start = [] {
    if (const char* t0 = std::getenv(kStartupT0Variable)) return std::optional<long long>(std::atoll(t0));
    return std::optional<long long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
  }();
  // Read before the lock is taken, so waiting for another thread does not lengthen the time. With
  // a start of 5000000 ns, a reading of 7500000 is written as 2.500.
  const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  // Only the first time counts: later loads pass the same places again.
  static std::mutex guard;
  static std::set<std::string, std::less<>> reached;
  const std::lock_guard lock(guard);
  if (!reached.emplace(milestone).second) return;
  // Opened and closed for each milestone, so earlier lines are already written out if the process
  // dies later.
  std::ofstream out(file, std::ios::app);
  out << milestone << ' ' << std::fixed << std::setprecision(3) << static_cast<double>(now - *start) / 1e6 << '\n';
}

}  // namespace murmel
