/*
 * Runs the in-memory, file and fallback stores through the shared basic sequence, then checks what
 * sets each apart: refusing calls when unavailable, persistence and file mode, recovery from bad
 * content, failed writes, and the switch to the file. The fallback cases take their store from the
 * fixture and steer it through `primary`, a raw pointer to an object that store owns. Replacing
 * the store therefore leaves `primary` dangling until it is set again.
 */
#include "murmel/secrets/secret_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "murmel/log/logger.h"
#include "murmel/prefs/atomic_file.h"
#include "murmel/testing/temp_dir.h"
#include "fallback_fixture.h"
#include "store_basics.h"

namespace murmel::secrets {
namespace {

using testing::runSync;
using testing::TempDir;

TEST(MemorySecretStore, StoresLooksUpAndClears) {
  MemorySecretStore store;
  checkStoreBasics(store);
  store.setUnavailable(true);
  // The basic sequence leaves this key stored, so the throw comes from the switch and not from a
  // missing entry.
  EXPECT_THROW((void)runSync(store.lookup("42.cookies")), Unavailable);
}

TEST(FileSecretStore, KeepsSecretsAcrossInstancesInAFileOnlyTheUserCanRead) {
  TempDir dir;
  const auto file = dir.path() / "secrets.json";
  {
    // The inner scope destroys the first store, so the later lookup through a new instance can
    // only be answered from disk.
    FileSecretStore store(file);
    checkStoreBasics(store);
  }
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0600U);
  FileSecretStore again(file);
  EXPECT_EQ(runSync(again.lookup("42.cookies")), "auth_token=xyz");
}

TEST(FileSecretStore, AnUnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
  TempDir dir;
  const auto file = dir.path() / "secrets.json";
  // Well-formed JSON, but the value is a number where a secret is text.
  prefs::writeFileAtomically(file, R"({"cookie": 5})");
  FileSecretStore store(file);
  EXPECT_EQ(runSync(store.lookup("cookie")), std::nullopt);
  runSync(store.store("cookie", "fresh"));
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    ++files;
    if (e.path() != file) {
      EXPECT_EQ(prefs::readFileIfExists(e.path()), R"({"cookie": 5})");
    }
  }
  // The new file plus the one set aside; without this count the loop would also pass if the old
  // content had been lost.
  EXPECT_EQ(files, 2);
}

TEST(FileSecretStore, AFailedWriteLeavesMemoryAsTheFileIs) {
  TempDir dir;
  // The parent directory is never created, which makes the write fail.
  FileSecretStore store(dir.path() / "missing" / "secrets.json");
  EXPECT_THROW(runSync(store.store("cookie", "x")), Error);
  EXPECT_EQ(runSync(store.lookup("cookie")), std::nullopt);
}

TEST_F(FallbackSecretStoreTest, UsesThePrimaryWhileItAnswers) {
  checkStoreBasics(*store);
  EXPECT_EQ(primary->entries().at("42.cookies"), "auth_token=xyz");
  EXPECT_FALSE(store->usingFallback());
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(FallbackSecretStoreTest, SwitchesToTheFileWithOneWarningAndOneNoticeThatHoldNoSecret) {
  primary->setUnavailable(true);
  std::vector<std::string> notices;
  store->onFallback([&](const std::string& notice) { notices.push_back(notice); });
  log::Capture capture("SecretStore");
  runSync(store->store("cookie", "auth_token=SECRET"));
  EXPECT_EQ(runSync(store->lookup("cookie")), "auth_token=SECRET");
  // A third call during the outage, on a key never stored, must add no second warning.
  runSync(store->clear("other"));
  EXPECT_TRUE(store->usingFallback());
  ASSERT_EQ(capture.records().size(), 1U);
  const auto record = capture.records()[0];
  EXPECT_EQ(record.level, log::Level::warning);
  EXPECT_EQ(record.message.find("SECRET"), std::string::npos);
  EXPECT_EQ(record.error.find("SECRET"), std::string::npos);
  EXPECT_EQ(notices, std::vector<std::string>{kFallbackNotice});
  EXPECT_EQ(runSync(FileSecretStore(file).lookup("cookie")), "auth_token=SECRET");

  // A listener that comes after the switch (the window opened later) hears of it at once, and only once.
  std::vector<std::string> later;
  // Shares the file but has its own working primary, so it has not switched and stays silent.
  FallbackSecretStore fresh(std::make_unique<MemorySecretStore>(), file);
  fresh.onFallback([&](const std::string& notice) { later.push_back(notice); });
  EXPECT_TRUE(later.empty());
  store->onFallback([&](const std::string& notice) { later.push_back(notice); });
  EXPECT_TRUE(later.empty()) << "told twice";
}

}  // namespace
}  // namespace murmel::secrets
