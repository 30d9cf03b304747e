// The session while the secret store takes its time (a keyring waiting for its password): the window
// goes on, and the stored session arrives when the store answers.

#include <gtest/gtest.h>

#include "murmel/preferences/auth_preferences.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace murmel {
namespace {

// Stores the cookie while the secret store still answers and pauses it afterwards, so each test
// starts with a complete session for user 42 whose cookie cannot be read yet.
class WaitingSecretStoreTest : public ::testing::Test {
 protected:
  WaitingSecretStoreTest() {
    testing::runSync(secrets->store("cookie", "auth_token=STORED"));
    (void)store->setString("userId", "42");
    (void)store->setString("userName", "Ann");
    secrets->setPaused(true);
  }
  // Declared first because members are initialised in order and the store's path is built from it.
  testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> store = prefs::PreferenceStore::load(dir / "preferences.json");
  std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
};

TEST_F(WaitingSecretStoreTest, TheSessionArrivesWhenTheStoreAnswers) {
  AuthPreferencesNotifier notifier(ulo::Preferences(store), secrets);
  EXPECT_FALSE(notifier.isLoaded());
  // Id and name come from the plain keys in the constructor; only the cookie is still missing.
  EXPECT_EQ(notifier.state(), (AuthPreferences{"", "Ann", "42"}));
  bool loaded = false;
  async::start(notifier.loaded(), [&](async::Outcome<void> o) {
    o.value();
    loaded = true;
  });
  // Running the loop until idle shows that loaded() really waits for the store and is not just
  // slow to be scheduled.
  testing::runUntilIdle();
  EXPECT_FALSE(loaded);

  secrets->setPaused(false);
  ASSERT_TRUE(testing::runUntil([&] { return loaded; }));
  EXPECT_EQ(notifier.state(), (AuthPreferences{"auth_token=STORED", "Ann", "42"}));
}

TEST_F(WaitingSecretStoreTest, ASessionSetOrClearedMeanwhileWinsOverTheStoredOne) {
  struct Case {
    const char* name;
    std::function<void(AuthPreferencesNotifier&)> change;
    AuthPreferences state;
    // What the secret store must hold at the end; nullopt means no cookie at all.
    std::optional<std::string> secretAfter;
  };
  const std::vector<Case> cases = {
      {"signed in", [](AuthPreferencesNotifier& n) { n.setAuth("auth_token=FRESH", "7", "Bo"); },
       AuthPreferences{"auth_token=FRESH", "Bo", "7"}, "auth_token=FRESH"},
      {"signed out", [](AuthPreferencesNotifier& n) { n.clearAuth(); }, AuthPreferences::empty(), std::nullopt},
  };
  for (const auto& c : cases) {
    // The first case leaves FRESH in the secret store, so the stored cookie is put back for each
    // round. The plain keys are not reset: both changes replace the whole record.
    secrets->setPaused(false);
    testing::runSync(secrets->store("cookie", "auth_token=STORED"));
    secrets->setPaused(true);
    AuthPreferencesNotifier notifier(ulo::Preferences(store), secrets);
    c.change(notifier);
    // Checked while the store is still paused: the state must not wait for it.
    EXPECT_EQ(notifier.state(), c.state) << c.name;
    secrets->setPaused(false);
    // loaded() covers only the reading; the loop then runs on so that the spawned write or removal
    // is finished before the lookup.
    testing::runSync(notifier.loaded());
    testing::runUntilIdle();
    EXPECT_EQ(notifier.state(), c.state) << c.name;
    EXPECT_EQ(testing::runSync(secrets->lookup("cookie")), c.secretAfter) << c.name;
  }
}

}  // namespace
}  // namespace murmel
