/*
 * Checks the session record and its notifier against a preference file in a temporary directory
 * and an in-memory secret store. Most tests change a session, reload the file as a new start
 * would, and build a second notifier to see what survived. The secret store object stays the same
 * across a reload, so it plays the part of the system's keyring. While it is not paused, the
 * cookie is expected as soon as a notifier is built.
 */
#include "murmel/preferences/auth_preferences.h"

#include <gtest/gtest.h>

#include "murmel/log/logger.h"
#include "murmel/prefs/atomic_file.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace murmel {
namespace {

using prefs::PreferenceStore;

class AuthPreferencesTest : public ::testing::Test {
 protected:
  // Stands for a restart: the loop runs until idle first, so pending work is done before the file
  // is read again. Notifiers built earlier keep the old store object.
  std::shared_ptr<PreferenceStore> reload() {
    testing::runUntilIdle();
    store = PreferenceStore::load(file);
    return store;
  }
  // Returns a prvalue, so the notifier is constructed directly in the caller's variable and never
  // moved; its load coroutine was started with that address.
  AuthPreferencesNotifier notifier() { return AuthPreferencesNotifier(ulo::Preferences(store), secrets); }

  testing::TempDir dir;
  std::filesystem::path file = dir / "preferences.json";
  std::shared_ptr<PreferenceStore> store = PreferenceStore::load(file);
  std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
};

// The name plays no part in validity: a cookie with id "42" is enough, while either of them alone
// is not.
TEST(AuthPreferencesRecord, IsValidOnlyWithCookieAndUserId) {
  struct Case {
    AuthPreferences record;
    bool valid;
  };
  const Case cases[] = {
      {{}, false},
      {{"auth_token=a", "", ""}, false},
      {{"", "Name", "42"}, false},
      {{"auth_token=a", "", "42"}, true},
      {{"auth_token=a", "Name", "42"}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.record.isValid(), c.valid) << c.record.toString();
  EXPECT_EQ(AuthPreferences::empty(), AuthPreferences{});
  // Equal records must have equal hashes, or hashed containers would treat them as different keys.
  EXPECT_EQ(std::hash<AuthPreferences>{}(AuthPreferences{"c", "n", "1"}),
            std::hash<AuthPreferences>{}(AuthPreferences{"c", "n", "1"}));
}

// An empty cookie prints as nothing and a present one as <hidden>, so a log still tells the two
// apart.
TEST(AuthPreferencesRecord, TextFormNeverShowsTheCookie) {
  const AuthPreferences session{"auth_token=SECRET; ct0=x", "Ann", "42"};
  EXPECT_EQ(session.toString(), "AuthPreferences(cookie: <hidden>, userName: Ann, userId: 42)");
  EXPECT_EQ(AuthPreferences{}.toString(), "AuthPreferences(cookie: , userName: , userId: )");
}

TEST_F(AuthPreferencesTest, AnEmptyStoreGivesNoSession) {
  auto n = notifier();
  EXPECT_EQ(n.state(), AuthPreferences::empty());
  EXPECT_FALSE(n.state().isValid());
}

TEST_F(AuthPreferencesTest, SetAuthChangesTheStateAtOnceAndKeepsTheCookieOnlyInTheSecretStore) {
  auto n = notifier();
  std::vector<AuthPreferences> seen;
  // The closing false keeps the current state out of the list, so two setAuth calls give exactly
  // two entries.
  auto subscription = n.addListener(
      [&](const AuthPreferences*, const AuthPreferences& next) { seen.push_back(next); }, false);
  n.setAuth("auth_token=SECRET", "", "");  // sign-in started, user not known yet
  n.setAuth("auth_token=SECRET", "42", "Ann");
  ASSERT_EQ(seen.size(), 2U);
  EXPECT_FALSE(seen[0].isValid());
  EXPECT_TRUE(seen[1].isValid());
  EXPECT_EQ(secrets->entries().at("cookie"), "auth_token=SECRET");

  reload();
  EXPECT_FALSE(store->contains("cookie"));
  // Searches the raw file text, which would also reveal the cookie under some other key.
  EXPECT_EQ(prefs::readFileIfExists(file)->find("SECRET"), std::string::npos);
  // The new notifier joins the id and name from the file with the cookie from the secret store.
  EXPECT_EQ(notifier().state(), (AuthPreferences{"auth_token=SECRET", "Ann", "42"}));
}

TEST_F(AuthPreferencesTest, ClearAuthLeavesNothingForTheNextStart) {
  auto n = notifier();
  n.setAuth("auth_token=a", "42", "Ann");
  n.clearAuth();
  EXPECT_EQ(n.state(), AuthPreferences::empty());
  EXPECT_TRUE(secrets->entries().empty());
  reload();
  // No keys at all may remain, so id and name must be gone as well as the cookie.
  EXPECT_TRUE(store->keys().empty());
  EXPECT_FALSE(notifier().state().isValid());
}

TEST_F(AuthPreferencesTest, AClearTextCookieFromAnOlderVersionMovesToTheSecretStore) {
  store->setString("cookie", "auth_token=OLD");
  store->setString("userId", "42");
  reload();
  {
    auto n = notifier();
    EXPECT_EQ(n.state(), (AuthPreferences{"auth_token=OLD", "", "42"}));
    EXPECT_TRUE(n.state().isValid());
  }
  EXPECT_EQ(secrets->entries().at("cookie"), "auth_token=OLD");
  reload();
  EXPECT_FALSE(store->contains("cookie"));
  EXPECT_EQ(prefs::readFileIfExists(file)->find("OLD"), std::string::npos);
  EXPECT_EQ(notifier().state().cookie, "auth_token=OLD");
}

// With a cookie in both places, loading must neither return the clear copy nor write it over the
// newer secret, and must then drop it.
TEST_F(AuthPreferencesTest, TheSecretStoreWinsOverAStaleClearCopy) {
  testing::runSync(secrets->store("cookie", "auth_token=NEW"));
  store->setString("cookie", "auth_token=OLD");
  EXPECT_EQ(notifier().state().cookie, "auth_token=NEW");
  EXPECT_EQ(secrets->entries().at("cookie"), "auth_token=NEW");
  EXPECT_FALSE(store->contains("cookie"));
}

TEST_F(AuthPreferencesTest, AnUnreachableSecretStoreKeepsTheClearCopyAndTheSession) {
  store->setString("cookie", "auth_token=OLD");
  store->setString("userId", "42");
  secrets->setUnavailable(true);
  log::Capture capture("AuthPreferences");
  EXPECT_EQ(notifier().state().cookie, "auth_token=OLD");
  // Nothing else holds the session now, so removing this copy would sign the user out at the next
  // start.
  EXPECT_EQ(store->getString("cookie"), "auth_token=OLD");
  for (const auto& r : capture.records())
    EXPECT_EQ(r.message.find("OLD") + r.error.find("OLD"), 2 * std::string::npos);

  // Once the secret store answers again, the next sign-in takes the cookie there and drops the clear copy.
  secrets->setUnavailable(false);
  auto n = notifier();
  n.setAuth("auth_token=FRESH", "42", "Ann");
  EXPECT_FALSE(store->contains("cookie"));
  EXPECT_EQ(secrets->entries().at("cookie"), "auth_token=FRESH");
}

TEST_F(AuthPreferencesTest, SettingTheSameSessionAgainKeepsAnEqualRecord) {
  auto n = notifier();
  n.setAuth("c", "1", "n");
  const AuthPreferences before = n.state();
  n.setAuth("c", "1", "n");
  EXPECT_EQ(n.state(), before);
}

}  // namespace
}  // namespace murmel
