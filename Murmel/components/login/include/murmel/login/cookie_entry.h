#pragma once
// What the cookie page does with a pasted cookie string:
//   - at most 9 characters: "invalid Value" in the message bar, nothing else;
//   - otherwise, behind the loading overlay, the sign-in: home on success, else the toast
//     "Login error, Please try again " (a string without "ct0" or "auth_token" ends here too, with nothing
//     stored).

#include <string>

#include "murmel/async/task.h"
#include "murmel/state/container.h"

namespace murmel {

enum class CookieEntryResult { invalidValue, loginError, signedIn };

inline constexpr std::size_t kShortestCookieEntry = 10;

[[nodiscard]] async::Task<CookieEntryResult> submitCookieEntry(state::ProviderContainer& container, std::string cookie);

}  // namespace murmel
