#include "murmel/main/murmel_app.h"

#include <gtkmm/label.h>

#include <chrono>
#include <clocale>
#include <cstdint>

#include "engine/plugin_registry.h"
#include "engine/view.h"
#include "murmel/about/about_page.h"
#include "murmel/async/crash.h"
#include "murmel/async/task.h"
#include "murmel/home/home_screens.h"
#include "murmel/compose/compose_widgets.h"
#include "murmel/filters/filter_pages.h"
#include "murmel/l10n/s.h"
#include "murmel/log/logger.h"
#include "murmel/login/login_pages.h"
#include "murmel/main/brindle_app.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/provider_logger/provider_logger.h"
#include "murmel/services/message_service.h"
#include "murmel/search/search_pages.h"
#include "murmel/share/share_card_page.h"
#include "murmel/share/share_picture.h"
#include "murmel/splash/splash_page.h"
#include "murmel/startup/app_globals.h"
#include "murmel/startup/data_folder.h"
#include "murmel/startup/first_frame.h"
#include "murmel/startup/relative_time.h"
#include "murmel/startup/startup_trace.h"
#include "murmel/web_page/webview_page.h"
#include "murmel/timeline_view/my_pages.h"
#include "murmel/user/user_page.h"
#include "murmel/list/list_pages.h"
#include "murmel/live/live_page.h"
#include "murmel/user_rows/paginated_users_page.h"
#include "murmel/detail/tweet_detail_page.h"
#include "murmel/download/download_page.h"
#include "murmel/download/media_download.h"
#include "murmel/settings/settings_screens.h"
#include "murmel/settings/theme_settings_page.h"
#include "plugins/vlc_player.h"

namespace murmel {

void registerCoreScreens() {
  registerSplashScreen();
  registerDownloadScreen();
  registerLoginScreens();
  detail::registerDetailScreen();
  web_page::registerWebPageScreen();
  share::registerShareCardScreen();
  home::registerHomeScreens();
  compose::registerComposeScreen();
  timeline_view::registerTimelineScreens();
  user_rows::registerUserListScreens();
  search::registerSearchScreens();
  user::registerUserScreens();
  list::registerListScreens();
  live::registerLiveScreens();
  registerThemeSettingsScreens();
  registerSettingsScreens();
  about::registerAboutScreen();
  filters::registerFilterScreens();
}

std::unique_ptr<state::ProviderContainer> makeApplicationContainer(std::shared_ptr<prefs::PreferenceStore> preferences,
                                                                   std::shared_ptr<secrets::SecretStore> secrets) {
  return std::make_unique<state::ProviderContainer>(
      std::vector<state::Override>{sharedPreferencesProvider.overrideWithValue(std::move(preferences)),
                                   secretStoreProvider.overrideWithValue(std::move(secrets)),
                                   share::shareTweetToImageOverride(), downloadMediaOverride()},
      std::vector<std::shared_ptr<state::ProviderObserver>>{std::make_shared<ProviderLogger>(log::Logger::root())});
}

namespace {

// How long a notice about the whole program stays: the "notice_seconds" setting, 10 s unless set.
std::chrono::seconds programNoticeDuration(state::ProviderContainer& container) {
  constexpr std::int64_t kDefaultSeconds = 10;
  const auto stored = container.read(sharedPreferencesProvider)->getInt(kNoticeSecondsKey);
  return std::chrono::seconds(stored && *stored > 0 ? *stored : kDefaultSeconds);
}

async::Task<void> sayWhenClosed(std::shared_ptr<MessageBarController> bar) {
  (void)co_await bar->closed();
  log::Logger::get("MurmelApp").fine("program notice closed");
}

// A notice about the whole program: it stays when start-up opens the first page.
void showProgramNotice(const std::shared_ptr<MessageService>& messages, std::string text, std::chrono::seconds duration) {
  MessageBar bar(std::move(text), std::nullopt, duration);
  bar.belongsToPage = false;
  if (auto shown = messages->showSnackbar(std::move(bar))) async::fireAndForget(sayWhenClosed(std::move(shown)));
}

}  // namespace

std::string noticeText(const db::DatabaseNotice& notice) {
  const std::string path = notice.path.string();
  return notice.kind == db::DatabaseNotice::Kind::setAside ? S().databaseSetAside(path) : S().databaseKeptInMemory(path);
}

void tellStartupNotices(state::ProviderContainer& container, std::vector<db::DatabaseNotice>& notices) {
  auto messages = container.read(messageServiceProvider);
  for (const auto& notice : notices) showProgramNotice(messages, noticeText(notice), programNoticeDuration(container));
  notices.clear();
}

void tellOfSecretFileFallback(state::ProviderContainer& container) {
  auto* store = dynamic_cast<secrets::FallbackSecretStore*>(container.read(secretStoreProvider).get());
  if (!store) return;
  auto messages = container.read(messageServiceProvider);
  const std::chrono::seconds duration = programNoticeDuration(container);
  // The window is up: a bar can be seen. Told once, whenever the keyring first fails to answer.
  // The store's own words are for the log; the user reads them in the interface language.
  store->onFallback([messages, duration](const std::string&) {
    showProgramNotice(messages, S().keyringFileNotice(), duration);
  });
}

namespace {

// In place of the UI: the start failed, and why.
void showStartFailure(engine::View& view, const std::exception_ptr& error) {
  auto* label = Gtk::make_managed<Gtk::Label>("Murmel could not start:\n" + async::describe(error));
  label->set_line_wrap(true);
  label->set_selectable(true);
  label->show();
  view.setRoot(*label);
}

bool refusedForAFolderInUse(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const DataFolderInUse&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

void PlatformStartupHost::bindUi() { engine::initToolkit(); }

void PlatformStartupHost::initMediaEngine() {
  // libmpv refuses to start under a locale whose decimal separator is not a point.
  std::setlocale(LC_NUMERIC, "C");
  mediaEngine_ = context_.registry.get<plugins::MediaEngine>();
  appGlobals().mediaEngine = mediaEngine_;
  // Whether libmpv starts is found out when the first player is wanted: loading it (and its codecs)
  // here would hold up the first frame.
  if (!mediaEngine_) {
    log::Logger::get("Startup").info("the media engine is not available; live audio and video pop-ups stay off");
  }
}

async::Task<void> PlatformStartupHost::initGlobal() {
  co_await murmel::initGlobal(setup_, appGlobals());
  markStartupMilestone("globals ready");
}

void PlatformStartupHost::setupLocales() { murmel::setupLocales(); }

plugins::WindowManager& PlatformStartupHost::windowManager() {
  if (!windowManager_) windowManager_ = context_.registry.get<plugins::WindowManager>();
  if (!windowManager_) throw std::runtime_error("no window manager plug-in is registered");
  return *windowManager_;
}

void PlatformStartupHost::registerVideoPlayerBackend() {
  appGlobals().videoPlayerBackend = context_.registry.get<plugins::VlcPlayer>();
}

async::Task<std::shared_ptr<prefs::PreferenceStore>> PlatformStartupHost::preferenceStore() {
  co_return appGlobals().sp;
}

// GTK hands pointer events on as the device reports them; there is nothing to resample.
void PlatformStartupHost::enablePointerResampling() {}

void PlatformStartupHost::runApp(std::shared_ptr<prefs::PreferenceStore> store) {
  // The scope lives as long as the process: views and notifiers hold on to it until the very end, and
  // tearing it down after the window is gone would gain nothing.
  static std::unique_ptr<state::ProviderContainer> container;
  container = makeApplicationContainer(std::move(store), appGlobals().secretStore);
  registerCoreScreens();
  auto* app = Gtk::make_managed<BrindleApp>(*container);
  app->show();
  context_.view.setRoot(*app);
  tellStartupNotices(*container, appGlobals().startupNotices);
  tellOfSecretFileFallback(*container);
  markStartupMilestone("ui started");
  auto firstDraw = std::make_shared<sigc::connection>();
  *firstDraw = app->signal_draw().connect(
      [firstDraw](const Cairo::RefPtr<Cairo::Context>&) {
        firstDraw->disconnect();
        openFirstFrameGate();
        return false;
      },
      false);
}

void startMurmel(engine::Context& context) {
  // Armed before the global set-up, which leaves work for after the first frame too.
  armFirstFrameGate();
  Glib::signal_timeout().connect_once(&openFirstFrameGate, static_cast<unsigned>(kFirstFrameWait.count()));
  auto host = std::make_shared<PlatformStartupHost>(context);
  engine::View& view = context.view;
  async::start(runStartupBody(*host), [host, &view](async::Outcome<void> outcome) {
    if (outcome.ok()) return;
    if (refusedForAFolderInUse(outcome.error())) {
      // A second start is refused on purpose: no crash, only the reason.
      log::Logger::get("startup").warning("the start was refused", async::describe(outcome.error()));
    } else {
      async::reportUncaught(outcome.error());
    }
    showStartFailure(view, outcome.error());
  });
}

}  // namespace murmel
