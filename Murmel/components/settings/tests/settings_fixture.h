#pragma once
// A preference store holding a given JSON object, and a provider container over it, for the tests of
// the settings records.

#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "murmel/preferences/preferences_provider.h"
#include "murmel/prefs/preference_store.h"
#include "murmel/secrets/secret_store.h"
#include "murmel/state/state.h"
#include "murmel/testing/temp_dir.h"

namespace murmel::test {

class SettingsFixture {
 public:
  explicit SettingsFixture(std::string_view storedJson = "{}", std::vector<state::Override> overrides = {}) {
    std::ofstream(dir / "preferences.json") << storedJson;
    store = prefs::PreferenceStore::load(dir / "preferences.json");
    overrides.push_back(sharedPreferencesProvider.overrideWithValue(store));
    overrides.push_back(secretStoreProvider.overrideWithValue(std::make_shared<secrets::MemorySecretStore>()));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }

  testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> store;
  std::unique_ptr<state::ProviderContainer> container;
};

}  // namespace murmel::test
