#pragma once
// Starting a program for a start-up measurement: a fresh environment entry for the start instant
// (MURMEL_STARTUP_T0_NS, CLOCK_MONOTONIC nanoseconds) and the trace file the program appends its
// milestones to ("<milestone> <milliseconds>" per line), and waiting for one milestone while the caller's
// main loop keeps turning (a fake service on it answers meanwhile). Header-only.

#include <gio/gio.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "murmel/bench/process_stats.h"

namespace murmel::bench {

inline std::map<std::string, double> readMilestones(const std::filesystem::path& file) {
  std::map<std::string, double> milestones;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const auto space = line.rfind(' ');
    if (space == std::string::npos) continue;
    milestones[line.substr(0, space)] = std::atof(line.c_str() + space + 1);
  }
  return milestones;
}

struct StartResult {
  std::map<std::string, double> milestones;
  double rssMb = 0;  // the program's resident memory when the milestone came
};

// Starts `argv` with `environment` added, in a fresh temporary folder given as HOME (prepared by
// `prepare`), and waits up to `timeout` for `milestone`. The program is stopped afterwards.
inline StartResult startUntil(const std::vector<std::string>& argv, std::vector<std::pair<std::string, std::string>> environment,
                              const std::string& milestone, std::chrono::seconds timeout = std::chrono::seconds(30),
                              const std::function<void(const std::filesystem::path&)>& prepare = {}) {
  gchar* made = g_dir_make_tmp("murmel-bench-XXXXXX", nullptr);
  const std::filesystem::path home = made;
  g_free(made);
  if (prepare) prepare(home);
  const auto trace = home / "trace";
  const auto t0 = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch()).count();
  GSubprocessLauncher* starter = g_subprocess_launcher_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  g_subprocess_launcher_setenv(starter, "HOME", home.c_str(), TRUE);
  g_subprocess_launcher_setenv(starter, "MURMEL_STARTUP_TRACE", trace.c_str(), TRUE);
  g_subprocess_launcher_setenv(starter, "MURMEL_STARTUP_T0_NS", std::to_string(t0).c_str(), TRUE);
  g_subprocess_launcher_setenv(starter, "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/murmel-bench-bus", TRUE);
  for (const auto& [name, value] : environment) g_subprocess_launcher_setenv(starter, name.c_str(), value.c_str(), TRUE);
  std::vector<const char*> args;
  for (const auto& arg : argv) args.push_back(arg.c_str());
  args.push_back(nullptr);
  GSubprocess* process = g_subprocess_launcher_spawnv(starter, args.data(), nullptr);
  g_object_unref(starter);

  StartResult result;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The loop sleeps in the main context, so that a fake service on it answers as soon as a request comes
  // (a plain sleep between turns added its length to every exchange, many times over for a large reply);
  // the tick wakes it to look at the trace file.
  const guint tick = g_timeout_add(2, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (process != nullptr && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    result.milestones = readMilestones(trace);
    if (result.milestones.contains(milestone)) {
      if (const char* pid = g_subprocess_get_identifier(process)) result.rssMb = residentMb(pid);
      break;
    }
  }
  g_source_remove(tick);
  if (process != nullptr) {
    g_subprocess_send_signal(process, SIGTERM);
    g_subprocess_wait(process, nullptr, nullptr);
    g_object_unref(process);
  }
  std::filesystem::remove_all(home);
  return result;
}

}  // namespace murmel::bench
