/*
 * Checks the authentication state's value semantics, then drives restore, sign-in and logout
 * against scripted collaborators. Preferences, secrets, accounts and the web view are members of
 * the fixture, while the container is built by each test, so a test fills the stores first and
 * then builds the container that reads them. The loader and the retry prompt are replaced by
 * lambdas that count their calls, which lets a test check how often the sign-in loop went round as
 * well as where it ended. Waiting is done by running the main loop.
 */
#include "murmel/authentication/authentication.h"

#include <gtest/gtest.h>

#include "murmel/async/promise.h"
#include "murmel/authentication/login_users.h"
#include "murmel/db/local_database.h"
#include "murmel/log/logger.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "plugins/fake_webview_window.h"

namespace murmel {
namespace {

// The id equals the user id "42" that the tests store with the session; there is no picture, so
// the account's icon would be empty.
const UserData kAnn{"42", "Ann", "ann", std::nullopt};

TEST(AuthenticationState, TextFormsEqualityAndUser) {
  EXPECT_EQ(AuthenticationState::unauthenticated().toString(), "AuthenticationState.unauthenticated()");
  EXPECT_EQ(AuthenticationState::awaitingAuthentication().toString(), "AuthenticationState.awaitingAuthentication()");
  EXPECT_EQ(AuthenticationState::authenticated(kAnn).toString(),
            "AuthenticationState.authenticated(user: " + kAnn.toString() + ")");
  EXPECT_EQ(AuthenticationState::authenticated(kAnn), AuthenticationState::authenticated(kAnn));
  // Same names, other id: the comparison must look at the user inside the state, not just at which
  // state it is.
  EXPECT_NE(AuthenticationState::authenticated(kAnn),
            AuthenticationState::authenticated(UserData{"43", "Ann", "ann", std::nullopt}));
  EXPECT_NE(AuthenticationState::unauthenticated(), AuthenticationState::awaitingAuthentication());
  EXPECT_EQ(AuthenticationState::authenticated(kAnn).user()->screenName, "ann");
  EXPECT_EQ(AuthenticationState::awaitingAuthentication().user(), nullptr);
  EXPECT_EQ(AuthenticationState::unauthenticated().user(), nullptr);
}

// A stored session, restored at start-up, against a loader and a retry question the test scripts.
class RestoreSessionTest : public ::testing::Test {
 protected:
  // An empty argument leaves that half of the session unwritten, which is how the table makes
  // incomplete sessions.
  void store(const std::string& cookie, const std::string& userId) {
    if (!cookie.empty()) testing::runSync(secrets->store(kCookieKey, cookie));
    if (!userId.empty()) prefs->setString(kUserIdKey, userId);
  }
  // `loads` answers the loader's calls in turn (the last one repeats); `answers` the retry questions.
  void restore(std::vector<std::optional<UserData>> loads, std::vector<bool> answers = {}) {
    // Kept in members because the lambdas below read them through `this` while the restore runs.
    loads_ = std::move(loads);
    answers_ = std::move(answers);
    // A new container for each call, so the authentication state and the account list start
    // afresh.
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        sharedPreferencesProvider.overrideWithValue(prefs), secretStoreProvider.overrideWithValue(secrets),
        loginUserStoreProvider.overrideWithValue(accounts),
        webviewWindowProvider.overrideWithValue(std::static_pointer_cast<plugins::WebviewWindow>(webview)),
        userLoaderProvider.overrideWithValue([this]() -> async::Task<std::optional<UserData>> {
          // With one entry, the second call gives min(1, 0) = 0 and repeats it, while loaded_
          // still counts 2. `loads` must not be empty, as size() - 1 would wrap round.
          const std::size_t index = std::min(loaded_++, loads_.size() - 1);
          co_return loads_[index];
        }),
        retryAuthenticationPromptProvider.overrideWithValue([this]() -> async::Task<bool> {
          // Running out of answers reads as false, the same result as a dialog closed without a
          // choice. This also ends the retry loop when the loader keeps finding nobody.
          const bool answer = asked_ < answers_.size() && answers_[asked_];
          ++asked_;
          co_return answer;
        })});
    testing::runSync(container->read(authenticationProvider)->restoreSession());
  }
  std::optional<std::string> secret(const std::string& key) {
    // Lets such a write land before the lookup, which could otherwise see the old value.
    testing::runUntilIdle();  // writes started without waiting
    return testing::runSync(secrets->lookup(key));
  }
  [[nodiscard]] const AuthenticationState& stateNow() { return container->read(authenticationStateProvider); }

  testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> prefs = prefs::PreferenceStore::load(dir / "preferences.json");
  std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
  // Shares `secrets` with the session, so a test can look up an account's cookie there directly.
  std::shared_ptr<db::LoginUserStore> accounts =
      std::make_shared<db::LoginUserStore>(db::openLocalDatabase(dir.path()), secrets);
  std::shared_ptr<plugins::test::FakeWebviewWindow> webview = std::make_shared<plugins::test::FakeWebviewWindow>();
  std::unique_ptr<state::ProviderContainer> container;
  log::Capture log{"Authentication"};
  std::vector<std::optional<UserData>> loads_;
  std::vector<bool> answers_;
  std::size_t loaded_ = 0;
  std::size_t asked_ = 0;
};

TEST_F(RestoreSessionTest, RestoreTable) {
  // One row: the stored session, the two scripts, and the expected state with the number of loader
  // calls and questions.
  struct Case {
    const char* name;
    std::string cookie;
    std::string userId;
    std::vector<std::optional<UserData>> loads;
    std::vector<bool> answers;
    AuthenticationState expected;
    std::size_t loaderCalls;
    std::size_t questions;
  };
  const std::string cookie = "auth_token=a; ct0=b";
  for (const Case& c : std::vector<Case>{
           {"no session", "", "", {kAnn}, {}, AuthenticationState::unauthenticated(), 0, 0},
           {"cookie without user id", cookie, "", {kAnn}, {}, AuthenticationState::unauthenticated(), 0, 0},
           {"user id without cookie", "", "42", {kAnn}, {}, AuthenticationState::unauthenticated(), 0, 0},
           {"user loads", cookie, "42", {kAnn}, {}, AuthenticationState::authenticated(kAnn), 1, 0},
           {"fails, retry, loads", cookie, "42", {std::nullopt, kAnn}, {true},
            AuthenticationState::authenticated(kAnn), 2, 1},
           {"fails, retry, fails, logout", cookie, "42", {std::nullopt}, {true, false},
            AuthenticationState::unauthenticated(), 2, 2},
           {"fails, dialog closed without answer", cookie, "42", {std::nullopt}, {},
            AuthenticationState::unauthenticated(), 1, 1},
       }) {
    SCOPED_TRACE(c.name);
    // The stores outlive a row, so the previous row's session is removed first; otherwise "user id
    // without cookie" would find a cookie left behind.
    testing::runSync(secrets->clear(kCookieKey));
    (void)prefs->remove(kUserIdKey);
    // Both counters index the scripts, so a row has to start at the first entry of each.
    loaded_ = asked_ = 0;
    store(c.cookie, c.userId);
    restore(c.loads, c.answers);
    EXPECT_EQ(stateNow(), c.expected);
    EXPECT_EQ(loaded_, c.loaderCalls);
    EXPECT_EQ(asked_, c.questions);
    // A session that did not sign in stays stored: the next start tries again.
    EXPECT_EQ(secret(kCookieKey).value_or(""), c.cookie);
  }
}

TEST_F(RestoreSessionTest, ASignInStoresTheAccountWithItsCookieInTheSecretStore) {
  store("auth_token=a; ct0=b", "42");
  UserData ann = kAnn;
  // The small picture's URL; the account is expected to hold the full-size one, without "_normal".
  ann.profileImage = UserProfileImage::fromUrl("https://pbs.twimg.com/profile_images/1/ann_normal.jpg");
  restore({ann});
  const auto& stored = container->read(loginUsersProvider);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, "Ann");
  EXPECT_EQ(stored[0].icon, "https://pbs.twimg.com/profile_images/1/ann.jpg");
  EXPECT_EQ(stored[0].cookies, "auth_token=a; ct0=b");
  // The account's copy has its own key, made from the user id, apart from the session's
  // kCookieKey.
  EXPECT_EQ(secret("42.cookies"), "auth_token=a; ct0=b");
  // The exact list also shows that storing the account logged no warning.
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"session restored", "on login",
                                                      "authenticated user successfully initialized"}));
}

// A loader that fails outright (no client for the session) prints the error's text on the console, whether
// or not a log is attached, and asks nothing: trying again would not help.
TEST_F(RestoreSessionTest, ALoaderFailurePrintsItsTextAndSignsNobodyIn) {
  store("auth_token=a; ct0=b", "42");
  // Built by hand because the loader of restore() can only return values, not throw.
  container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
      sharedPreferencesProvider.overrideWithValue(prefs), secretStoreProvider.overrideWithValue(secrets),
      loginUserStoreProvider.overrideWithValue(accounts),
      userLoaderProvider.overrideWithValue([]() -> async::Task<std::optional<UserData>> {
        throw std::runtime_error("no client for this session");
        // Never reached, but it makes the lambda a coroutine: the exception then travels in the
        // task and appears where it is awaited.
        co_return std::nullopt;
      }),
      retryAuthenticationPromptProvider.overrideWithValue([this]() -> async::Task<bool> {
        ++asked_;
        // False, so that a question asked by mistake would end the loop and fail the count below
        // instead of looping on.
        co_return false;
      })});
  ::testing::internal::CaptureStdout();
  testing::runSync(container->read(authenticationProvider)->restoreSession());
  // Compares the whole captured output, so an additional line on standard output would fail as
  // well.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "no client for this session\n");
  EXPECT_EQ(stateNow(), AuthenticationState::unauthenticated());
  EXPECT_EQ(asked_, 0U);
}

// Two sign-ins that fail while the question is on screen wait for the same answer: one dialog, not two.
TEST_F(RestoreSessionTest, SignInsFailingTogetherShareOneRetryQuestion) {
  store("auth_token=a; ct0=b", "42");
  int shown = 0;
  async::Promise<bool> answer;
  container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
      sharedPreferencesProvider.overrideWithValue(prefs), secretStoreProvider.overrideWithValue(secrets),
      loginUserStoreProvider.overrideWithValue(accounts),
      userLoaderProvider.overrideWithValue(
          []() -> async::Task<std::optional<UserData>> { co_return std::nullopt; }),
      retryAuthenticationPromptProvider.overrideWithValue([&]() -> async::Task<bool> {
        ++shown;
        // Keeps the question open until the test answers it, so the second sign-in fails while the
        // first still waits.
        co_return co_await answer.future();
      })});
  auto authentication = container->read(authenticationProvider);
  int failed = 0;
  for (int i = 0; i < 2; ++i) {
    // Started without waiting, so both sign-ins are under way at once. onLogin() does not check
    // the session itself, so it goes straight to the loader.
    async::start(authentication->onLogin(container->read(authPreferencesProvider)),
                 [&](async::Outcome<UserData> outcome) { failed += !outcome.ok(); });
  }
  // Brings both to their wait: the first asks and leaves its pending answer, the second finds that
  // and joins it.
  testing::runUntilIdle();
  EXPECT_EQ(shown, 1);
  answer.setValue(false);
  // The single false ends both loops, and each sign-in fails with LoginFailed.
  ASSERT_TRUE(testing::runUntil([&] { return failed == 2; }));
  EXPECT_EQ(shown, 1);
}

TEST_F(RestoreSessionTest, LogoutClearsTheSessionAndTheWebViewsData) {
  store("auth_token=a; ct0=b", "42");
  // Signs in first, which also stores the account that the last expectation looks for.
  restore({kAnn});
  ASSERT_TRUE(stateNow().isAuthenticated());
  testing::runSync(container->read(authenticationProvider)->onLogout());
  EXPECT_EQ(stateNow(), AuthenticationState::unauthenticated());
  EXPECT_EQ(container->read(authPreferencesProvider), AuthPreferences::empty());
  // Logout does not wait for the stored session to be cleared; secret() runs the loop until idle
  // before it looks.
  EXPECT_FALSE(secret(kCookieKey));
  EXPECT_FALSE(prefs->contains(kUserIdKey));
  // Exactly one clearing of the web view, which also answered, since onLogout() waits for its
  // callback.
  EXPECT_EQ(webview->clears, 1);
  // Signing out keeps the account for the switch.
  EXPECT_EQ(container->read(loginUsersProvider).size(), 1u);
}

}  // namespace
}  // namespace murmel
