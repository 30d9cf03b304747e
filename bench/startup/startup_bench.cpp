// Time from starting the client to the first frame of its splash page, against the same time for a bare
// gtkmm + libhandy window showing one label (bench/bare_window: the toolkit alone), measured on the real
// programs under a display (run it with xvfb-run). Each iteration starts both programs, in alternating
// order, each in a fresh temporary home folder with no stored session; it passes the start instant in
// MURMEL_STARTUP_T0_NS and reads the milestones the program writes to MURMEL_STARTUP_TRACE. After the
// runs it prints the medians and their ratio:
//
//   bare_first_frame_ms=…  splash_first_frame_ms=…  ratio=…   (target: ratio ≤ 1.25)
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/startup_bench
//
// MURMEL_LAUNCHER and MURMEL_BARE_WINDOW replace the programs started; MURMEL_STARTUP_RUNS sets the number
// of pairs (default 9).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "murmel/bench/process_start.h"

namespace {

// One start of `program` until it writes `last`; the milestones it reached (without `last` when it never
// got there).
std::map<std::string, double> startOnce(const std::string& program, const std::string& last) {
  return murmel::bench::startUntil({program}, {}, last, std::chrono::seconds(20)).milestones;
}

std::string programFromEnvironment(const char* variable, const char* built) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? value : built;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void BM_StartToSplashFirstFrameVersusBareWindow(benchmark::State& state) {
  const std::string launcher = programFromEnvironment("MURMEL_LAUNCHER", MURMEL_LAUNCHER_PATH);
  const std::string bare = programFromEnvironment("MURMEL_BARE_WINDOW", MURMEL_BARE_WINDOW_PATH);
  std::vector<double> bareTimes;
  std::vector<double> splashTimes;
  std::map<std::string, double> sums;
  bool bareFirst = true;
  for (auto _ : state) {
    std::map<std::string, double> client;
    std::map<std::string, double> toolkit;
    // Alternating the order keeps a drift in the machine's load from favouring either program.
    if (bareFirst) toolkit = startOnce(bare, "bare first frame");
    client = startOnce(launcher, "splash first frame");
    if (!bareFirst) toolkit = startOnce(bare, "bare first frame");
    bareFirst = !bareFirst;
    if (!client.contains("splash first frame") || !toolkit.contains("bare first frame")) {
      state.SkipWithError("a program drew no first frame (is there a display?)");
      return;
    }
    state.SetIterationTime(client["splash first frame"] / 1000.0);
    bareTimes.push_back(toolkit["bare first frame"]);
    splashTimes.push_back(client["splash first frame"]);
    for (const auto& [name, ms] : client) sums[name] += ms;
  }
  for (const auto& [name, ms] : sums) {
    state.counters[name + " ms"] = benchmark::Counter(ms / static_cast<double>(state.iterations()));
  }
  const double bareMs = median(bareTimes);
  const double splashMs = median(splashTimes);
  state.counters["bare first frame ms"] = bareMs;
  state.counters["ratio"] = bareMs > 0 ? splashMs / bareMs : 0;
  std::printf("bare_first_frame_ms=%.1f\nsplash_first_frame_ms=%.1f\nratio=%.3f\n", bareMs, splashMs,
              bareMs > 0 ? splashMs / bareMs : 0.0);
  std::fflush(stdout);
}

int runs() {
  const char* value = std::getenv("MURMEL_STARTUP_RUNS");
  const int parsed = value != nullptr ? std::atoi(value) : 0;
  return parsed > 0 ? parsed : 9;
}

BENCHMARK(BM_StartToSplashFirstFrameVersusBareWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs());

}  // namespace
