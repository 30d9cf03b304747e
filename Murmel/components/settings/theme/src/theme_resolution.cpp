/*
 * Maps a stored theme id to theme data. One number range serves three kinds of theme: two reserved
 * ids for the dynamic themes, the indexes of the predefined list, and the ids derived from places
 * in the stored custom list. themeDataFromId looks through them and may find nothing; the two
 * resolve functions then put in the fallback of their side, so their callers get a theme for
 * whatever id was stored.
 */
#include "murmel/settings/theme_resolution.h"

#include "murmel/settings/theme_preferences.h"
#include "murmel/theme/default_themes.h"

namespace murmel {

std::string CustomTheme::toString() const {
  return "CustomTheme(id: " + std::to_string(id) + ", data: " + data.toString() + ")";
}

// Unreadable entries are skipped, but an id comes from the place in the stored list, not in the
// result. With the second of three entries broken, the result holds ids 100 and 102, so saved ids
// still name the same themes.
std::vector<CustomTheme> decodeCustomThemeList(const std::vector<std::string>& stored) {
  std::vector<CustomTheme> themes;
  themes.reserve(stored.size());
  for (std::size_t position = 0; position < stored.size(); ++position) {
    if (auto data = decodeCustomTheme(stored[position])) {
      themes.push_back(CustomTheme{customThemeId(position), std::move(*data)});
    }
  }
  return themes;
}

// Compares ids instead of indexing, since skipped entries leave gaps. The pointer points into the
// given list and must not outlive it.
const CustomTheme* findCustomTheme(const std::vector<CustomTheme>& themes, std::int64_t id) {
  for (const CustomTheme& theme : themes) {
    if (theme.id == id) return &theme;
  }
  return nullptr;
}

std::optional<BrindleThemeData> themeDataFromId(std::int64_t id, const std::vector<CustomTheme>& custom,
                                                const std::optional<BrindleThemeData>& darkDynamic,
                                                const std::optional<BrindleThemeData>& lightDynamic) {
  // A dynamic id is answered here even when its theme is empty, which leads the resolve functions
  // to their fallback.
  if (id == kLightDynamicThemeId) return lightDynamic;
  if (id == kDarkDynamicThemeId) return darkDynamic;
  const auto& predefined = predefinedThemeData();
  // The lower bound keeps a negative id from being cast to a huge index.
  if (id >= 0 && id < static_cast<std::int64_t>(predefined.size())) return predefined[static_cast<std::size_t>(id)];
  if (const CustomTheme* theme = findCustomTheme(custom, id)) return theme->data;
  return std::nullopt;
}

BrindleThemeData resolveLightThemeData(std::int64_t id, const std::vector<CustomTheme>& custom,
                                       const std::optional<BrindleThemeData>& darkDynamic,
                                       const std::optional<BrindleThemeData>& lightDynamic) {
  return themeDataFromId(id, custom, darkDynamic, lightDynamic)
      .value_or(predefinedThemeData()[kLightFallbackThemeId]);
}

BrindleThemeData resolveDarkThemeData(std::int64_t id, const std::vector<CustomTheme>& custom,
                                      const std::optional<BrindleThemeData>& darkDynamic,
                                      const std::optional<BrindleThemeData>& lightDynamic) {
  return themeDataFromId(id, custom, darkDynamic, lightDynamic).value_or(predefinedThemeData()[kDarkFallbackThemeId]);
}

}  // namespace murmel
