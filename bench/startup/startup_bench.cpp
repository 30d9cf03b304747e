// Time from starting the client to the first frame of its splash page, measured on the real program
// under a display (run it with xvfb-run). Each run starts the launcher in a fresh temporary home
// folder with no stored session, passes the start instant in MURMEL_STARTUP_T0_NS and reads the
// milestones the program writes to MURMEL_STARTUP_TRACE. Target: under 300 ms.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/startup_bench --benchmark_repetitions=5

#include <benchmark/benchmark.h>
#include <gio/gio.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::map<std::string, double> readMilestones(const std::filesystem::path& file) {
  std::map<std::string, double> milestones;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const auto space = line.rfind(' ');
    if (space == std::string::npos) continue;
    milestones[line.substr(0, space)] = std::atof(line.c_str() + space + 1);
  }
  return milestones;
}

// One start of the client; the milestones it reached, or none when it never drew its splash page.
std::map<std::string, double> startOnce(const std::string& launcher) {
  gchar* made = g_dir_make_tmp("murmel-bench-XXXXXX", nullptr);
  const std::filesystem::path home = made;
  g_free(made);
  const auto trace = home / "trace";
  const auto t0 = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch()).count();
  GSubprocessLauncher* starter = g_subprocess_launcher_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  g_subprocess_launcher_setenv(starter, "HOME", home.c_str(), TRUE);
  g_subprocess_launcher_setenv(starter, "MURMEL_STARTUP_TRACE", trace.c_str(), TRUE);
  g_subprocess_launcher_setenv(starter, "MURMEL_STARTUP_T0_NS", std::to_string(t0).c_str(), TRUE);
  g_subprocess_launcher_setenv(starter, "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/murmel-bench-bus", TRUE);
  const char* argv[] = {launcher.c_str(), nullptr};
  GSubprocess* process = g_subprocess_launcher_spawnv(starter, argv, nullptr);
  g_object_unref(starter);

  std::map<std::string, double> milestones;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (process != nullptr && std::chrono::steady_clock::now() < deadline) {
    milestones = readMilestones(trace);
    if (milestones.contains("splash first frame")) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (process != nullptr) {
    g_subprocess_send_signal(process, SIGTERM);
    g_subprocess_wait(process, nullptr, nullptr);
    g_object_unref(process);
  }
  std::filesystem::remove_all(home);
  return milestones;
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
