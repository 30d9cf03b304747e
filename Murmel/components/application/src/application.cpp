#include "murmel/application/application.h"

#include <vector>

#include "murmel/app_router/routes.h"
#include "murmel/application/application_state.h"
#include "murmel/async/promise.h"
#include "murmel/authentication/authentication.h"
#include "murmel/services/connectivity.h"
#include "murmel/services/device_info.h"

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

}  // namespace

std::chrono::milliseconds visibilityUpdateInterval() { return interval(); }
void setVisibilityUpdateInterval(std::chrono::milliseconds value) { interval() = value; }

async::Task<void> Application::initialize(std::optional<std::string> redirect) {
  setVisibilityUpdateInterval(std::chrono::milliseconds(50));

  std::vector<async::Task<void>> reads;
  reads.push_back(ref_.read(deviceInfoProvider.notifier()).initialize());
  reads.push_back(ref_.read(connectivityProvider.notifier()).initialize());
  reads.push_back(ref_.read(authenticationProvider)->restoreSession());
  auto all = whenAll(std::move(reads));
  try {
    co_await std::move(all);
  } catch (const std::exception& error) {
    // A step that fails (an unreadable setting, a platform service that is not there) must not leave the
    // splash up for good: the start goes on to a page the user can act on.
    log().warning("a start-up step failed", error.what());
  }

  ref_.read(applicationStateProvider.notifier()).set(ApplicationState::initialized);

  router::Router& router = *ref_.read(routerProvider());
  if (ref_.read(authenticationStateProvider).isAuthenticated()) {
    log().fine("authenticated after initialization");
    if (redirect && *redirect != "null") {
      router.go("/a");
    } else {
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
