// Time from starting the client to the first frame of its splash page, measured on the real program
// under a display (run it with xvfb-run). Each run starts the launcher in a fresh temporary home
// folder with no stored session, passes the start instant in MURMEL_STARTUP_T0_NS and reads the
// milestones the program writes to MURMEL_STARTUP_TRACE. Target: under 300 ms.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/startup_bench --benchmark_repetitions=5

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>

#include "murmel/bench/process_start.h"

namespace {

// One start of the client; the milestones it reached, or none when it never drew its splash page.
std::map<std::string, double> startOnce(const std::string& launcher) {
  return murmel::bench::startUntil({launcher}, {}, "splash first frame", std::chrono::seconds(20)).milestones;
}

void BM_StartToSplashFirstFrame(benchmark::State& state) {
  const char* launcher = std::getenv("MURMEL_LAUNCHER");
  const std::string path = launcher != nullptr ? launcher : MURMEL_LAUNCHER_PATH;
  std::map<std::string, double> sums;
  for (auto _ : state) {
    const auto milestones = startOnce(path);
    const auto splash = milestones.find("splash first frame");
    if (splash == milestones.end()) {
      state.SkipWithError("the client drew no splash page (is there a display?)");
      break;
    }
    state.SetIterationTime(splash->second / 1000.0);
    for (const auto& [name, ms] : milestones) sums[name] += ms;
  }
  for (const auto& [name, ms] : sums) {
    state.counters[name + " ms"] = benchmark::Counter(ms / static_cast<double>(state.iterations()));
  }
}
BENCHMARK(BM_StartToSplashFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
