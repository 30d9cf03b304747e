/*
 * Runs the real providers in a container whose two stores are overridden, as the entry point does.
 * The tests follow a value from a provider through its typed view down to the shared store, and
 * check that reads fail when the overrides are absent.
 */
#include "murmel/preferences/preferences_provider.h"

#include <gtest/gtest.h>

#include "murmel/preferences/auth_preferences.h"
#include "murmel/preferences/layout_preferences.h"
#include "murmel/state/state.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace murmel {
namespace {

// The stores are declared before the container because its initialiser takes them; the tests keep
// their own handles to look behind the providers.
class ProvidersTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> store = prefs::PreferenceStore::load(dir / "preferences.json");
  std::shared_ptr<secrets::SecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
  state::ProviderContainer container{
      {sharedPreferencesProvider.overrideWithValue(store), secretStoreProvider.overrideWithValue(secrets)}};
};

// The second read shows that the exception also passes through a provider that only depends on the
// store indirectly.
TEST(PreferencesProviderSetup, AContainerWithoutTheStoreFailsOnTheFirstRead) {
  state::ProviderContainer bare;
  EXPECT_THROW((void)bare.read(preferencesProvider(std::nullopt)), NotImplementedError);
  EXPECT_THROW((void)bare.read(layoutPreferencesProvider), NotImplementedError);
  EXPECT_EQ(sharedPreferencesProvider.name(), "SharedPreferencesProvider");
}

TEST_F(ProvidersTest, TheSamePrefixGivesTheSameViewAndOthersAddressOtherKeys) {
  const ulo::Preferences& a = container.read(preferencesProvider(std::string("42")));
  const ulo::Preferences& b = container.read(preferencesProvider(std::string("42")));
  // Compares addresses: the family must hand out one view per prefix, not equal copies.
  EXPECT_EQ(&a, &b);
  (void)a.setString("theme", "dark");
  const ulo::Preferences& plain = container.read(preferencesProvider(std::nullopt));
  // An empty prefix must add no leading dot, so "theme" stays "theme"; with prefix "42" the same
  // key is stored as "42.theme".
  const ulo::Preferences& empty = container.read(preferencesProvider(std::string()));
  EXPECT_EQ(plain.getString("theme", "none"), "none");
  EXPECT_EQ(plain.getString("42.theme", "none"), "dark");
  EXPECT_EQ(empty.buildKey("theme"), "theme");
  EXPECT_EQ(plain.store(), store);
}

TEST_F(ProvidersTest, LayoutPreferencesStartTiledAndRememberTheSwitch) {
  EXPECT_EQ(layoutPreferencesProvider.name(), "LayoutPreferencesProvider");
  EXPECT_TRUE(container.read(layoutPreferencesProvider).mediaTiled);
  container.read(layoutPreferencesProvider.notifier()).setMediaTiled(false);
  EXPECT_FALSE(container.read(layoutPreferencesProvider).mediaTiled);
  // Looks in the store itself: the key must exist with the value false, which an unset key would
  // not satisfy.
  EXPECT_EQ(store->getBool("mediaTiled"), false);
  EXPECT_EQ(LayoutPreferences{false}.toString(), "LayoutPreferences(mediaTiled: false)");
  EXPECT_EQ(std::hash<LayoutPreferences>{}(LayoutPreferences{true}), std::hash<LayoutPreferences>{}({true}));
}

TEST_F(ProvidersTest, TheSessionProviderReadsThroughTheSecretStore) {
  EXPECT_EQ(authPreferencesProvider.name(), "AuthPreferencesProvider");
  // Both halves of the session are stored before the first read, because that read creates the
  // notifier and starts its loading.
  testing::runSync(secrets->store("cookie", "auth_token=a"));
  store->setString("userId", "42");
  EXPECT_TRUE(container.read(authPreferencesProvider).isValid());
  container.read(authPreferencesProvider.notifier()).clearAuth();
  EXPECT_FALSE(container.read(authPreferencesProvider).isValid());
  // Signing out must reach the secret store, not just the provider's state.
  EXPECT_EQ(testing::runSync(secrets->lookup("cookie")), std::nullopt);
}

}  // namespace
}  // namespace murmel
