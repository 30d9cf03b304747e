/*
 * Decides what stands on the navigation rail: which destinations, in what order, with which label
 * and icon. Each of the two item lists pairs a destination with the number of the router branch it
 * opens, and a search leads back from a branch number to a place in the list. Place and branch
 * number can differ, so a caller has to convert between them rather than use one for the other.
 */
#include "murmel/home/navigation_rail.h"

#include "murmel/l10n/s.h"

namespace murmel::home {

// The branch number is the place in this order, so the order has to match that of the shell's
// branches; moving an entry here alone would make buttons open the wrong page.
std::vector<RailItem> murmelRailItems(bool withDownloads) {
  using D = RailDestination;
  std::vector<D> order{D::home,  D::search, D::compose, D::live, D::mentions, D::myTweets, D::bookmarks,
                       D::likes, D::lists};
  if (withDownloads) order.push_back(D::downloads);
  // These follow the optional entry, so their numbers shift with it: settings is branch 13 with
  // downloads and 12 without.
  for (D d : {D::blockLists, D::mutes, D::user, D::settings}) order.push_back(d);
  std::vector<RailItem> items;
  for (std::size_t i = 0; i < order.size(); ++i) items.push_back({order[i], static_cast<int>(i)});
  return items;
}

// Branch 2 has no destination here, so from bookmarks on the place lags the number by one:
// bookmarks is item 2 but branch 3.
std::vector<RailItem> troveRailItems() {
  using D = RailDestination;
  // Branches: home, my tweets, live, bookmarks, likes, user, settings.
  return {{D::home, 0}, {D::myTweets, 1}, {D::bookmarks, 3}, {D::likes, 4}, {D::user, 5}, {D::settings, 6}};
}

// Gives the place in the list, not the branch: for the Trove items branch 4 yields 3. Branch 2
// yields nothing there, which callers must expect.
std::optional<std::size_t> railIndexOfBranch(const std::vector<RailItem>& items, int branch) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].branch == branch) return i;
  return std::nullopt;
}

std::string railLabel(RailDestination destination) {
  // In the interface language where the catalogue has the word; "My Tweets", "Mute keyWord" and
  // "Profile" have no key and stay as the drawer shows them.
  const S& s = S::current();
  switch (destination) {
    case RailDestination::home: return s.homeTab();
    case RailDestination::search: return s.search();
    case RailDestination::compose: return s.tweet();
    case RailDestination::live: return s.live();
    case RailDestination::mentions: return s.mentions();
    case RailDestination::myTweets: return "My Tweets";
    case RailDestination::bookmarks: return s.bookmarks();
    case RailDestination::likes: return s.likes();
    case RailDestination::lists: return s.lists();
    case RailDestination::downloads: return s.downloadCenter();
    case RailDestination::blockLists: return s.blacklist();
    case RailDestination::mutes: return "Mute keyWord";
    case RailDestination::user: return "Profile";
    case RailDestination::settings: return s.settings();
  }
  // Reached just for a value outside the cases above; a new destination needs a case here and in
  // the icon switch.
  return "";
}

ulo::UloIcon railIcon(RailDestination destination) {
  using ulo::UloIcon;
  switch (destination) {
    case RailDestination::home: return UloIcon::home;
    case RailDestination::search: return UloIcon::search;
    case RailDestination::compose: return UloIcon::edit;
    case RailDestination::live: return UloIcon::live;
    case RailDestination::mentions: return UloIcon::notifications;
    case RailDestination::myTweets: return UloIcon::myTweets;
    case RailDestination::bookmarks: return UloIcon::bookmark;
    case RailDestination::likes: return UloIcon::favorite;
    case RailDestination::lists: return UloIcon::bulletedList;
    case RailDestination::downloads: return UloIcon::download;
    case RailDestination::blockLists: return UloIcon::block;
    case RailDestination::mutes: return UloIcon::volumeMuted;
    case RailDestination::user: return UloIcon::user;
    case RailDestination::settings: return UloIcon::settings;
  }
  return UloIcon::home;
}

}  // namespace murmel::home
