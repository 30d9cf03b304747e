#pragma once
// Switching the session to another stored account, without a sign-in page:
//   1. the current session ends (Logout with notGoToLoginPage), and only then
//   2. the stored account's cookie string signs in (not awaited: the sign-in reports its own failures),
//   3. 1 s later the home timeline reloads from its start.
// Ending the old session first means the session client of the old account is gone before the new
// session is stored, so no request of the new account is sent with the old one's cookies.

#include <functional>

#include "murmel/async/task.h"
#include "murmel/db/login_user.h"
#include "murmel/state/providers.h"

namespace murmel {

// Reloads the home timeline from its start, dropping what was shown. Does nothing until a home timeline
// registers itself here.
using HomeTimelineReload = std::function<void()>;
extern const state::Provider<HomeTimelineReload> homeTimelineReloadProvider;

[[nodiscard]] async::Task<void> switchAccount(state::ProviderContainer& container, db::LoginUser account);

}  // namespace murmel
