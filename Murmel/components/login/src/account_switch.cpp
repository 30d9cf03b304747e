/*
 * Chains the two halves of an account change: the awaited logout finishes before login3 starts,
 * which the returned task does not await.
 */
#include "murmel/login/account_switch.h"

#include "murmel/login/login.h"

namespace murmel {

async::Task<void> switchAccount(state::ProviderContainer& container, db::LoginUser account) {
  auto ending = container.read(logoutProvider)->logout(true);
  co_await std::move(ending);
  async::fireAndForget(container.read(loginProvider)->login3(std::move(account.cookies)));
}

}  // namespace murmel
