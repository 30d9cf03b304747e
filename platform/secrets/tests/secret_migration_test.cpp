// A session kept in the file because no keyring answered at sign-in is not lost when a keyring answers
// later: it is read, moved into the keyring and removed from the file; a sign-out removes it from both;
// and a keyring that was slow once is asked again on the next call instead of being given up for good.

#include <gtest/gtest.h>

#include "fallback_fixture.h"
#include "murmel/testing/main_loop.h"

namespace murmel::secrets {
namespace {

using testing::runSync;

TEST_F(FallbackSecretStoreTest, AFileSessionMovesIntoTheKeyringThatAnswersLater) {
  // The last run: no keyring at sign-in, so the session went to the file.
  runSync(FileSecretStore(file).store("42.cookies", "auth_token=FROM_FILE"));
  ASSERT_TRUE(std::filesystem::exists(file));

  EXPECT_EQ(runSync(store->lookup("42.cookies")), "auth_token=FROM_FILE");
  EXPECT_EQ(primary->entries().at("42.cookies"), "auth_token=FROM_FILE");
  EXPECT_FALSE(std::filesystem::exists(file)) << "the secret stays in clear in the file";
  EXPECT_FALSE(store->usingFallback());
}

TEST_F(FallbackSecretStoreTest, AKeyringThatFailedOnceIsAskedAgainAndTakesWhatTheFileHeldMeanwhile) {
  primary->setUnavailable(true);  // a keyring that took too long to unlock
  runSync(store->store("cookie", "auth_token=WHILE_LOCKED"));
  EXPECT_TRUE(store->usingFallback());

  primary->setUnavailable(false);
  EXPECT_EQ(runSync(store->lookup("cookie")), "auth_token=WHILE_LOCKED");
  EXPECT_FALSE(store->usingFallback()) << "the store switched for good";
  EXPECT_EQ(primary->entries().at("cookie"), "auth_token=WHILE_LOCKED");
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(FallbackSecretStoreTest, SignOutRemovesTheSecretFromBothStores) {
  struct Case {
    const char* name;
    bool keyringAtSignOut;
  };
  for (const Case c : {Case{"keyring answers at sign-out", true}, Case{"only the file answers at sign-out", false}}) {
    std::filesystem::remove(file);
    auto keyring = std::make_unique<MemorySecretStore>();
    primary = keyring.get();
    store.emplace(std::move(keyring), file);
    runSync(store->store("cookie", "auth_token=KEYRING"));
    primary->setUnavailable(true);
    runSync(store->store("other", "kept"));
    runSync(FileSecretStore(file).store("cookie", "auth_token=FILE"));  // both hold a copy

    primary->setUnavailable(!c.keyringAtSignOut);
    runSync(store->clear("cookie"));
    EXPECT_EQ(runSync(store->lookup("cookie")), std::nullopt) << c.name;

    primary->setUnavailable(false);
    EXPECT_EQ(runSync(store->lookup("cookie")), std::nullopt) << c.name << ": signed in again after sign-out";
    EXPECT_FALSE(primary->entries().contains("cookie")) << c.name;
    EXPECT_EQ(primary->entries().at("other"), "kept") << c.name;
    EXPECT_FALSE(std::filesystem::exists(file)) << c.name;
  }
}

}  // namespace
}  // namespace murmel::secrets
