/*
 * Defines the root providers for the two stores, which throw until overridden, and builds on them
 * the prefixed views and the hook that remakes a provider when the preference store changes.
 */
#include "murmel/preferences/preferences_provider.h"

namespace murmel {

const state::Provider<std::shared_ptr<prefs::PreferenceStore>> sharedPreferencesProvider(
    [](state::Ref&) -> std::shared_ptr<prefs::PreferenceStore> {
      throw NotImplementedError("sharedPreferencesProvider must be overridden with the loaded store");
    },
    {.name = "SharedPreferencesProvider"});

const state::Provider<std::shared_ptr<secrets::SecretStore>> secretStoreProvider(
    [](state::Ref&) -> std::shared_ptr<secrets::SecretStore> {
      throw NotImplementedError("secretStoreProvider must be overridden with the opened secret store");
    },
    {.name = "SecretStoreProvider"});

const state::Family<state::Provider<ulo::Preferences>, std::optional<std::string>> preferencesProvider(
    [](state::Ref& ref, const std::optional<std::string>& prefix) {
      return ulo::Preferences(ref.watch(sharedPreferencesProvider), prefix);
    });

// The listener refers to ref, so its handle must not outlive this build. The dispose callback
// keeps the handle and releases it; it is mutable because reset changes the captured copy.
void rebuildOnPreferenceChange(state::Ref& ref) {
  std::shared_ptr<void> listening =
      ref.watch(sharedPreferencesProvider)->listen([&ref](std::string_view) { ref.invalidateSelf(); });
  ref.onDispose([listening]() mutable { listening.reset(); });
}

}  // namespace murmel
