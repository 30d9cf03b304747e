// The Secret Service implementation against a real (throw-away) keyring, and without any bus. Both
// cases need the environment ctest prepares; run directly, they skip instead of touching a real keyring.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "murmel/log/logger.h"
#include "murmel/secrets/secret_store.h"
#include "murmel/testing/temp_dir.h"
#include "store_basics.h"

namespace murmel::secrets {
namespace {

constexpr std::string_view kNoBus = "unix:path=/nonexistent/murmel-test-bus";

bool privateKeyring() {
  return std::getenv("MURMEL_KEYRING_TEST") != nullptr;
}
bool noBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return address != nullptr && address == kNoBus;
}

TEST(LibsecretStore, KeepsSecretsInTheKeyring) {
  if (!privateKeyring()) GTEST_SKIP() << "needs the throw-away keyring of with_keyring.sh";
  LibsecretStore store;
  checkStoreBasics(store);
  EXPECT_EQ(LibsecretStore().lookup("42.cookies"), "auth_token=xyz");
}

TEST(LibsecretStore, WithAServiceNoFileIsWritten) {
  if (!privateKeyring()) GTEST_SKIP() << "needs the throw-away keyring of with_keyring.sh";
  testing::TempDir dir;
  auto store = openSecretStore(dir.path());
  store->store("cookie", "auth_token=abc");
  EXPECT_EQ(store->lookup("cookie"), "auth_token=abc");
  EXPECT_FALSE(std::filesystem::exists(dir / "secrets.json"));
  store->remove("cookie");
}

TEST(LibsecretStore, WithoutABusTheFileTakesOverWithOneWarning) {
  if (!noBus()) GTEST_SKIP() << "needs DBUS_SESSION_BUS_ADDRESS=" << kNoBus;
  EXPECT_THROW((void)LibsecretStore().lookup("cookie"), Unavailable);
  testing::TempDir dir;
  log::Capture capture("SecretStore");
  auto store = openSecretStore(dir.path());
  EXPECT_EQ(store->lookup("cookie"), std::nullopt);
  store->store("cookie", "auth_token=abc");
  EXPECT_EQ(store->lookup("cookie"), "auth_token=abc");
  EXPECT_TRUE(std::filesystem::exists(dir / "secrets.json"));
  EXPECT_EQ(capture.records().size(), 1U);
}

}  // namespace
}  // namespace murmel::secrets
