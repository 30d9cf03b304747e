#include "murmel/authentication/authentication.h"

#include <gtest/gtest.h>

#include "murmel/log/logger.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace murmel {
namespace {

const UserData kAnn{"42", "Ann", "ann", std::nullopt};

TEST(AuthenticationState, TextFormsEqualityAndUser) {
  EXPECT_EQ(AuthenticationState::unauthenticated().toString(), "AuthenticationState.unauthenticated()");
  EXPECT_EQ(AuthenticationState::awaitingAuthentication().toString(), "AuthenticationState.awaitingAuthentication()");
  EXPECT_EQ(AuthenticationState::authenticated(kAnn).toString(),
            "AuthenticationState.authenticated(user: UserData(id: 42, name: Ann, screenName: ann))");
  EXPECT_EQ(AuthenticationState::authenticated(kAnn), AuthenticationState::authenticated(kAnn));
  EXPECT_NE(AuthenticationState::authenticated(kAnn),
            AuthenticationState::authenticated(UserData{"43", "Ann", "ann", std::nullopt}));
  EXPECT_NE(AuthenticationState::unauthenticated(), AuthenticationState::awaitingAuthentication());
  EXPECT_EQ(AuthenticationState::authenticated(kAnn).user()->screenName, "ann");
  EXPECT_EQ(AuthenticationState::awaitingAuthentication().user(), nullptr);
  EXPECT_EQ(AuthenticationState::unauthenticated().user(), nullptr);
}

class RestoreSessionTest : public ::testing::Test {
 protected:
  void store(const std::string& cookie, const std::string& userId) {
    if (!cookie.empty()) testing::runSync(secrets->store(kCookieKey, cookie));
    if (!userId.empty()) prefs->setString(kUserIdKey, userId);
  }
  void restore(std::optional<UserData> loads) {
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        sharedPreferencesProvider.overrideWithValue(prefs), secretStoreProvider.overrideWithValue(secrets),
        userLoaderProvider.overrideWithValue([this, loads](AuthPreferences) -> async::Task<std::optional<UserData>> {
          ++loads_;
          co_return loads;
        })});
    testing::runSync(container->read(authenticationProvider)->restoreSession());
  }
  [[nodiscard]] const AuthenticationState& stateNow() { return container->read(authenticationStateProvider); }

  testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> prefs = prefs::PreferenceStore::load(dir / "preferences.json");
  std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
  std::unique_ptr<state::ProviderContainer> container;
  log::Capture log{"Authentication"};
  int loads_ = 0;
};

TEST_F(RestoreSessionTest, WithoutASessionNobodyIsAskedAndTheStateStaysSignedOut) {
  restore(kAnn);
  EXPECT_EQ(stateNow(), AuthenticationState::unauthenticated());
  EXPECT_EQ(loads_, 0);
  EXPECT_TRUE(log.contains("no previous session exists"));
}

TEST_F(RestoreSessionTest, ACookieWithoutAUserIdIsNoSession) {
  store("auth_token=a; ct0=b", "");
  restore(kAnn);
  EXPECT_EQ(stateNow(), AuthenticationState::unauthenticated());
  EXPECT_EQ(loads_, 0);
}

TEST_F(RestoreSessionTest, AStoredSessionSignsInWithItsUser) {
  store("auth_token=a; ct0=b", "42");
  restore(kAnn);
  EXPECT_EQ(stateNow(), AuthenticationState::authenticated(kAnn));
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"session restored", "on login",
                                                      "authenticated user successfully initialized"}));
}

TEST_F(RestoreSessionTest, ASessionWhoseUserCannotBeLoadedStaysStoredForTheNextStart) {
  store("auth_token=a; ct0=b", "42");
  restore(std::nullopt);
  EXPECT_EQ(stateNow(), AuthenticationState::unauthenticated());
  EXPECT_EQ(loads_, 1);
  EXPECT_TRUE(log.contains("authenticated user not initialized"));
  EXPECT_EQ(testing::runSync(secrets->lookup(kCookieKey)), "auth_token=a; ct0=b");
  EXPECT_EQ(prefs->getString(kUserIdKey), "42");
}

}  // namespace
}  // namespace murmel
