#pragma once
// Starting the application in the engine's view: the start-up body runs in a guarded zone (an error
// that escapes it goes to the crash-report hook, and the view says that the start failed), and its
// last step shows BrindleApp under the provider scope: the loaded preference store and the opened
// secret store as overrides, the provider logger (on the root logger) as its observer.

#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "murmel/startup/global_setup.h"
#include "murmel/startup/startup_body.h"
#include "murmel/state/container.h"
#include "plugins/media_engine.h"

namespace murmel {

// Gives every screen the core builds its view (the splash page); the features add theirs.
void registerCoreScreens();

// The provider scope the UI runs under, with the stores of this run and the provider logger.
[[nodiscard]] std::unique_ptr<state::ProviderContainer> makeApplicationContainer(
    std::shared_ptr<prefs::PreferenceStore> preferences, std::shared_ptr<secrets::SecretStore> secrets);

// The setting of how many seconds a notice about the whole program stays (10 unless set). Each such
// notice logs "program notice closed" once it has gone.
inline constexpr const char* kNoticeSecondsKey = "notice_seconds";

// Once the window shows, each notice of the start-up (a damaged database set aside) becomes a message
// bar; the list is emptied, so nothing is told twice.
void tellStartupNotices(state::ProviderContainer& container, std::vector<db::DatabaseNotice>& notices);

// Once the window shows, the user is told (a message bar) when the secret store of `container` keeps
// secrets in the file because no keyring answers — once, whenever that happens.
void tellOfSecretFileFallback(state::ProviderContainer& container);

class PlatformStartupHost : public StartupHost {
 public:
  explicit PlatformStartupHost(engine::Context& context) : context_(context) {}

  void bindUi() override;
  void initMediaEngine() override;
  async::Task<void> initGlobal() override;
  void setupLocales() override;
  plugins::WindowManager& windowManager() override;
  void registerVideoPlayerBackend() override;
  async::Task<std::shared_ptr<prefs::PreferenceStore>> preferenceStore() override;
  void enablePointerResampling() override;
  void runApp(std::shared_ptr<prefs::PreferenceStore> store) override;

 private:
  engine::Context& context_;
  PlatformGlobalSetup setup_;
  std::shared_ptr<plugins::MediaEngine> mediaEngine_;
  std::shared_ptr<plugins::WindowManager> windowManager_;
};

// What the entry point does.
void startMurmel(engine::Context& context);

}  // namespace murmel
