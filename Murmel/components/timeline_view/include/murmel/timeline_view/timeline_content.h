#pragma once
// What a timeline screen shows for each state of its timeline, apart from the widgets, so that the rules
// are tested with plain values: the tweet list or a full-height state (loading, error, empty), what
// follows the last tweet, and whether scrolling to the end asks for older tweets. The same for the media
// grid, whose tiles are placed by masonryLayout.
//
//   TimelineContent c = timelineContentFor(state, notifier.filter().has_value(), bool(onChangeFilter));
//   if (c.body == TimelineBody::list) showTweets(state.tweets());

#include <cstddef>
#include <string>
#include <vector>

#include "murmel/timeline/timeline_state.h"

namespace murmel::timeline_view {

enum class TimelineBody { list, loading, error, noData };
// What follows the last tweet of a shown list.
enum class TimelineEnd { none, noMoreTweets, loadingOlder };

struct TimelineContent {
  TimelineBody body = TimelineBody::list;
  TimelineEnd end = TimelineEnd::none;
  bool loadMore = false;          // scrolling near the end asks for older tweets
  bool offerRetry = false;        // error: "retry" loads afresh
  bool offerChangeFilter = false; // empty: "change filter" opens the timeline's filter
  std::string message;            // the full-height or end message

  bool operator==(const TimelineContent&) const = default;
};

inline constexpr const char* kNoTweetsFound = "no tweets found";
inline constexpr const char* kNoMoreTweets = "no more tweets available";
inline constexpr const char* kNoMedia = "no media";

// `hasFilter`: the notifier has a user-defined filter now; `canChangeFilter`: the screen can open it.
// `errorMessage`: the localised "Error loading".
[[nodiscard]] TimelineContent timelineContentFor(const timeline::TimelineState& state, bool hasFilter,
                                                 bool canChangeFilter, const std::string& errorMessage);

// The media grid: the tiles when there are any, then one of these.
enum class MediaGridEnd { none, noMedia, fillLoading, loadingBelow };

struct MediaGridContent {
  bool showTiles = false;
  MediaGridEnd end = MediaGridEnd::none;
  bool loadMore = false;

  bool operator==(const MediaGridContent&) const = default;
};

[[nodiscard]] MediaGridContent mediaGridContentFor(const timeline::TimelineState& state, std::size_t entryCount);

// Two columns while tiles are wanted ("mediaTiled"), else one.
[[nodiscard]] inline int mediaGridColumns(bool mediaTiled) { return mediaTiled ? 2 : 1; }

struct MasonryTile {
  int column = 0;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const MasonryTile&) const = default;
};

struct MasonryLayout {
  std::vector<MasonryTile> tiles;
  double height = 0;  // of the whole grid
};

// A waterfall of `columns` equal columns across `width`, `gap` between columns and between rows. Each
// tile is as high as its aspect ratio (width / height) gives at the column's width and goes into the
// column that is shortest at that moment (the leftmost of equals). A ratio that is not positive counts
// as a square.
[[nodiscard]] MasonryLayout masonryLayout(const std::vector<double>& aspectRatios, int columns, double width,
                                          double gap);

}  // namespace murmel::timeline_view
