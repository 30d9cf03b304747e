#pragma once
// How text and spacing look, for the whole application (not per account), under plain keys of the
// preference store: compact spacing, the display and body font families, the text size step and
// absolute tweet times. The themes are built from it, so a change restyles every screen at once. Only the
// text size step is ever written; the other fields are read as they were stored.
//
// A missing key, or a value of another type (the store logs the key), reads as the field's default.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "ulo/misc/preferences.h"

namespace murmel {

struct DisplayPreferences {
  bool compactMode = true;              // "compactMode"
  std::string displayFont;              // "displayFontFamily": display, headline, title, label texts
  std::string bodyFont;                 // "bodyFontFamily": body texts
  std::int64_t fontSizeDeltaId = 0;     // "fontSizeDeltaId": -2 to 2
  bool absoluteTweetTime = false;       // "showAbsoluteTime"

  [[nodiscard]] static DisplayPreferences read(const ulo::Preferences& plain);

  // Logical pixels added to every text size: 2 per step from -2 to 2; 0 for any other step.
  [[nodiscard]] double fontSizeDelta() const;

  bool operator==(const DisplayPreferences&) const = default;
  // "DisplayPreferences(compactMode: true, displayFont: , bodyFont: , fontSizeDeltaId: 0, absoluteTweetTime: false)"
  [[nodiscard]] std::string toString() const;
};

class DisplayPreferencesNotifier : public state::StateNotifier<DisplayPreferences> {
 public:
  explicit DisplayPreferencesNotifier(ulo::Preferences preferences);

  // Publishes the new step (themes and texts follow), then writes it without waiting.
  void setFontSizeDeltaId(std::int64_t id);

 private:
  ulo::Preferences preferences_;
};

// "DisplayPreferencesProvider": lives for the process.
extern const state::StateNotifierProvider<DisplayPreferencesNotifier> displayPreferencesProvider;

}  // namespace murmel

template <>
struct std::hash<murmel::DisplayPreferences> {
  std::size_t operator()(const murmel::DisplayPreferences& p) const noexcept {
    return std::hash<std::string>{}(p.toString());
  }
};
