#pragma once
// Switching the session to another stored account, without a sign-in page:
//   1. the current session ends (Logout with notGoToLoginPage), and only then
//   2. the stored account's cookie string signs in (not awaited: the sign-in reports its own failures).
// Ending the old session first means the session client of the old account is gone before the new
// session is stored, so no request of the new account is sent with the old one's cookies.
//
// Nothing of the old account stays: everything held per account follows signedInAccountProvider
// (murmel/preferences/auth_preferences.h), so the sign-out disposes the old account's timelines, user
// lists and tweets, and the home timeline on screen loads the new account's from its start once the
// sign-in knows the account.

#include "murmel/async/task.h"
#include "murmel/db/login_user.h"
#include "murmel/state/container.h"

namespace murmel {

[[nodiscard]] async::Task<void> switchAccount(state::ProviderContainer& container, db::LoginUser account);

}  // namespace murmel
