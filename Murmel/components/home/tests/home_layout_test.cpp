// The arithmetic of the home screens: the drawer's value along the pages, the selection after the tabs change, the room
// kept for the home app bar, and where the drawer entries stand while the drawer comes in.

#include <gtest/gtest.h>

#include "murmel/home/home_layout.h"

namespace murmel::home {
namespace {

// The value is 1 minus the position up to page 1, so a quarter of the way from the drawer gives
// 0.75. Past page 1 there is no value at all, which differs from 0: a caller can tell that the
// drawer has no part in the movement.
TEST(HomeLayout, TheDrawerFollowsThePagesBetweenItAndTheFirstTabOnly) {
  struct Case {
    double position;
    std::optional<double> value;
  };
  for (const Case& c : std::vector<Case>{{0, 1.0}, {0.25, 0.75}, {1, 0.0}, {1.5, std::nullopt}, {2, std::nullopt}}) {
    EXPECT_EQ(drawerValueAtPosition(c.position), c.value) << "at " << c.position;
  }
}

TEST(HomeLayout, AChangedNumberOfTabsSelectsTheLastPageOtherwiseTheSelectionStays) {
  // The arguments are the selected page, the old page count and the new one, with the drawer
  // counted as page 0. A changed count gives the new count minus one, even where the old selection
  // still exists.
  EXPECT_EQ(pageAfterTabsChanged(1, 3, 2), 1u) << "Following hidden: For You is now the last";
  EXPECT_EQ(pageAfterTabsChanged(1, 2, 3), 2u) << "shown again: Following";
  EXPECT_EQ(pageAfterTabsChanged(1, 3, 4), 3u) << "a list added";
  EXPECT_EQ(pageAfterTabsChanged(2, 3, 3), 2u) << "a rename keeps the selection";
  EXPECT_EQ(pageAfterTabsChanged(1, 3, 1), 0u) << "every tab hidden: the drawer";
}

TEST(HomeLayout, TheBarsRoomIsATabsHeightTheInsetAndHalfTheBaseSpacingKeptWhereTheBarStands) {
  struct Case {
    double base, iconSize, inset, height;
  };
  // The sum is twice the base, the icon, the inset and half the base: 32 + 24 + 30 + 8 = 94 in the
  // last case.
  for (const Case& c : std::vector<Case>{{16, 24, 0, 64}, {16, 20, 0, 60}, {8, 24, 0, 44}, {16, 24, 30, 94}}) {
    EXPECT_EQ(homeAppBarHeight(c.base, c.iconSize, c.inset), c.height)
        << "base " << c.base << ", icon " << c.iconSize << ", inset " << c.inset;
  }
  const double room = homeAppBarHeight(16, 24);
  const HomePadding bottom = homePadding(HomeSettings{.bottomAppBar = true}, room);
  EXPECT_EQ(bottom.top, 0);
  EXPECT_EQ(bottom.bottom, 64);
  const HomePadding top = homePadding(HomeSettings{.bottomAppBar = false}, room);
  EXPECT_EQ(top.top, 64);
  EXPECT_EQ(top.bottom, 0);
}

TEST(HomeLayout, DrawerEntriesFanOutTowardsTheStartAndFadeWithTheDrawer) {
  const auto first = drawerEntryPlacement(0, 27, 0, false);
  EXPECT_DOUBLE_EQ(first.shift, -0.3);
  EXPECT_DOUBLE_EQ(first.opacity, 0);
  const auto last = drawerEntryPlacement(26, 27, 0, false);
  // The shift blends from 0.3 to 2 by index over count. The last fraction is 26/27, not 1, so this
  // entry starts at about -1.94.
  EXPECT_NEAR(last.shift, -0.3 * (1 - 26.0 / 27) - 2 * (26.0 / 27), 1e-12);
  const auto half = drawerEntryPlacement(26, 27, 0.5, false);
  EXPECT_NEAR(half.shift, last.shift / 2, 1e-12);
  EXPECT_DOUBLE_EQ(half.opacity, 0.5);
  EXPECT_DOUBLE_EQ(drawerEntryPlacement(5, 27, 1, false).shift, 0);
  // Right to left flips only the sign.
  EXPECT_DOUBLE_EQ(drawerEntryPlacement(0, 27, 0, true).shift, 0.3) << "right to left: towards the right";
}

}  // namespace
}  // namespace murmel::home
