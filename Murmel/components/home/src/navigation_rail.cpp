#include "murmel/home/navigation_rail.h"

namespace murmel::home {

std::vector<RailItem> murmelRailItems(bool withDownloads) {
  using D = RailDestination;
  std::vector<D> order{D::home,  D::search, D::compose, D::live, D::mentions, D::myTweets, D::bookmarks,
                       D::likes, D::lists};
  if (withDownloads) order.push_back(D::downloads);
  for (D d : {D::blockLists, D::mutes, D::user, D::settings}) order.push_back(d);
  std::vector<RailItem> items;
  for (std::size_t i = 0; i < order.size(); ++i) items.push_back({order[i], static_cast<int>(i)});
  return items;
}

std::vector<RailItem> troveRailItems() {
  using D = RailDestination;
  // Branches: home, my tweets, live, bookmarks, likes, user, settings.
  return {{D::home, 0}, {D::myTweets, 1}, {D::bookmarks, 3}, {D::likes, 4}, {D::user, 5}, {D::settings, 6}};
}

std::optional<std::size_t> railIndexOfBranch(const std::vector<RailItem>& items, int branch) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].branch == branch) return i;
  return std::nullopt;
}

std::string_view railLabel(RailDestination destination) {
  switch (destination) {
    case RailDestination::home: return "Home";
    case RailDestination::search: return "Search";
    case RailDestination::compose: return "Tweet";
    case RailDestination::live: return "Live";
    case RailDestination::mentions: return "Mentions";
    case RailDestination::myTweets: return "My Tweets";
    case RailDestination::bookmarks: return "Bookmarks";
    case RailDestination::likes: return "Likes";
    case RailDestination::lists: return "Lists";
    case RailDestination::downloads: return "Download Center";
    case RailDestination::blockLists: return "Blacklist";
    case RailDestination::mutes: return "Mute keyWord";
    case RailDestination::user: return "Profile";
    case RailDestination::settings: return "Settings";
  }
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
