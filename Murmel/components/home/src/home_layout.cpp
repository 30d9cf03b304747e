/*
 * Turns the preferences and the theme into the measures the home page is laid out with, and holds
 * the arithmetic for the drawer's entries and for the page to select. The functions ending in
 * "Now" read the container at the moment of the call, so a caller has to ask again after a change.
 */
#include "murmel/home/home_layout.h"

#include "ulo/theme/theme_data.h"

namespace murmel::home {

HomeSettings HomeSettings::from(const GeneralPreferences& general) {
  return HomeSettings{general.bottomAppBar, general.hideHomeAppBar, general.floatingComposeButton,
                      general.performanceMode};
}

double appBarHeight(const ulo::ThemeData& theme) {
  return homeAppBarHeight(ulo::UloSpacingThemeExtension::spacing(theme).base, theme.iconTheme.size);
}

HomePadding homePaddingNow(state::ProviderContainer& container, const ulo::ThemeData& theme) {
  return homePadding(HomeSettings::from(container.read(generalPreferencesProvider)), appBarHeight(theme));
}

HomeBarOffsets homeBarOffsetsNow(state::ProviderContainer& container, const ulo::ThemeData& theme) {
  const double bar = appBarHeight(theme);
  if (container.read(generalPreferencesProvider).bottomAppBar)
    return {0, bar + ulo::UloSpacingThemeExtension::spacing(theme).base};
  return {bar, std::nullopt};
}

std::optional<double> drawerValueAtPosition(double position) {
  const double value = 1 - position;
  if (value < 0 || value > 1) return std::nullopt;
  return value;
}

DrawerEntryPlacement drawerEntryPlacement(std::size_t index, std::size_t count, double t, bool rightToLeft) {
  const double a = rightToLeft ? 0.3 : -0.3;
  const double b = rightToLeft ? 2.0 : -2.0;
  const double f = count == 0 ? 0 : static_cast<double>(index) / static_cast<double>(count);
  // Later entries start further out: left to right, entry 1 of 4 has f = 0.25 and starts at -0.225
  // - 0.5 = -0.725. Whatever the start, the offset is 0 at t = 1.
  const double start = a * (1 - f) + b * f;
  return {start * (1 - t), t};
}

std::size_t pageAfterTabsChanged(std::size_t current, std::size_t oldCount, std::size_t newCount) {
  if (newCount == 0) return 0;
  // A changed count selects the last page, after a removal too: 4 to 3 gives page 2.
  if (oldCount != newCount) return newCount - 1;
  return current < newCount ? current : newCount - 1;
}

}  // namespace murmel::home
