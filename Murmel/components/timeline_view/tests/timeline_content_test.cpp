// The rules that turn a timeline's state into what its screen shows, and the media grid's placement.

#include <gtest/gtest.h>

#include "murmel/timeline_view/timeline_content.h"

namespace murmel::timeline_view {
namespace {

using timeline::TimelineState;
using timeline::TimelineStateData;

// Only the two ids are filled in, with the same value. The grid tests need no media here because
// they pass the number of tiles separately.
data::LegacyTweetData tweet(const std::string& id) {
  data::LegacyTweetData t;
  t.id = t.originalId = id;
  return t;
}

// The cursor alone decides whether the data counts as the end: with "c1" the list may load more,
// with nullopt it shows the closing message.
TimelineStateData dataWith(int tweets, std::optional<std::string> maxId) {
  TimelineStateData d;
  std::vector<data::LegacyTweetData> list;
  // Ids count down and stay distinct: 20 tweets get "100" to "81".
  for (int i = 0; i < tweets; ++i) list.push_back(tweet(std::to_string(100 - i)));
  d.tweets = timeline::makeTweetList(std::move(list));
  d.maxId = std::move(maxId);  // the cursor of the next older page
  return d;
}

TEST(TimelineContent, EachStateMapsToItsScreen) {
  // Handed in by the caller and expected back unchanged, even for the state that carries its own
  // text, "Rate limit exceeded".
  const std::string error = "Error loading";
  struct Case {
    const char* name;
    TimelineState state;
    // The offer to change the filter needs this and canChangeFilter together, and only in the
    // no-data state. The cases with just one of them set expect no offer.
    bool hasFilter;
    bool canChangeFilter;
    // In order: the body, the end row, whether reaching the end loads more, whether retry is
    // offered, whether changing the filter is offered, and the message. Loading more is false
    // while an older page is on its way, although the cursor "c1" is set.
    TimelineContent expected;
  };
  const std::vector<Case> cases = {
      {"initial: an empty list, nothing asked", TimelineState::initial(), false, false,
       {TimelineBody::list, TimelineEnd::none, false, false, false, ""}},
      {"loading: placeholders", TimelineState::loading(), false, false,
       {TimelineBody::loading, TimelineEnd::none, false, false, false, ""}},
      {"error: message with retry", TimelineState::error(), true, true,
       {TimelineBody::error, TimelineEnd::none, false, true, false, error}},
      {"error with the service's words: the message alone", TimelineState::error("Rate limit exceeded"), false, false,
       {TimelineBody::error, TimelineEnd::none, false, true, false, error}},
      {"no data with a filter that can be opened", TimelineState::noData(), true, true,
       {TimelineBody::noData, TimelineEnd::none, false, false, true, kNoTweetsFound}},
      {"no data, a filter but nowhere to change it", TimelineState::noData(), true, false,
       {TimelineBody::noData, TimelineEnd::none, false, false, false, kNoTweetsFound}},
      {"no data without a filter offers no change", TimelineState::noData(), false, true,
       {TimelineBody::noData, TimelineEnd::none, false, false, false, kNoTweetsFound}},
      {"data with a next cursor loads more", TimelineState(dataWith(20, "c1")), false, false,
       {TimelineBody::list, TimelineEnd::none, true, false, false, ""}},
      {"data at its end says so and loads no more", TimelineState(dataWith(20, std::nullopt)), false, false,
       {TimelineBody::list, TimelineEnd::noMoreTweets, false, false, false, kNoMoreTweets}},
      {"loading older keeps the list with an indicator", TimelineState::loadingMore(dataWith(20, "c1")), false, false,
       {TimelineBody::list, TimelineEnd::loadingOlder, false, false, false, ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(timelineContentFor(c.state, c.hasFilter, c.canChangeFilter, error), c.expected) << c.name;
  }
}

TEST(MediaGridContent, TilesAndTheRowBelowThemByState) {
  struct Case {
    const char* name;
    TimelineState state;
    // Kept apart from the state because tweets can be there without media: five tweets with 0
    // entries show the no-media row, with 3 entries they show tiles.
    std::size_t entries;
    // In order: tiles shown, the row below them, and whether more may be loaded. The last stays
    // true for tweets without media, since an older page may still bring some.
    MediaGridContent expected;
  };
  const std::vector<Case> cases = {
      {"initial: nothing", TimelineState::initial(), 0, {false, MediaGridEnd::none, false}},
      {"error: nothing (the refresh button retries)", TimelineState::error(), 0, {false, MediaGridEnd::none, false}},
      {"loading: full-height indicator", TimelineState::loading(), 0, {false, MediaGridEnd::fillLoading, false}},
      {"no data: no media", TimelineState::noData(), 0, {false, MediaGridEnd::noMedia, false}},
      {"tweets without media: no media", TimelineState(dataWith(5, "c")), 0, {false, MediaGridEnd::noMedia, true}},
      {"tiles, more to load", TimelineState(dataWith(5, "c")), 3, {true, MediaGridEnd::none, true}},
      {"older page under tiles: small indicator below", TimelineState::loadingMore(dataWith(5, "c")), 3,
       {true, MediaGridEnd::loadingBelow, false}},
      {"older page with no tile yet: full indicator", TimelineState::loadingMore(dataWith(5, "c")), 0,
       {false, MediaGridEnd::fillLoading, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(mediaGridContentFor(c.state, c.entries), c.expected) << c.name;
}

// Each number is width divided by height, so a tile's height is the column width over it: 100 /
// 2.0 = 50 and 100 / 0.5 = 200.
TEST(MasonryLayout, TilesGoToTheShortestColumnAtTheColumnWidth) {
  // 2 columns over 208 px with a gap of 8: columns of 100 px at x 0 and 108.
  const MasonryLayout grid = masonryLayout({1.0, 2.0, 0.5, 1.0, 0.0}, 2, 208, 8);
  // Stops the test here on a wrong count, because the lines below index the tiles unchecked.
  ASSERT_EQ(grid.tiles.size(), 5u);
  // Fields are column, x, y, width, height. The next tile in this column starts at 100 + 8 = 108.
  EXPECT_EQ(grid.tiles[0], (MasonryTile{0, 0, 0, 100, 100}));    // both empty: the left one
  EXPECT_EQ(grid.tiles[1], (MasonryTile{1, 108, 0, 100, 50}));   // wide picture, right column
  EXPECT_EQ(grid.tiles[2], (MasonryTile{1, 108, 58, 100, 200})); // right is shorter (58 < 108)
  EXPECT_EQ(grid.tiles[3], (MasonryTile{0, 0, 108, 100, 100}));  // now left (108 < 266)
  EXPECT_EQ(grid.tiles[4], (MasonryTile{0, 0, 216, 100, 100}));  // no ratio: a square; left (216 < 266)
  // The taller column's bottom edge without a trailing gap: left 216 + 100 = 316, right 58 + 200 =
  // 258.
  EXPECT_DOUBLE_EQ(grid.height, 316);

  // One column: everything stacks at the full width, same entries.
  const MasonryLayout single = masonryLayout({1.0, 2.0}, 1, 208, 8);
  // The first tile is 208 high, so this one starts at 208 + 8 = 216 and is 208 / 2.0 = 104 high,
  // ending at 320.
  EXPECT_EQ(single.tiles[1], (MasonryTile{0, 0, 216, 208, 104}));
  EXPECT_DOUBLE_EQ(single.height, 320);
  // With no tiles the height is exactly 0, with no gap added or taken off.
  EXPECT_DOUBLE_EQ(masonryLayout({}, 2, 208, 8).height, 0);
}

}  // namespace
}  // namespace murmel::timeline_view
