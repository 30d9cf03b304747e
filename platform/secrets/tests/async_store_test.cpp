// The asynchronous secret store: the user is told of the file fallback, a waiting keyring holds only
// its callers and keeps their order, and the one rule for clear-text copies left by older versions.

#include <gtest/gtest.h>

#include "fallback_fixture.h"
#include "murmel/log/logger.h"
#include "murmel/secrets/clear_copy.h"
#include "murmel/testing/main_loop.h"

namespace murmel::secrets {
namespace {

using testing::runSync;

TEST_F(FallbackSecretStoreTest, ANoticeWaitsForTheListener) {
  primary->setUnavailable(true);
  EXPECT_EQ(runSync(store->lookup("cookie")), std::nullopt);
  int notices = 0;
  store->onFallback([&](const std::string&) { ++notices; });
  EXPECT_EQ(notices, 1);
  runSync(store->store("cookie", "c"));
  EXPECT_EQ(notices, 1);
}

// A keyring that has to be made first (a first start on a desktop that has none yet): each write asks the
// person for the new keyring's password, one prompt, and the person cancels it. Reads find nothing and ask
// nothing.
class KeyringToBeMade final : public SecretStore {
 public:
  explicit KeyringToBeMade(int* prompts) : prompts_(prompts) {}
  async::Task<std::optional<std::string>> lookup(std::string) override { co_return std::nullopt; }
  async::Task<void> store(std::string key, std::string) override {
    ++*prompts_;
    throw Refused("cannot store the secret \"" + key + "\": the prompt was dismissed");
    co_return;
  }
  async::Task<void> clear(std::string) override { co_return; }

 private:
  int* prompts_;
};

// The sign-in writes the session, then the account's copy, then the session again with its user: the
// person who cancelled the keyring's prompt at the first is asked no more during the run, is told once
// where the session is kept, and the session is there.
TEST(KeyringPrompt, APersonWhoCancelsTheKeyringsPromptIsNotAskedAgainThatRun) {
  testing::TempDir dir;
  int prompts = 0;
  FallbackSecretStore store(std::make_unique<KeyringToBeMade>(&prompts), dir.path() / "secrets.json");
  std::vector<std::string> notices;
  store.onFallback([&](const std::string& notice) { notices.push_back(notice); });
  runSync(store.store("cookie", "auth_token=A; ct0=B"));
  runSync(store.store("42.cookies", "auth_token=A; ct0=B"));
  runSync(store.store("cookie", "auth_token=A; ct0=B"));
  EXPECT_EQ(runSync(store.lookup("cookie")), "auth_token=A; ct0=B");
  EXPECT_EQ(runSync(store.lookup("42.cookies")), "auth_token=A; ct0=B");
  runSync(store.clear("42.cookies"));
  EXPECT_EQ(runSync(store.lookup("42.cookies")), std::nullopt);
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(notices, std::vector<std::string>{kFallbackNotice});
  EXPECT_TRUE(store.usingFallback());
}

// A keyring that waits for its password holds its callers, not the main loop, and the calls made in the
// meantime take effect in the order they were made once it answers.
TEST_F(FallbackSecretStoreTest, AWaitingKeyringHoldsOnlyItsCallersAndKeepsTheirOrder) {
  runSync(store->store("cookie", "old"));
  primary->setPaused(true);
  std::optional<std::optional<std::string>> seen;
  bool cleared = false;
  async::start(store->store("cookie", "new"), [](async::Outcome<void> o) { o.value(); });
  async::start(store->clear("cookie"), [&](async::Outcome<void> o) {
    o.value();
    cleared = true;
  });
  async::start(store->lookup("cookie"), [&](async::Outcome<std::optional<std::string>> o) { seen = o.value(); });
  bool timerRan = false;
  async::invokeOnMain([&] { timerRan = true; });
  testing::runUntilIdle();
  EXPECT_TRUE(timerRan);
  EXPECT_FALSE(cleared);
  EXPECT_FALSE(seen.has_value());

  primary->setPaused(false);
  ASSERT_TRUE(testing::runUntil([&] { return seen.has_value(); }));
  EXPECT_TRUE(cleared);
  EXPECT_EQ(*seen, std::nullopt);
  const std::vector<std::string> order = {"store cookie", "store cookie", "clear cookie", "lookup cookie"};
  EXPECT_EQ(primary->calls(), order);
}

TEST_F(FallbackSecretStoreTest, ACallThatIsNeverRunDoesNotHoldTheOnesAfterIt) {
  { auto dropped = store->store("cookie", "never"); }
  runSync(store->store("cookie", "kept"));
  EXPECT_EQ(runSync(store->lookup("cookie")), "kept");
}

// One rule for clear-text copies that older versions left behind (the session's preference, stored
// accounts' rows).
TEST(AdoptClearCopy, TheSecretStoreWinsAClearCopyMovesAndAnUnreachableStoreKeepsIt) {
  struct Case {
    const char* name;
    std::optional<std::string> inStore;
    std::string clearCopy;
    bool unavailable;
    std::string value;
    Adoption how;
    std::optional<std::string> storeAfter;
  };
  const std::vector<Case> cases = {
      {"clear copy only", std::nullopt, "auth_token=OLD", false, "auth_token=OLD", Adoption::moved, "auth_token=OLD"},
      {"stale clear copy", "auth_token=NEW", "auth_token=OLD", false, "auth_token=NEW", Adoption::fromSecretStore,
       "auth_token=NEW"},
      {"secret only", "auth_token=NEW", "", false, "auth_token=NEW", Adoption::fromSecretStore, "auth_token=NEW"},
      {"nothing", std::nullopt, "", false, "", Adoption::nothing, std::nullopt},
      {"unreachable", std::nullopt, "auth_token=OLD", true, "auth_token=OLD", Adoption::unreachable, std::nullopt},
  };
  for (const auto& c : cases) {
    auto secrets = std::make_shared<MemorySecretStore>();
    if (c.inStore) runSync(secrets->store("k", *c.inStore));
    secrets->setUnavailable(c.unavailable);
    log::Capture capture("Owner");
    const AdoptedSecret adopted = runSync(adoptClearCopy(secrets, "k", c.clearCopy, "Owner"));
    EXPECT_EQ(adopted.value, c.value) << c.name;
    EXPECT_EQ(adopted.how, c.how) << c.name;
    EXPECT_EQ(adopted.clearCopyRedundant(), !c.unavailable) << c.name;
    secrets->setUnavailable(false);
    EXPECT_EQ(runSync(secrets->lookup("k")), c.storeAfter) << c.name;
    for (const auto& r : capture.records()) {
      EXPECT_EQ(r.message.find("auth_token"), std::string::npos) << c.name;
      EXPECT_EQ(r.error.find("auth_token"), std::string::npos) << c.name;
    }
  }
}

}  // namespace
}  // namespace murmel::secrets
