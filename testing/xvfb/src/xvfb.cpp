/*
 * Looks at the X display from outside by running command-line tools and turning what they print
 * into values. The window and screenshot functions go through run(), which blocks until the tool
 * has ended and does not turn the main loop meanwhile; a failed tool becomes an empty list or no
 * value. Window ids stay the text xdotool printed, ready to be passed back to it. waitForFile()
 * starts no tool: it turns the default main loop, so other callbacks of the calling program run
 * while it waits.
 */
#include "murmel/testing/xvfb.h"

#include <gio/gio.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace murmel::testing::xvfb {
namespace {

struct Output {
  bool ok = false;
  std::string text;
};

// Runs a program (no shell) and collects its standard output.
Output run(const std::vector<std::string>& argv) {
  // Borrows the text of `argv`, which must stay unchanged until the spawn returns; the list has to
  // end in a null pointer.
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  gchar* out = nullptr;
  gint status = 0;
  GError* error = nullptr;
  const bool spawned =
      g_spawn_sync(nullptr, args.data(), nullptr,
                   static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                   nullptr, &out, nullptr, &status, &error);
  Output result;
  if (!spawned) {
    g_clear_error(&error);
    return result;
  }
  // True only for a normal exit with code 0. The text is kept on failure too, so callers check
  // `ok` themselves.
  result.ok = g_spawn_check_wait_status(status, nullptr);
  result.text = out != nullptr ? out : "";
  g_free(out);
  return result;
}

// Empty lines are dropped: "12\n\n34\n" gives "12" and "34".
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) result.push_back(line);
  }
  return result;
}

}  // namespace

std::vector<std::string> findWindows(const std::string& namePattern) {
  Output found = run({"xdotool", "search", "--onlyvisible", "--name", namePattern});
  return found.ok ? lines(found.text) : std::vector<std::string>{};
}

// The main loop stands still during this wait, so the window has to come from another process.
// `timeout` must be above zero, as timeout(1) takes 0 for no limit.
std::optional<std::string> waitForWindow(const std::string& namePattern, std::chrono::seconds timeout) {
  // xdotool --sync returns as soon as the window shows; timeout(1) bounds the wait.
  Output found = run({"timeout", std::to_string(timeout.count()), "xdotool", "search", "--sync",
                      "--onlyvisible", "--name", namePattern});
  auto ids = lines(found.text);
  if (!found.ok || ids.empty()) return std::nullopt;
  return ids.front();
}

std::optional<WindowGeometry> windowGeometry(const std::string& windowId) {
  Output shell = run({"xdotool", "getwindowgeometry", "--shell", windowId});
  if (!shell.ok) return std::nullopt;
  WindowGeometry geometry;
  // Counts the four fields found, so that partial output gives no geometry instead of zeros.
  // "WIDTH=640" splits at the equals sign into the key "WIDTH" and 640.
  int seen = 0;
  for (const auto& line : lines(shell.text)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = std::stoi(line.substr(eq + 1));
    if (key == "X") geometry.x = value, ++seen;
    if (key == "Y") geometry.y = value, ++seen;
    if (key == "WIDTH") geometry.width = value, ++seen;
    if (key == "HEIGHT") geometry.height = value, ++seen;
  }
  if (seen != 4) return std::nullopt;
  return geometry;
}

std::optional<std::string> windowTitle(const std::string& windowId) {
  Output name = run({"xdotool", "getwindowname", windowId});
  if (!name.ok) return std::nullopt;
  std::string title = name.text;
  // Takes off only the newline that ends the output; an empty title is still a value, unlike a
  // failed call.
  if (!title.empty() && title.back() == '\n') title.pop_back();
  return title;
}

std::optional<std::string> screenshotPng(const std::string& name) {
  const std::filesystem::path dir = MURMEL_TEST_ARTIFACTS_DIR;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  // Captured into a file of this capture's own (ImageMagick takes the format from its ending), then moved
  // into place whole: a test program and a subset of it run at once take the same names, and one's
  // capture truncated the file the other was still checking.
  static int captures = 0;
  const std::filesystem::path file = dir / (name + ".png");
  // The process id separates programs and the counter separates captures within one, e.g.
  // "home.part-4321-2.png".
  const std::filesystem::path part =
      dir / (name + ".part-" + std::to_string(getpid()) + "-" + std::to_string(++captures) + ".png");
  const bool captured = run({"import", "-window", "root", part.string()}).ok;
  std::string png;
  if (captured) {
    std::ifstream in(part, std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Both paths share a folder, so the rename replaces an older picture in one step. It also resets
  // `error`, which until then holds the outcome of creating the folder.
  if (!png.empty()) std::filesystem::rename(part, file, error);
  if (png.empty() || error) {
    std::filesystem::remove(part, error);
    return std::nullopt;
  }
  return png;
}

std::optional<std::filesystem::path> screenshot(const std::string& name) {
  if (!screenshotPng(name)) return std::nullopt;
  return std::filesystem::path(MURMEL_TEST_ARTIFACTS_DIR) / (name + ".png");
}

bool waitForFile(const std::filesystem::path& file, std::chrono::seconds timeout) {
  GFile* watched = g_file_new_for_path(file.parent_path().c_str());
  // Watching starts before the first check below, so a file that arrives in between still wakes
  // the loop.
  GFileMonitor* monitor = g_file_monitor_directory(watched, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
  g_object_unref(watched);
  if (monitor != nullptr) {
    g_signal_connect(monitor, "changed", G_CALLBACK(+[](GFileMonitor*, GFile*, GFile*, GFileMonitorEvent) {}),
                     nullptr);
  }
  GMainContext* context = g_main_context_default();
  bool timedOut = false;
  // Ends the blocking wait even when nothing changes in the folder or no monitor could be made.
  GSource* timer = g_timeout_source_new_seconds(static_cast<guint>(timeout.count()));
  g_source_set_callback(
      timer,
      [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timedOut, nullptr);
  g_source_attach(timer, context);
  // The monitor wakes the loop on every change in the folder; the check happens after each wake-up.
  while (!std::filesystem::exists(file) && !timedOut) g_main_context_iteration(context, TRUE);
  // The timer points at the local `timedOut`, so it must be gone before returning, also when the
  // file came first.
  g_source_destroy(timer);
  g_source_unref(timer);
  if (monitor != nullptr) g_object_unref(monitor);
  // Checked once more, so a file that arrives together with the time-out still counts.
  return std::filesystem::exists(file);
}

}  // namespace murmel::testing::xvfb
