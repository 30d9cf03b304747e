#pragma once
// The start-up body the entry point runs, in this order: bind the UI, start the media engine, the
// global set-up, the relative-time texts, the window (800 × 980 when it is at least as wide as tall,
// centred, titled "Murmel", shown and focused once ready — not waited for), the video-player backend,
// the preference store, pointer-event resampling, and then the UI with the root view.
//
// The steps are calls on a StartupHost, so that tests can record their order; the window steps go
// through the window-manager plug-in interface.

#include <memory>

#include "murmel/async/task.h"
#include "murmel/prefs/preference_store.h"
#include "plugins/window_manager.h"

namespace murmel {

class StartupHost {
 public:
  virtual ~StartupHost() = default;
  virtual void bindUi() = 0;
  virtual void initMediaEngine() = 0;
  virtual async::Task<void> initGlobal() = 0;
  virtual void setupLocales() = 0;
  virtual plugins::WindowManager& windowManager() = 0;
  virtual void registerVideoPlayerBackend() = 0;
  virtual async::Task<std::shared_ptr<prefs::PreferenceStore>> preferenceStore() = 0;
  virtual void enablePointerResampling() = 0;
  // Starts the UI: the provider scope over `store` and the root view.
  virtual void runApp(std::shared_ptr<prefs::PreferenceStore> store) = 0;
};

// The window's options for a window of `current` size.
[[nodiscard]] plugins::WindowOptions startupWindowOptions(plugins::WindowSize current);

async::Task<void> runStartupBody(StartupHost& host);

}  // namespace murmel
