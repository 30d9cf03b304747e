/*
 * Loads the stored display settings into one record and publishes it through a provider. The
 * notifier reads the five keys when it is built from the watched preference store; after that a
 * new text size step goes into the published state first and then into the store.
 */
#include "murmel/settings/display_preferences.h"

#include <fmt/format.h>

#include "murmel/preferences/preferences_provider.h"

namespace murmel {

DisplayPreferences DisplayPreferences::read(const ulo::Preferences& plain) {
  DisplayPreferences p;
  p.compactMode = plain.getBool("compactMode", p.compactMode);
  p.displayFont = plain.getString("displayFontFamily", p.displayFont);
  p.bodyFont = plain.getString("bodyFontFamily", p.bodyFont);
  p.fontSizeDeltaId = plain.getInt("fontSizeDeltaId", p.fontSizeDeltaId);
  p.absoluteTweetTime = plain.getBool("showAbsoluteTime", p.absoluteTweetTime);
  return p;
}

double DisplayPreferences::fontSizeDelta() const {
  // A step out of range is not clamped: 2 gives 4.0, but 3 gives 0.0, while the id itself stays as
  // stored.
  return fontSizeDeltaId >= -2 && fontSizeDeltaId <= 2 ? 2.0 * static_cast<double>(fontSizeDeltaId) : 0.0;
}

std::string DisplayPreferences::toString() const {
  return fmt::format(
      "DisplayPreferences(compactMode: {}, displayFont: {}, bodyFont: {}, fontSizeDeltaId: {}, absoluteTweetTime: {})",
      compactMode, displayFont, bodyFont, fontSizeDeltaId, absoluteTweetTime);
}

// The base class is initialised before the member, so the record is read before `preferences` is
// moved from.
DisplayPreferencesNotifier::DisplayPreferencesNotifier(ulo::Preferences preferences)
    : StateNotifier(DisplayPreferences::read(preferences)), preferences_(std::move(preferences)) {}

void DisplayPreferencesNotifier::setFontSizeDeltaId(std::int64_t id) {
  // Starts from a copy of the current state, so the other four fields carry over.
  DisplayPreferences next = state();
  next.fontSizeDeltaId = id;
  setState(std::move(next));
  (void)preferences_.setInt("fontSizeDeltaId", id);
}

const state::StateNotifierProvider<DisplayPreferencesNotifier> displayPreferencesProvider(
    [](state::Ref& ref) {
      return std::make_unique<DisplayPreferencesNotifier>(ref.watch(preferencesProvider(std::nullopt)));
    },
    {.name = "DisplayPreferencesProvider"});

}  // namespace murmel
