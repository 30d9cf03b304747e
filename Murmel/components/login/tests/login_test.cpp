// Cookie sign-in, the cookie page's checks, and sign-out.

#include "murmel/login/login.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "murmel/login/cookie_entry.h"
#include "murmel/testing/fake_clock.h"
#include "sign_in_fixture.h"

namespace murmel {
namespace {

using test::kAnn;
using test::kAnnCookie;

// Uses the fixture unchanged: its loader returns `user` (kAnn unless a test changes it) and
// records the session it was called with, and its retry question answers no.
class LoginTest : public test::SignInFixture {};

// Follows one sign-in through its traces: the state, the session record, the secret store, the
// preferences and the account list.
TEST_F(LoginTest, ASignInStoresTheSessionWithItsUserAndTheAccount) {
  EXPECT_TRUE(testing::runSync(container->read(loginProvider)->loginByCookies(kAnnCookie)));
  EXPECT_EQ(authState(), AuthenticationState::authenticated(kAnn));
  EXPECT_EQ(session(), (AuthPreferences{kAnnCookie, "Ann", "42"}));
  // The user was loaded with the session stored so far: the cookie string without a user.
  ASSERT_EQ(sessionsLoaded.size(), 1u);
  EXPECT_EQ(sessionsLoaded[0], (AuthPreferences{kAnnCookie, "", ""}));
  EXPECT_EQ(secret(kCookieKey), kAnnCookie);
  EXPECT_EQ(prefs->getString(kUserIdKey), "42");
  ASSERT_EQ(container->read(loginUsersProvider).size(), 1u);
  // The account has its own copy of the cookie string under its user id, apart from the session's
  // kCookieKey. Logout can therefore drop the session's copy while the account remains.
  EXPECT_EQ(secret("42.cookies"), kAnnCookie);
  expectNeverLogged("secret-ann-token");
}

TEST_F(LoginTest, WhileTheUserLoadsTheStateIsAwaiting) {
  // The loader hangs on this promise, which holds the sign-in at the moment between storing the
  // cookie and knowing the user.
  async::Promise<std::optional<UserData>> loaded;
  makeContainer({userLoaderProvider.overrideWithValue(
      [&]() -> async::Task<std::optional<UserData>> { co_return co_await loaded.future(); })});
  bool done = false;
  async::start(container->read(loginProvider)->login3(kAnnCookie), [&](async::Outcome<bool>) { done = true; });
  // Runs the sign-in as far as it gets without a user; runSync would wait for a result that cannot
  // come before setValue below.
  testing::runUntilIdle();
  EXPECT_EQ(authState(), AuthenticationState::awaitingAuthentication());
  loaded.setValue(kAnn);
  ASSERT_TRUE(testing::runUntil([&] { return done; }));
  EXPECT_TRUE(authState().isAuthenticated());
}

// With no user loaded, the retry question is asked once and its no ends the sign-in. The cookie
// string stays in the session record, but without a user id the record is not valid and no account
// is added.
TEST_F(LoginTest, AFailedSignInEndsSignedOutWithTheSessionKeptWithoutAUser) {
  user = std::nullopt;
  EXPECT_FALSE(testing::runSync(container->read(loginProvider)->login3(kAnnCookie)));
  EXPECT_EQ(retryQuestions, 1);
  EXPECT_EQ(authState(), AuthenticationState::unauthenticated());
  EXPECT_EQ(session(), (AuthPreferences{kAnnCookie, "", ""}));
  EXPECT_FALSE(session().isValid());
  EXPECT_TRUE(container->read(loginUsersProvider).empty());
  const auto records = everything.records();
  // The message is compared in full, line breaks included, so a change of its wording fails here.
  EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const log::Record& r) {
    return r.loggerName == "_Login" && r.level == log::Level::warning &&
           r.message == "login failed\n\nIf this issue is persistent, see\n";
  }));
  expectNeverLogged("secret-ann-token");
}

// The 9 and 10 character rows mark the length limit: "auth_toke" is refused as a value,
// "abcdefghij" passes that check and fails for lack of ct0 and auth_token. The rows share one
// container, so the row that signs in must stay last; the refused rows expect an empty session.
TEST_F(LoginTest, CookieEntryTable) {
  struct Case {
    const char* name;
    std::string entry;
    CookieEntryResult result;
    bool asksTheService;
  };
  for (const Case& c : std::vector<Case>{
           {"empty", "", CookieEntryResult::invalidValue, false},
           {"9 characters", "auth_toke", CookieEntryResult::invalidValue, false},
           {"10 characters, no session cookies", "abcdefghij", CookieEntryResult::loginError, false},
           {"without ct0", "auth_token=secret-ann-token; twid=u%3D42", CookieEntryResult::loginError, false},
           {"without auth_token", "ct0=c0ffee; guest_id=v1%3A1", CookieEntryResult::loginError, false},
           {"both", kAnnCookie, CookieEntryResult::signedIn, true},
       }) {
    SCOPED_TRACE(c.name);
    // Emptied for each row, so that an entry here means this row reached the user loader, the
    // fixture's sign that the service would be asked.
    sessionsLoaded.clear();
    EXPECT_EQ(testing::runSync(submitCookieEntry(*container, c.entry)), c.result);
    EXPECT_EQ(sessionsLoaded.empty(), !c.asksTheService);
    if (c.result == CookieEntryResult::signedIn) {
      EXPECT_EQ(router->location(), "/a?transition=fade");
      EXPECT_TRUE(authState().isAuthenticated());
    } else {
      // Refused: nothing stored, the state unchanged.
      EXPECT_EQ(session(), AuthPreferences::empty());
      EXPECT_FALSE(secret(kCookieKey));
      EXPECT_EQ(authState(), AuthenticationState::unauthenticated());
    }
  }
  expectNeverLogged("secret-ann-token");
}

TEST_F(LoginTest, LogoutGoesToTheSignInPageFirstAndEndsTheSession300MsLater) {
  // Installed before the logout starts, so its delay runs on this clock and passes when the test
  // advances it.
  testing::InstalledFakeClock clock;
  ASSERT_TRUE(testing::runSync(container->read(loginProvider)->login3(kAnnCookie)));
  bool done = false;
  async::start(container->read(logoutProvider)->logout(), [&](async::Outcome<void>) { done = true; });
  // Lets the logout run up to its delay: the page has changed, while the user is still signed in.
  testing::runUntilIdle();
  EXPECT_EQ(router->location(), "/a/desktop_login_cookie?transition=fade");
  EXPECT_TRUE(authState().isAuthenticated());
  // At 299 ms nothing has ended yet and the web view's data is untouched; the one millisecond more
  // below reaches 300 and ends the session.
  clock.advance(std::chrono::milliseconds(299));
  testing::runUntilIdle();
  EXPECT_TRUE(authState().isAuthenticated());
  EXPECT_EQ(webview->clears, 0);
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(testing::runUntil([&] { return done; }));
  EXPECT_EQ(authState(), AuthenticationState::unauthenticated());
  EXPECT_EQ(session(), AuthPreferences::empty());
  EXPECT_FALSE(secret(kCookieKey));
  // Zero at 299 ms and one now: the web view is cleared together with the session, not with the
  // navigation.
  EXPECT_EQ(webview->clears, 1);
  // The account stays for the switch.
  EXPECT_EQ(container->read(loginUsersProvider).size(), 1u);
}

// Passing true leaves out the navigation, while the session still ends after the same 300 ms.
TEST_F(LoginTest, LogoutWithoutTheSignInPageStaysWhereItIs) {
  testing::InstalledFakeClock clock;
  ASSERT_TRUE(testing::runSync(container->read(loginProvider)->login3(kAnnCookie)));
  // Starts from a known page other than the sign-in page, so that a navigation by the logout would
  // show in the location.
  router->goNamed("home", {}, {{"transition", "fade"}});
  bool done = false;
  async::start(container->read(logoutProvider)->logout(true), [&](async::Outcome<void>) { done = true; });
  clock.advance(std::chrono::milliseconds(300));
  ASSERT_TRUE(testing::runUntil([&] { return done; }));
  EXPECT_EQ(authState(), AuthenticationState::unauthenticated());
  EXPECT_EQ(session(), AuthPreferences::empty());
  // No navigation of its own to the sign-in page.
  EXPECT_EQ(router->location().find("desktop_login_cookie"), std::string::npos) << router->location();
}

}  // namespace
}  // namespace murmel
