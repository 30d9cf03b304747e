/*
 * Keeps the chosen light and dark theme ids and the encoded custom themes in one state record and
 * mirrors changes of it into key-value preferences. The constructor reads the record from the
 * store; after that, both setters publish a changed copy with setState and then write just the
 * keys concerned. The list of custom themes holds no ids: a theme's id follows from its place, so
 * removing or reordering entries would make saved ids name other themes. The provider ties a
 * notifier to the preferences of the current user id.
 */
#include "murmel/settings/theme_preferences.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <stdexcept>

#include "murmel/async/crash.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/preferences/preferences_provider.h"

namespace murmel {
namespace {

constexpr const char* kLightThemeIdKey = "lightThemeId";
constexpr const char* kDarkThemeIdKey = "darkThemeId";
constexpr const char* kCustomThemesKey = "customThemes";

}  // namespace

// Turns a custom theme's id back into its place: with the first custom id at 100, id 102 gives
// place 2. A smaller id must be turned away before the cast, because a negative difference would
// wrap to a huge index. The upper end is not checked here, so callers compare the result with the
// size of their list.
std::optional<std::size_t> customThemePosition(std::int64_t id) {
  if (id < kFirstCustomThemeId) return std::nullopt;
  return static_cast<std::size_t>(id - kFirstCustomThemeId);
}

std::string ThemePreferences::toString() const {
  return fmt::format("ThemePreferences(lightThemeId: {}, darkThemeId: {}, customThemes: [{}])", lightThemeId,
                     darkThemeId, fmt::join(customThemes, ", "));
}

// The base class is initialised before preferences_, so the three values are read before the
// object is moved from. The id defaults come from a default-constructed record, which keeps them
// defined in one place.
ThemePreferencesNotifier::ThemePreferencesNotifier(ulo::Preferences preferences)
    : StateNotifier(ThemePreferences{preferences.getInt(kLightThemeIdKey, ThemePreferences{}.lightThemeId),
                                     preferences.getInt(kDarkThemeIdKey, ThemePreferences{}.darkThemeId),
                                     preferences.getStringList(kCustomThemesKey, {})}),
      preferences_(std::move(preferences)) {}

void ThemePreferencesNotifier::setThemeId(std::optional<std::int64_t> lightThemeId,
                                          std::optional<std::int64_t> darkThemeId) {
  ThemePreferences next = state();
  if (lightThemeId) next.lightThemeId = *lightThemeId;
  if (darkThemeId) next.darkThemeId = *darkThemeId;
  setState(std::move(next));
  // Listeners already have the new state by now, and the result of the write is discarded. An id
  // that was passed is written even if it equals the old one.
  if (lightThemeId) (void)preferences_.setInt(kLightThemeIdKey, *lightThemeId);
  if (darkThemeId) (void)preferences_.setInt(kDarkThemeIdKey, *darkThemeId);
}

void ThemePreferencesNotifier::addCustomTheme(const BrindleThemeData& data, std::optional<std::int64_t> id,
                                              bool selectAsLightTheme, bool selectAsDarkTheme) {
  try {
    std::vector<std::string> themes = state().customThemes;
    std::string text = data.toJsonText();
    std::int64_t selected = 0;
    if (!id) {
      themes.push_back(std::move(text));
      selected = customThemeId(themes.size() - 1);
    } else {
      const auto position = customThemePosition(*id);
      // Throwing here, before setState, leaves both the record and the store as they were; the
      // handler below turns it into a log entry.
      if (!position || *position >= themes.size()) {
        throw std::out_of_range(fmt::format("no custom theme has the id {}", *id));
      }
      themes[*position] = std::move(text);
      selected = *id;
    }
    ThemePreferences next = state();
    // Copied rather than moved, because the same list is still needed for the write to the store.
    next.customThemes = themes;
    setState(std::move(next));
    (void)preferences_.setStringList(kCustomThemesKey, std::move(themes));
    // The list is published before the id is selected, so whoever resolves the new id already
    // finds its theme.
    if (selectAsLightTheme || selectAsDarkTheme) {
      setThemeId(selectAsLightTheme ? std::optional(selected) : std::nullopt,
                 selectAsDarkTheme ? std::optional(selected) : std::nullopt);
    }
  } catch (...) {
    // Errors end here, so a caller learns of a failure only through the log. State published
    // before the error is not rolled back.
    log().severe("unable to add custom theme", async::describe(std::current_exception()));
  }
}

const state::StateNotifierProvider<ThemePreferencesNotifier> themePreferencesProvider(
    [](state::Ref& ref) {
      // Watching the user id rebuilds the notifier on a change of account, with the choices stored
      // for that account.
      const std::string userId = ref.watch(authPreferencesProvider).userId;
      return std::make_unique<ThemePreferencesNotifier>(ref.watch(preferencesProvider(userId)));
    },
    {.name = "ThemePreferencesProvider"});

}  // namespace murmel
