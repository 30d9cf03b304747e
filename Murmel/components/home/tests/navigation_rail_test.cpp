// Every destination of both rails opens the branch it shows, with and without the downloads branch,
// checked against the branches the router really builds.

#include <gtest/gtest.h>

#include "murmel/app_router/navigator_keys.h"
#include "murmel/app_router/routes.h"
#include "murmel/home/navigation_rail.h"
#include "murmel/home/navigation_shells.h"
#include "murmel/state/container.h"

namespace murmel::home {
namespace {

// Checks that the numbers the navigation rails carry agree with the router's shell branches. Each
// test builds a router configuration and a list of rail items, and a shared helper then looks up
// the branch at each item's index and compares its navigator key with the one this mapping gives
// for the destination. The mapping is written out by hand, so a branch moved in the router without
// the rail following shows up as a key mismatch. The root key after the switch answers for a value
// that matches no case.
const router::NavigatorKey& keyOf(RailDestination destination) {
  const AppNavigatorKeys& k = navigatorKeys();
  switch (destination) {
    case RailDestination::home: return k.home;
    case RailDestination::search: return k.search;
    case RailDestination::compose: return k.post;
    case RailDestination::live: return k.live;
    case RailDestination::mentions: return k.mentions;
    case RailDestination::myTweets: return k.myTweets;
    case RailDestination::bookmarks: return k.myBookMark;
    case RailDestination::likes: return k.myLove;
    case RailDestination::lists: return k.myList;
    case RailDestination::downloads: return k.download;
    case RailDestination::blockLists: return k.black;
    case RailDestination::mutes: return k.mutes;
    case RailDestination::user: return k.user;
    case RailDestination::settings: return k.setting;
  }
  return k.root;
}

// Returns a reference into the configuration, which must outlive it. The shell route has to be the
// first route: an empty list or another route type throws here.
const std::vector<router::ShellBranch>& branchesOf(const router::RouterConfig& config) {
  return std::get<router::StatefulShellRoute>(config.routes.at(0)).branches;
}

void expectEveryDestinationOpensItsBranch(const std::vector<RailItem>& items, const router::RouterConfig& config) {
  const auto& branches = branchesOf(config);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Guards the indexing below. A failure leaves only this helper, and the calling test carries
    // on.
    ASSERT_LT(static_cast<std::size_t>(items[i].branch), branches.size()) << railLabel(items[i].destination);
    EXPECT_EQ(branches[static_cast<std::size_t>(items[i].branch)].navigatorKey, keyOf(items[i].destination))
        << railLabel(items[i].destination) << " opens branch "
        << branches[static_cast<std::size_t>(items[i].branch)].navigatorKey.debugLabel();
    // The way back, from branch to rail position. Two items sharing a branch would fail here, as
    // one lookup cannot return both positions.
    EXPECT_EQ(railIndexOfBranch(items, items[i].branch), i) << "the destination is marked when its branch shows";
  }
}

TEST(NavigationRail, TheFullClientHasOneDestinationPerBranchInBranchOrder) {
  state::ProviderContainer container;
  for (bool withDownloads : {true, false}) {
    SCOPED_TRACE(withDownloads ? "with downloads" : "without downloads");
    const auto config = murmelRouterConfig(container, murmelRoutes(container, true), withDownloads);
    const auto items = murmelRailItems(withDownloads);
    // With equal sizes and no branch shared, no branch is left without a destination.
    EXPECT_EQ(items.size(), branchesOf(config).size());
    EXPECT_EQ(items.size(), withDownloads ? 14u : 13u);
    EXPECT_EQ(items.back().destination, RailDestination::settings);
    expectEveryDestinationOpensItsBranch(items, config);
  }
}

TEST(NavigationRail, TheTroveRailOpensTheBranchesItNames) {
  state::ProviderContainer container;
  const auto config = trvRouterConfig(container, murmelRoutes(container, false));
  const auto items = troveRailItems();
  expectEveryDestinationOpensItsBranch(items, config);
  std::vector<RailDestination> shown;
  for (const auto& item : items) shown.push_back(item.destination);
  EXPECT_EQ(shown, (std::vector<RailDestination>{RailDestination::home, RailDestination::myTweets,
                                                 RailDestination::bookmarks, RailDestination::likes,
                                                 RailDestination::user, RailDestination::settings}));
  // Rail position and branch index differ here: position 2 is bookmarks, while branch 2 has no
  // item.
  EXPECT_EQ(railIndexOfBranch(items, 2), std::nullopt) << "the live branch has no destination";
}

TEST(NavigationRail, TheRailShowsFrom450PixelsOn) {
  EXPECT_FALSE(showsRail(449));
  EXPECT_TRUE(showsRail(450));
}

}  // namespace
}  // namespace murmel::home
