#include "murmel/application/application.h"

#include <vector>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/app_router/routes.h"
#include "murmel/application/application_state.h"
#include "murmel/async/promise.h"
#include "murmel/authentication/authentication.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/services/connectivity.h"
#include "murmel/services/device_info.h"
#include "murmel/startup/first_frame.h"
#include "murmel/startup/startup_trace.h"

namespace murmel {
namespace {

std::chrono::milliseconds& interval() {
  static std::chrono::milliseconds value{500};
  return value;
}

// Waits for every task; they run interleaved. The first failure is passed on once all have finished.
async::Task<void> whenAll(std::vector<async::Task<void>> tasks) {
  struct Join {
    std::size_t left;
    std::exception_ptr error;
    async::Promise<void> done;
  };
  auto join = std::make_shared<Join>(Join{tasks.size(), nullptr, {}});
  auto finished = join->done.future();
  if (tasks.empty()) join->done.setValue();
  for (auto& task : tasks) {
    async::start(std::move(task), [join](async::Outcome<void> outcome) {
      if (!outcome.ok() && !join->error) join->error = outcome.error();
      if (--join->left == 0) join->error ? join->done.setError(join->error) : join->done.setValue();
    });
  }
  co_await finished;
}

// The session's web-API client first asks the service for its page cookies (two requests). That starts
// as soon as the stored session is read, beside loading the signed-in user, instead of when the first
// timeline asks for the client; the client is the same one either way.
async::Task<void> prepareSessionClient(state::Ref& ref) {
  auto reading = ref.read(authPreferencesProvider.notifier()).loaded();
  co_await std::move(reading);
  if (ref.read(authPreferencesProvider).isValid()) (void)ref.read(api::twitterApiV3ProviderSync);
}

}  // namespace

std::chrono::milliseconds visibilityUpdateInterval() { return interval(); }
void setVisibilityUpdateInterval(std::chrono::milliseconds value) { interval() = value; }

async::Task<void> Application::initialize(std::optional<std::string> redirect) {
  setVisibilityUpdateInterval(std::chrono::milliseconds(50));

  std::vector<async::Task<void>> reads;
  reads.push_back(ref_.read(deviceInfoProvider.notifier()).initialize());
  reads.push_back(ref_.read(connectivityProvider.notifier()).initialize());
  reads.push_back(ref_.read(authenticationProvider)->restoreSession());
  reads.push_back(prepareSessionClient(ref_));
  auto all = whenAll(std::move(reads));
  try {
    co_await std::move(all);
  } catch (const std::exception& error) {
    // A step that fails (an unreadable setting, a platform service that is not there) must not leave the
    // splash up for good: the start goes on to a page the user can act on.
    log().warning("a start-up step failed", error.what());
  }

  // The splash page is drawn once before the next page is laid out beside it.
  auto drawn = afterFirstFrame();
  co_await std::move(drawn);
  ref_.read(applicationStateProvider.notifier()).set(ApplicationState::initialized);

  router::Router& router = *ref_.read(routerProvider());
  if (ref_.read(authenticationStateProvider).isAuthenticated()) {
    log().fine("authenticated after initialization");
    if (redirect && *redirect != "null") {
      router.go("/a");
    } else {
      markStartupMilestone("home route");
      router.goNamed("home", {}, {{"transition", "fade"}});
    }
  } else {
    log().fine("not authenticated after initialization");
    router.goNamed("desktop_login", {}, {{"transition", "fade"}});
  }
}

const state::Provider<std::shared_ptr<Application>> applicationProvider(
    [](state::Ref& ref) { return std::make_shared<Application>(ref); }, {.name = "ApplicationProvider"});

}  // namespace murmel
