/*
 * Keeps the media layout switch as one notifier state backed by the plain key "mediaTiled", read
 * once at creation and written on each change.
 */
#include "murmel/preferences/layout_preferences.h"

#include "murmel/preferences/preferences_provider.h"

namespace murmel {

std::string LayoutPreferences::toString() const {
  return std::string("LayoutPreferences(mediaTiled: ") + (mediaTiled ? "true" : "false") + ")";
}

// A key that was never stored counts as tiled. The base class reads preferences before the member
// takes it over by move.
LayoutPreferencesNotifier::LayoutPreferencesNotifier(ulo::Preferences preferences)
    : StateNotifier(LayoutPreferences{preferences.getBool("mediaTiled", true)}),
      preferences_(std::move(preferences)) {}

void LayoutPreferencesNotifier::setMediaTiled(bool mediaTiled) {
  setState(LayoutPreferences{mediaTiled});
  (void)preferences_.setBool("mediaTiled", mediaTiled);
}

const state::StateNotifierProvider<LayoutPreferencesNotifier> layoutPreferencesProvider(
    [](state::Ref& ref) {
      return std::make_unique<LayoutPreferencesNotifier>(ref.watch(preferencesProvider(std::nullopt)));
    },
    {.name = "LayoutPreferencesProvider"});

}  // namespace murmel
