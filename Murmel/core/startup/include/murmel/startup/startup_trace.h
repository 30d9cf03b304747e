#pragma once
// Start-up timing for the start-up benchmark: when MURMEL_STARTUP_TRACE names a file, each milestone
// appends "<milestone> <milliseconds>" to it, the time counted from the monotonic instant given in
// MURMEL_STARTUP_T0_NS (nanoseconds of CLOCK_MONOTONIC, set by whoever started the process), else from
// the first milestone. Each milestone is written once, the first time it is reached (from any thread).
// Without the variable nothing is written.

#include <string_view>

namespace murmel {

inline constexpr const char* kStartupTraceVariable = "MURMEL_STARTUP_TRACE";
inline constexpr const char* kStartupT0Variable = "MURMEL_STARTUP_T0_NS";

void markStartupMilestone(std::string_view milestone);

}  // namespace murmel
