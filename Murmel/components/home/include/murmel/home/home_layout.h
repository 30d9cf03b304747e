#pragma once
// The rules of the home screens that are plain arithmetic, kept apart from the views so they are tested
// with numbers: the settings the home screens read, where the home app bar sits and how much room it
// takes, how far a drag goes before the pages move, and the drawer's value and where each drawer entry
// stands while the drawer comes in.

#include <cstddef>
#include <optional>

#include "murmel/settings/general_preferences.h"
#include "murmel/state/container.h"
#include "ulo/theme/theme_data.h"

namespace murmel::home {

// The general settings the home screens read.
struct HomeSettings {
  bool bottomAppBar = true;           // the tab bar floats at the bottom
  bool hideHomeAppBar = true;
  bool floatingComposeButton = false;
  bool performanceMode = true;        // the drawer entries come in without animation

  [[nodiscard]] static HomeSettings from(const GeneralPreferences& general);
  bool operator==(const HomeSettings&) const = default;
};

// The room the home screens keep for the home app bar: the bar's height, which is a tab's (the base spacing
// above and below an icon of `iconSize`, ulo::BrindleTab::height), the system inset on the bar's side, and
// half the base spacing between the bar and that edge.
[[nodiscard]] constexpr double homeAppBarHeight(double base, double iconSize, double inset = 0) {
  return 2 * base + iconSize + inset + base / 2;
}

// Room kept free above and below home pages for the bar (the system insets are 0 on the desktop).
struct HomePadding {
  double top = 0;
  double bottom = 0;
};
[[nodiscard]] constexpr HomePadding homePadding(const HomeSettings& settings, double appBarHeight) {
  return settings.bottomAppBar ? HomePadding{0, appBarHeight} : HomePadding{appBarHeight, 0};
}

// The room the home screens keep for the home app bar in `theme` (no system insets on the desktop).
[[nodiscard]] double appBarHeight(const ulo::ThemeData& theme);

// The room home-style lists keep above and below their rows, from the general settings as they stand:
// the home app bar's on the side it sits. Lists of other pages built with a timeline of the home screens
// keep it too, so a timeline ends alike wherever it is shown.
[[nodiscard]] HomePadding homePaddingNow(state::ProviderContainer& container, const ulo::ThemeData& theme);

// Where a page's pull-to-refresh mark and scroll-to-top button stand to keep clear of the home app bar:
// the mark under the bar when it sits at the top, the button above it (and the base spacing) when it sits
// at the bottom; none: the button's usual place.
struct HomeBarOffsets {
  double refresh = 0;
  std::optional<double> scrollToTop;
};
[[nodiscard]] HomeBarOffsets homeBarOffsetsNow(state::ProviderContainer& container, const ulo::ThemeData& theme);

// A horizontal drag starts moving the pages once it has gone 10 % of the view's width.
inline constexpr double kPagingThreshold = 0.1;
// A touchpad's smooth horizontal scrolling, in pixels of finger travel per unit it reports.
inline constexpr double kTouchpadPixelsPerUnit = 10;

// The drawer animation value while the pages stand at `position` (0 the drawer, 1 the first tab): it
// follows the way between the drawer and the first tab and is left alone (none) beyond.
[[nodiscard]] std::optional<double> drawerValueAtPosition(double position);

// Where drawer entry `index` of `count` stands at drawer animation value t (0 out of view, 1 shown):
// its horizontal shift as a fraction of its own width, and its opacity.
struct DrawerEntryPlacement {
  double shift = 0;
  double opacity = 1;
};
[[nodiscard]] DrawerEntryPlacement drawerEntryPlacement(std::size_t index, std::size_t count, double t,
                                                        bool rightToLeft);

// The selected page after the number of pages changed from `oldCount` to `newCount`: the last page when
// the count changed, else `current` (kept).
[[nodiscard]] std::size_t pageAfterTabsChanged(std::size_t current, std::size_t oldCount, std::size_t newCount);

}  // namespace murmel::home
