/*
 * Decides, without touching a widget, what a timeline or a media grid shows for a given state, and
 * where masonry tiles stand. The first two functions turn a state into a small value, the third
 * works from aspect ratios alone. Nothing is kept between calls.
 */
#include "murmel/timeline_view/timeline_content.h"

#include <algorithm>

namespace murmel::timeline_view {

// The first matching branch wins. The last two leave `body` at its default, so tweets stay on
// screen while older ones load.
TimelineContent timelineContentFor(const timeline::TimelineState& state, bool hasFilter, bool canChangeFilter,
                                   const std::string& errorMessage) {
  TimelineContent c;
  if (state.isLoading()) {
    c.body = TimelineBody::loading;
  } else if (state.isError()) {
    c.body = TimelineBody::error;
    c.offerRetry = true;
    // The general message alone: the notifier has shown the service's own words already.
    c.message = errorMessage;
  } else if (state.isNoData()) {
    c.body = TimelineBody::noData;
    c.offerChangeFilter = hasFilter && canChangeFilter;
    c.message = kNoTweetsFound;
  } else if (state.isLoadingMore()) {
    c.end = TimelineEnd::loadingOlder;
  } else if (state.data() != nullptr) {
    // Set from a state with data alone, so no further load is asked for while one is running.
    c.loadMore = state.canLoadMore();
    if (!c.loadMore) {
      c.end = TimelineEnd::noMoreTweets;
      c.message = kNoMoreTweets;
    }
  }
  return c;
}

// `entryCount` is counted apart from the state: tweets without media give data with 0 entries,
// which shows noMedia although `loadMore` may still be true.
MediaGridContent mediaGridContentFor(const timeline::TimelineState& state, std::size_t entryCount) {
  MediaGridContent c;
  c.showTiles = entryCount > 0;
  c.loadMore = state.canLoadMore();
  if (state.data() != nullptr) {
    if (entryCount == 0) c.end = MediaGridEnd::noMedia;
  } else if (state.isLoadingMore()) {
    c.end = entryCount == 0 ? MediaGridEnd::fillLoading : MediaGridEnd::loadingBelow;
  } else if (state.isLoading()) {
    c.end = MediaGridEnd::fillLoading;
    c.showTiles = false;
  } else if (state.isNoData()) {
    c.end = MediaGridEnd::noMedia;
    c.showTiles = false;
  } else {
    c.showTiles = false;
  }
  return c;
}

// Each tile goes to the shortest column. With 2 columns, width 210 and gap 10 a column is 100
// wide. Ratios 1, 0.5, 2 give heights 100, 200, 50: the first two tiles open columns 0 and 1, the
// third goes to column 0 at y 110, and the total height is 200.
MasonryLayout masonryLayout(const std::vector<double>& aspectRatios, int columns, double width, double gap) {
  MasonryLayout out;
  columns = std::max(columns, 1);
  const double columnWidth = std::max(0.0, (width - gap * (columns - 1)) / columns);
  std::vector<double> bottoms(static_cast<std::size_t>(columns), 0.0);
  out.tiles.reserve(aspectRatios.size());
  for (double ratio : aspectRatios) {
    // Written as a negation so that NaN is caught along with zero and negative ratios; such a tile
    // becomes square.
    if (!(ratio > 0)) ratio = 1;
    // min_element returns the first of equal values, so ties go to the leftmost column.
    const auto shortest = static_cast<int>(std::min_element(bottoms.begin(), bottoms.end()) - bottoms.begin());
    MasonryTile tile;
    tile.column = shortest;
    tile.x = shortest * (columnWidth + gap);
    tile.y = bottoms[static_cast<std::size_t>(shortest)];
    tile.width = columnWidth;
    tile.height = columnWidth / ratio;
    bottoms[static_cast<std::size_t>(shortest)] = tile.y + tile.height + gap;
    out.tiles.push_back(tile);
  }
  // Each bottom includes the gap for a next tile, which the last row does not need.
  if (!aspectRatios.empty()) out.height = *std::max_element(bottoms.begin(), bottoms.end()) - gap;
  return out;
}

}  // namespace murmel::timeline_view
