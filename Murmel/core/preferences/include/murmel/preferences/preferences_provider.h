#pragma once
// How the application reaches the stores loaded at start-up.
//
// The entry point loads the preference store and opens the secret store, then creates the root
// container with both providers overridden:
//   state::ProviderContainer root({sharedPreferencesProvider.overrideWithValue(store),
//                                  secretStoreProvider.overrideWithValue(secrets)}, observers);
// A container without those overrides fails (NotImplementedError) on the first read of any preference.
//
//   const ulo::Preferences& prefs = ref.watch(preferencesProvider(std::nullopt));  // plain keys
//   const ulo::Preferences& mine = ref.watch(preferencesProvider(userId));         // "<userId>.<key>"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "murmel/prefs/preference_store.h"
#include "murmel/secrets/secret_store.h"
#include "murmel/state/providers.h"
#include "ulo/misc/preferences.h"

namespace murmel {

// Building a provider that only exists to be overridden.
class NotImplementedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// "SharedPreferencesProvider": the loaded preference store; lives for the whole process.
extern const state::Provider<std::shared_ptr<prefs::PreferenceStore>> sharedPreferencesProvider;

// "SecretStoreProvider": where credentials live (the session cookie, stored accounts' cookies).
extern const state::Provider<std::shared_ptr<secrets::SecretStore>> secretStoreProvider;

// One typed view per prefix (none, or empty, for plain keys); members live for the whole process.
extern const state::Family<state::Provider<ulo::Preferences>, std::optional<std::string>> preferencesProvider;

// Called while a provider is created: the provider is made again after any change of the loaded store
// (the views above stay equal when values change, so watching them alone never sees a change). Give the
// provider's value an operator== so that only a real change reaches its listeners.
void rebuildOnPreferenceChange(state::Ref& ref);

}  // namespace murmel
