#include "murmel/secrets/secret_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "murmel/log/logger.h"
#include "murmel/prefs/atomic_file.h"
#include "murmel/testing/temp_dir.h"
#include "store_basics.h"

namespace murmel::secrets {
namespace {

using testing::TempDir;

TEST(MemorySecretStore, StoresLooksUpAndRemoves) {
  MemorySecretStore store;
  checkStoreBasics(store);
  store.setUnavailable(true);
  EXPECT_THROW((void)store.lookup("42.cookies"), Unavailable);
}

TEST(FileSecretStore, KeepsSecretsAcrossInstancesInAFileOnlyTheUserCanRead) {
  TempDir dir;
  const auto file = dir.path() / "secrets.json";
  {
    FileSecretStore store(file);
    checkStoreBasics(store);
  }
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600U);
  FileSecretStore again(file);
  EXPECT_EQ(again.lookup("42.cookies"), "auth_token=xyz");
}

TEST(FileSecretStore, AnUnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
  TempDir dir;
  const auto file = dir.path() / "secrets.json";
  prefs::writeFileAtomically(file, R"({"cookie": 5})");
  FileSecretStore store(file);
  EXPECT_EQ(store.lookup("cookie"), std::nullopt);
  store.store("cookie", "fresh");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    ++files;
    if (e.path() != file) {
      EXPECT_EQ(prefs::readFileIfExists(e.path()), R"({"cookie": 5})");
    }
  }
  EXPECT_EQ(files, 2);
}

TEST(FileSecretStore, AFailedWriteLeavesMemoryAsTheFileIs) {
  TempDir dir;
  FileSecretStore store(dir.path() / "missing" / "secrets.json");
  EXPECT_THROW(store.store("cookie", "x"), Error);
  EXPECT_EQ(store.lookup("cookie"), std::nullopt);
}

TEST(FallbackSecretStore, UsesThePrimaryWhileItAnswers) {
  TempDir dir;
  auto primary = std::make_unique<MemorySecretStore>();
  auto* memory = primary.get();
  FallbackSecretStore store(std::move(primary), dir.path() / "secrets.json");
  store.store("cookie", "c");
  EXPECT_EQ(memory->entries().at("cookie"), "c");
  EXPECT_FALSE(store.usingFallback());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "secrets.json"));
}

TEST(FallbackSecretStore, SwitchesToTheFileWithOneWarningThatHoldsNoSecret) {
  TempDir dir;
  auto primary = std::make_unique<MemorySecretStore>();
  primary->setUnavailable(true);
  FallbackSecretStore store(std::move(primary), dir.path() / "secrets.json");
  log::Capture capture("SecretStore");
  store.store("cookie", "auth_token=SECRET");
  EXPECT_EQ(store.lookup("cookie"), "auth_token=SECRET");
  store.remove("other");
  EXPECT_TRUE(store.usingFallback());
  ASSERT_EQ(capture.records().size(), 1U);
  const auto record = capture.records()[0];
  EXPECT_EQ(record.level, log::Level::warning);
  EXPECT_EQ(record.message.find("SECRET"), std::string::npos);
  EXPECT_EQ(record.error.find("SECRET"), std::string::npos);
  EXPECT_EQ(FileSecretStore(dir.path() / "secrets.json").lookup("cookie"), "auth_token=SECRET");
}

}  // namespace
}  // namespace murmel::secrets
