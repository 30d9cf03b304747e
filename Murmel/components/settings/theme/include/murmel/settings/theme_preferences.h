#pragma once
// Each account's choice of a light and a dark theme and its own custom themes, under the account's keys
// ("<userId>.lightThemeId", "<userId>.darkThemeId", "<userId>.customThemes"; bare keys while nobody is
// signed in).
//
// Theme ids: -2 and -1 the light and dark dynamic themes (from the desktop's accent colour), 0 to 17 the
// predefined themes, and from kFirstCustomThemeId on the custom themes by their stored position, so
// that an entry that cannot be read never shifts the ids of those after it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "murmel/theme/brindle_theme_data.h"
#include "ulo/misc/logger_mixin.h"
#include "ulo/misc/preferences.h"

namespace murmel {

inline constexpr std::int64_t kLightDynamicThemeId = -2;
inline constexpr std::int64_t kDarkDynamicThemeId = -1;
inline constexpr std::int64_t kFirstCustomThemeId = 100;
// What a light or dark theme id that names no theme falls back to: "Dark Ocean" and "Fresh Sky".
inline constexpr std::int64_t kLightFallbackThemeId = 1;
inline constexpr std::int64_t kDarkFallbackThemeId = 0;

[[nodiscard]] constexpr std::int64_t customThemeId(std::size_t position) {
  return kFirstCustomThemeId + static_cast<std::int64_t>(position);
}
// The stored position a custom id names, or none for any other id.
[[nodiscard]] std::optional<std::size_t> customThemePosition(std::int64_t id);

struct ThemePreferences {
  // Until the account chooses, both are "Fresh Sky", on a light desktop and on a dark one alike.
  std::int64_t lightThemeId = 0;
  std::int64_t darkThemeId = 0;
  std::vector<std::string> customThemes;  // the compact JSON text of each custom theme, in stored order

  bool operator==(const ThemePreferences&) const = default;
  // "ThemePreferences(lightThemeId: 0, darkThemeId: 0, customThemes: [...])"
  [[nodiscard]] std::string toString() const;
};

class ThemePreferencesNotifier : public state::StateNotifier<ThemePreferences>, public ulo::LoggerMixin {
 public:
  explicit ThemePreferencesNotifier(ulo::Preferences preferences);

  // Publishes the ids given (the other keeps its value), then writes the keys given, light first.
  void setThemeId(std::optional<std::int64_t> lightThemeId, std::optional<std::int64_t> darkThemeId);

  // Stores `data` as a new custom theme (no id) or in place of the custom theme `id` names, then selects
  // it as the light and/or dark theme when asked. An id that names no stored theme changes nothing and
  // is logged ("unable to add custom theme"); nothing escapes.
  void addCustomTheme(const BrindleThemeData& data, std::optional<std::int64_t> id, bool selectAsLightTheme,
                      bool selectAsDarkTheme);

 private:
  ulo::Preferences preferences_;
};

// "ThemePreferencesProvider": the signed-in account's record; made afresh when the session changes.
extern const state::StateNotifierProvider<ThemePreferencesNotifier> themePreferencesProvider;

}  // namespace murmel

template <>
struct std::hash<murmel::ThemePreferences> {
  std::size_t operator()(const murmel::ThemePreferences& p) const noexcept {
    return std::hash<std::string>{}(p.toString());
  }
};
