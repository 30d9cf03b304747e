#include "murmel/testing/program.h"

#include <gio/gio.h>
#include <glib-unix.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "murmel/testing/xvfb.h"

// Last: Xlib defines names (None, Bool, Status) as macros.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

namespace murmel::testing {
namespace {

// Waits for `process` to end while the main loop turns; false when `timeout` passed first.
bool waitForExit(GSubprocess* process, std::chrono::milliseconds timeout) {
  bool done = false;
  g_subprocess_wait_async(
      process, nullptr, +[](GObject*, GAsyncResult*, gpointer flag) { *static_cast<bool*>(flag) = true; }, &done);
  if (waitUntil([&] { return done; }, timeout)) return true;
  // The callback still points at `done`: end the process and let the callback run before leaving.
  g_subprocess_force_exit(process);
  while (!done) g_main_context_iteration(nullptr, TRUE);
  return false;
}

std::string envOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

ProgramOptions clientOptions(const ClientProcess::Options& options) {
  ProgramOptions program;
  program.argv = {envOr("MURMEL_LAUNCHER", "launcher")};
  program.environment = {{"HOME", options.home.string()},
                         {"MURMEL_LOG", "fine"},
                         {"MURMEL_PACKAGE_NAME", options.packageName}};
  // No session bus: the secret store falls back to its file in the data folder. A private bus has no
  // Secret Service either.
  if (!options.testSessionBus)
    program.environment.emplace_back("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/murmel-test-bus");
  if (!options.serviceUrl.empty()) program.environment.emplace_back("MURMEL_SERVICE_URL", options.serviceUrl);
  // The client runs as a person starts it, not in the test mode the test itself runs in (which, for one,
  // leaves the first load of the offline timelines to the test).
  program.unset = {"USERPROFILE", "MURMEL_TEST"};
  // GTK reads its settings from the configuration folder: a caret that blinks keeps a screen from ever
  // settling for a screenshot, and an entrance that waits on a timer (the sign-in button scales in after
  // two seconds) cannot be told from a screen that stands still; with animations off (as a person may set
  // them) every page shows as it ends.
  const std::filesystem::path config = options.home / ".config";
  std::filesystem::create_directories(config / "gtk-3.0");
  std::ofstream(config / "gtk-3.0" / "settings.ini")
      << "[Settings]\ngtk-cursor-blink=false\ngtk-enable-animations=false\n";
  program.environment.emplace_back("XDG_CONFIG_HOME", config.string());
  program.stderrFile = options.home / (options.name + ".log");
  program.stdoutFile = options.home / (options.name + ".out");
  return program;
}

}  // namespace

void pump(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    pump(std::chrono::milliseconds(50));
  }
  return done();
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  std::vector<const char*> args;
  for (const auto& arg : argv) args.push_back(arg.c_str());
  args.push_back(nullptr);
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_newv(args.data(), G_SUBPROCESS_FLAGS_NONE, &error);
  if (process == nullptr) {
    std::cerr << "cannot run " << argv.front() << ": " << (error ? error->message : "") << "\n";
    g_clear_error(&error);
    return false;
  }
  const bool ended = waitForExit(process, timeout);
  const bool ok = ended && g_subprocess_get_successful(process);
  g_object_unref(process);
  return ok;
}

ProgramProcess::ProgramProcess(const ProgramOptions& options) {
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
  for (const auto& [name, value] : options.environment)
    g_subprocess_launcher_setenv(launcher, name.c_str(), value.c_str(), TRUE);
  for (const auto& name : options.unset) g_subprocess_launcher_unsetenv(launcher, name.c_str());
  if (!options.stderrFile.empty()) g_subprocess_launcher_set_stderr_file_path(launcher, options.stderrFile.c_str());
  if (!options.stdoutFile.empty()) g_subprocess_launcher_set_stdout_file_path(launcher, options.stdoutFile.c_str());
  std::vector<const char*> argv;
  for (const auto& arg : options.argv) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  GError* error = nullptr;
  process_ = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
  g_object_unref(launcher);
  if (error != nullptr) {
    const std::string message = "cannot start " + (options.argv.empty() ? "" : options.argv.front()) + ": " +
                                error->message;
    g_error_free(error);
    throw std::runtime_error(message);
  }
}

ProgramProcess::~ProgramProcess() { stop(); }

bool ProgramProcess::running() const {
  return process_ != nullptr && g_subprocess_get_identifier(process_) != nullptr;
}

void ProgramProcess::stop() {
  if (process_ == nullptr) return;
  g_subprocess_send_signal(process_, SIGTERM);
  (void)waitForExit(process_, std::chrono::seconds(10));
  g_object_unref(process_);
  process_ = nullptr;
}

ClientProcess::ClientProcess(const Options& options)
    : log_(options.home / (options.name + ".log")),
      out_(options.home / (options.name + ".out")),
      process_(clientOptions(options)) {}

bool ClientProcess::waitForLine(const std::string& line, std::chrono::milliseconds timeout) const {
  return waitUntil([&] { return log().find(line) != std::string::npos; }, timeout);
}

namespace xvfb {

namespace {

// Paints anywhere on the screen, as the X server reports them (its DAMAGE extension, on the root window,
// which takes in every window drawn on it).
class ScreenPaints {
 public:
  ScreenPaints() : display_(XOpenDisplay(nullptr)) {
    int errorBase = 0;
    if (display_ == nullptr || !XDamageQueryExtension(display_, &eventBase_, &errorBase)) {
      std::cerr << "the display reports no paints (no DAMAGE extension): the screen cannot be watched\n";
      return;
    }
    damage_ = XDamageCreate(display_, DefaultRootWindow(display_), XDamageReportRawRectangles);
    XSync(display_, False);
  }
  ~ScreenPaints() {
    if (damage_ != 0) XDamageDestroy(display_, damage_);
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  ScreenPaints(const ScreenPaints&) = delete;
  ScreenPaints& operator=(const ScreenPaints&) = delete;

  [[nodiscard]] bool watching() const { return damage_ != 0; }

  // Whether anything was painted since the last call (or since watching began).
  bool painted() {
    // The round trip brings every report of paints the server has done so far.
    XSync(display_, False);
    bool any = false;
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      any = any || event.type == eventBase_ + XDamageNotify;
    }
    return any;
  }

  // Turns the main loop until the server sends a report of a paint or `until` comes. The reports arrive
  // on this connection's socket, so nothing polls; painted() has read everything before it.
  void waitForReport(std::chrono::steady_clock::time_point until) {
    bool woken = false;
    static constexpr auto wake = +[](gpointer flag) -> gboolean {
      *static_cast<bool*>(flag) = true;
      return G_SOURCE_REMOVE;
    };
    GSource* reports = g_unix_fd_source_new(ConnectionNumber(display_), G_IO_IN);
    g_source_set_callback(
        reports,
        G_SOURCE_FUNC(+[](gint, GIOCondition, gpointer flag) -> gboolean { return wake(flag); }),
        &woken, nullptr);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    GSource* timer = g_timeout_source_new(static_cast<guint>(std::max<std::int64_t>(0, left.count())));
    g_source_set_callback(timer, wake, &woken, nullptr);
    g_source_attach(reports, nullptr);
    g_source_attach(timer, nullptr);
    while (!woken) g_main_context_iteration(nullptr, TRUE);
    for (GSource* source : {reports, timer}) {
      g_source_destroy(source);
      g_source_unref(source);
    }
  }

 private:
  Display* display_;
  int eventBase_ = 0;
  Damage damage_ = 0;
};

// How long nothing may be painted before the screen counts as settled: longer than a frame of an
// animation takes on a busy machine, so that a fade or a spinner never passes for still.
constexpr std::chrono::milliseconds kQuiet{250};

// Turns the main loop until nothing has been painted for `kQuiet`; false when `deadline` came first.
bool waitForQuiet(ScreenPaints& paints, std::chrono::steady_clock::time_point deadline) {
  auto lastPaint = std::chrono::steady_clock::now();
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (paints.painted()) lastPaint = now;
    if (now - lastPaint >= kQuiet) return true;
    if (now >= deadline) return false;
    paints.waitForReport(std::min(lastPaint + kQuiet, deadline));
  }
}

}  // namespace

bool waitForStillScreen(std::chrono::milliseconds timeout) {
  ScreenPaints paints;
  if (paints.watching() && waitForQuiet(paints, std::chrono::steady_clock::now() + timeout)) return true;
  std::cerr << "waitForStillScreen: the screen still changed after " << timeout.count() << " ms\n";
  return false;
}

bool settledScreenshot(const std::string& name, std::chrono::milliseconds timeout) {
  ScreenPaints paints;
  if (!paints.watching()) return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (waitForQuiet(paints, deadline)) {
    // The picture stands when nothing was painted while it was taken.
    if (screenshotPng(name) && !paints.painted()) return true;
  }
  std::cerr << "settledScreenshot: " << name << " still changed after " << timeout.count() << " ms\n";
  return false;
}

std::optional<double> meanBrightness(const std::filesystem::path& png, int x, int y, int width, int height) {
  // ImageMagick averages the rectangle into one grey pixel and writes it as text: "0,0: (v) ...".
  const std::filesystem::path text = png.string() + ".mean.txt";
  const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" +
                           std::to_string(y);
  if (!runProgram({"convert", png.string(), "-crop", crop, "+repage", "-colorspace", "Gray", "-resize", "1x1!",
                   "-depth", "16", "txt:" + text.string()}))
    return std::nullopt;
  const std::string content = readFile(text);
  std::error_code error;
  std::filesystem::remove(text, error);
  const auto open = content.find("0,0: (");
  if (open == std::string::npos) return std::nullopt;
  try {
    return std::stod(content.substr(open + 6)) / 65535.0;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> focusWindow(const std::string& namePattern) {
  std::optional<std::string> id;
  (void)waitUntil([&] {
    auto found = findWindows(namePattern);
    if (!found.empty()) id = found.front();
    return id.has_value();
  });
  if (id) {
    runProgram({"xdotool", "mousemove", "--window", *id, "400", "60"});
    runProgram({"xdotool", "windowfocus", *id});
  }
  return id;
}

void keys(std::initializer_list<std::string> names) {
  ScreenPaints paints;
  std::vector<std::string> argv{"xdotool", "key", "--delay", "120"};
  argv.insert(argv.end(), names.begin(), names.end());
  runProgram(argv);
  // The client has answered once it paints (the focus ring moved, a page or a sheet came); the fake
  // service in this process is served meanwhile.
  (void)waitUntil([&] { return !paints.watching() || paints.painted(); }, std::chrono::seconds(5));
}

}  // namespace xvfb

}  // namespace murmel::testing
