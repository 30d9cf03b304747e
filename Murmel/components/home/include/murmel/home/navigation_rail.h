#pragma once
// The destinations of the navigation rails and the branch each opens. The full client has one
// destination per branch, in branch order (the downloads destination exactly while its branch exists).
// The Trove rail shows home, my tweets, bookmarks, likes, the user and settings, each opening the branch
// of that name (its live branch has no destination).
//
//   for (const RailItem& item : murmelRailItems(withDownloads)) shell.goBranch(item.branch);

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ulo/icons/icons.h"

namespace murmel::home {

enum class RailDestination {
  home,
  search,
  compose,
  live,
  mentions,
  myTweets,
  bookmarks,
  likes,
  lists,
  downloads,
  blockLists,
  mutes,
  user,
  settings,
};

struct RailItem {
  RailDestination destination;
  int branch;
  bool operator==(const RailItem&) const = default;
};

[[nodiscard]] std::vector<RailItem> murmelRailItems(bool withDownloads);
[[nodiscard]] std::vector<RailItem> troveRailItems();

// The rail entry that shows `branch`, or none (the Trove live branch).
[[nodiscard]] std::optional<std::size_t> railIndexOfBranch(const std::vector<RailItem>& items, int branch);

// The destination's accessible name, in the language loaded now.
[[nodiscard]] std::string railLabel(RailDestination destination);
// Its icon (the user destination shows the avatar when there is one).
[[nodiscard]] ulo::UloIcon railIcon(RailDestination destination);

}  // namespace murmel::home
