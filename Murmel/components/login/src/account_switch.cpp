#include "murmel/login/account_switch.h"

#include "murmel/async/delay.h"
#include "murmel/login/login.h"

namespace murmel {

const state::Provider<HomeTimelineReload> homeTimelineReloadProvider(
    [](state::Ref&) -> HomeTimelineReload { return [] {}; }, {.name = "HomeTimelineReloadProvider"});

async::Task<void> switchAccount(state::ProviderContainer& container, db::LoginUser account) {
  auto ending = container.read(logoutProvider)->logout(true);
  co_await std::move(ending);
  async::fireAndForget(container.read(loginProvider)->login3(std::move(account.cookies)));
  auto pause = async::delay(std::chrono::seconds(1));
  co_await std::move(pause);
  container.read(homeTimelineReloadProvider)();
}

}  // namespace murmel
