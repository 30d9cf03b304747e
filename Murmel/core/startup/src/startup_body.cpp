/*
 * Drives the start-up through the host's steps, suspending only for the global set-up and the
 * preference store. An exception from a step ends the sequence, so the UI is not started after a
 * failure.
 */
#include "murmel/startup/startup_body.h"
#include "murmel/startup/startup_trace.h"

namespace murmel {

plugins::WindowOptions startupWindowOptions(plugins::WindowSize current) {
  plugins::WindowOptions options;
  // A 1280 × 720 window becomes 800 × 980, as does a square one; 600 × 900 is taller than wide and
  // stays.
  options.size = current.width >= current.height ? plugins::WindowSize{800, 980} : current;
  options.center = true;
  options.title = "Murmel";
  options.titleBarStyle = plugins::TitleBarStyle::normal;
  options.skipTaskbar = false;
  options.windowButtonVisibility = true;
  return options;
}

async::Task<void> runStartupBody(StartupHost& host) {
  host.bindUi();
  host.initMediaEngine();
  co_await host.initGlobal();
  host.setupLocales();
  markStartupMilestone("locales set");

  plugins::WindowManager& window = host.windowManager();
  window.ensureInitialized();
  const plugins::WindowSize size = window.getSize();
  // Not awaited: the UI starts while the window gets ready; the window shows itself when it is.
  window.waitUntilReadyToShow(startupWindowOptions(size), [&window] {
    // This may run after the coroutine has finished, so the window manager must outlive it.
    window.show();
    window.focus();
  });

  host.registerVideoPlayerBackend();
  auto store = co_await host.preferenceStore();
  host.enablePointerResampling();
  markStartupMilestone("window asked");
  host.runApp(std::move(store));
}

}  // namespace murmel
