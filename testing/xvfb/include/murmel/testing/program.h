#pragma once
// Other programs started by a display test: the real client in a temporary home folder, the launcher
// with a stand-in library, xdotool. While a test waits for them the main loop keeps turning, so that a
// fake service on it can answer. Every wait is bounded.
//
//   testing::TempDir home;
//   testing::ClientProcess client({.home = home.path(), .serviceUrl = service.url()});
//   ASSERT_TRUE(client.waitForLine("Router: location /a/desktop_login?transition=fade")) << client.log();

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef struct _GSubprocess GSubprocess;

namespace murmel::testing {

inline constexpr std::chrono::seconds kProgramWait{40};

// Turns the main loop for `duration` (real time), in small steps.
void pump(std::chrono::milliseconds duration);

// Turns the main loop until `done()` holds; false when `timeout` passed first.
[[nodiscard]] bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kProgramWait);

// The whole content of a text file ("" when it cannot be read).
[[nodiscard]] std::string readFile(const std::filesystem::path& file);

// Runs a program (no shell) to its end while the main loop turns; false when it could not start,
// failed or outlasted `timeout`.
bool runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout = kProgramWait);

struct ProgramOptions {
  std::vector<std::string> argv;  // argv[0] is the program's path
  std::vector<std::pair<std::string, std::string>> environment;  // set on top of the test's own
  std::vector<std::string> unset;                                // removed from it
  std::filesystem::path stdoutFile;                              // empty: the test's own
  std::filesystem::path stderrFile;
};

// A program running beside the test; stopped (SIGTERM, then SIGKILL when it lingers) when it goes.
class ProgramProcess {
 public:
  // Throws std::runtime_error when the program cannot start.
  explicit ProgramProcess(const ProgramOptions& options);
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  [[nodiscard]] bool running() const;
  void stop();

 private:
  GSubprocess* process_ = nullptr;
};

// The real client ($MURMEL_LAUNCHER) as a person starts it, in `home`: its data folder is home/.murmel,
// it logs everything (MURMEL_LOG=fine) to home/<name>.log and prints to home/<name>.out, its text caret
// does not blink and it runs without animations (so a screen can settle), and it has no session bus, so its secret store is the file in the data folder (unless it shares the test's own,
// private one, where a fake desktop portal may answer).
class ClientProcess {
 public:
  struct Options {
    std::filesystem::path home;
    std::string name = "client";
    std::string packageName = "murmel";
    std::string serviceUrl;  // MURMEL_SERVICE_URL; empty: the real hosts (no network under test)
    bool testSessionBus = false;  // the test's DBUS_SESSION_BUS_ADDRESS (a PrivateSessionBus) instead of none
  };

  explicit ClientProcess(const Options& options);

  [[nodiscard]] std::filesystem::path logFile() const { return log_; }
  [[nodiscard]] std::string log() const { return readFile(log_); }
  [[nodiscard]] std::string printed() const { return readFile(out_); }
  [[nodiscard]] bool waitForLine(const std::string& line, std::chrono::milliseconds timeout = kProgramWait) const;
  [[nodiscard]] bool running() const { return process_.running(); }
  void stop() { process_.stop(); }

 private:
  std::filesystem::path log_;
  std::filesystem::path out_;
  ProgramProcess process_;
};

namespace xvfb {

// Waits until nothing has been painted on the screen for a quarter of a second (what a step began is
// drawn, a scroll or a fade has ended); false, and a note on standard error, when it still changes after
// `timeout`.
[[nodiscard]] bool waitForStillScreen(std::chrono::milliseconds timeout = kProgramWait);

// A screenshot once the screen has settled: nothing was painted for a quarter of a second before it nor
// while it was taken (a loading shimmer or spinner keeps it changing); false when it still changes after
// `timeout`.
[[nodiscard]] bool settledScreenshot(const std::string& name, std::chrono::milliseconds timeout = kProgramWait);

// The mean brightness (0 black … 1 white) of a rectangle of a PNG; none when it cannot be read.
[[nodiscard]] std::optional<double> meanBrightness(const std::filesystem::path& png, int x, int y, int width, int height);

// The first window whose name matches `namePattern`, focused for keyboard input (without a window manager the
// keyboard follows the pointer, so the pointer is moved onto it).
[[nodiscard]] std::optional<std::string> focusWindow(const std::string& namePattern);

// Keys pressed as a person presses them (xdotool's names, e.g. "shift+Tab"), into the window that has
// the keyboard; returns once the screen shows the client's answer (at most a few seconds).
void keys(std::initializer_list<std::string> names);

}  // namespace xvfb

}  // namespace murmel::testing
