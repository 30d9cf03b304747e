#pragma once
// What a benchmark reads about a process while it runs: this thread's CPU time and a process's resident
// memory. Header-only.

#include <time.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace murmel::bench {

// CPU time of this thread in milliseconds: on a loaded machine wall time also counts other processes' turns.
inline double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The resident set in MiB ("VmRSS" of /proc/<pid>/status) of `pid`, this process by default; 0 when unreadable.
inline double residentMb(const std::string& pid = "self") {
  std::ifstream status("/proc/" + pid + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

}  // namespace murmel::bench
