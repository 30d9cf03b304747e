// The lazy list's geometry fed with heights: offsets, the visible and built ranges with the cache
// extent, anchoring when items are added above or re-measured, and index lookups at the edges.

#include <gtest/gtest.h>

#include "ulo/sliver/sliver_layout.h"
#include "ulo/sliver/spaced_items.h"

namespace ulo {
namespace {

// 100 items of 50 px after a 60 px app bar, 20 px bottom padding.
SliverLayout uniform() {
  SliverLayout layout(50);
  layout.setCount(100);
  layout.setLeadingExtent(60);
  layout.setTrailingExtent(20);
  return layout;
}

TEST(SliverLayout, OffsetsFollowMeasuredHeightsAndEstimates) {
  SliverLayout layout = uniform();
  EXPECT_EQ(layout.offsetOf(0), 60);
  EXPECT_EQ(layout.offsetOf(10), 560);
  EXPECT_EQ(layout.totalExtent(), 60 + 5000 + 20);
  layout.setHeight(3, 200);  // measured taller than the estimate
  EXPECT_TRUE(layout.measured(3));
  EXPECT_FALSE(layout.measured(4));
  EXPECT_EQ(layout.offsetOf(3), 210);
  EXPECT_EQ(layout.offsetOf(4), 410);
  EXPECT_EQ(layout.offsetOf(100), 60 + 5150);
  EXPECT_EQ(layout.maxScrollOffset(800), 5230 - 800);
  EXPECT_EQ(layout.maxScrollOffset(10000), 0);
}

TEST(SliverLayout, IndexAtCoversEdgesAndZeroHeightItems) {
  SliverLayout layout = uniform();
  struct Case {
    double y;
    std::size_t index;
  };
  for (const Case& c : {Case{0, 0}, Case{59.9, 0}, Case{60, 0}, Case{109.9, 0}, Case{110, 1}, Case{5059, 99},
                        Case{1e9, 99}}) {
    EXPECT_EQ(layout.indexAt(c.y), c.index) << c.y;
  }
  layout.setHeight(1, 0);  // a hidden row shares its top with the next one
  EXPECT_EQ(layout.indexAt(110), 2u);
  EXPECT_EQ(SliverLayout().indexAt(0), std::nullopt);
}

TEST(SliverLayout, VisibleRangeAndBuiltRangeWithTheCacheExtent) {
  SliverLayout layout = uniform();
  // Viewport 800 at offset 1000: content 1000..1800 → items (1000−60)/50 = 18 up to (1800−60)/50 = 34.8.
  EXPECT_EQ(layout.visibleRange(1000, 800), (IndexRange{18, 35}));
  // 700 px each way: 300..2500 → items 4 .. 48.8.
  EXPECT_EQ(layout.builtRange(1000, 800), (IndexRange{4, 49}));
  // At the top only the lower cache extent counts: up to 1500 → (1500 − 60) / 50 = 28.8.
  EXPECT_EQ(layout.builtRange(0, 800), (IndexRange{0, 29}));
  // The app bar alone shows no item.
  EXPECT_TRUE(layout.visibleRange(0, 60).empty());
  // An item that starts exactly at the viewport's end is outside it.
  EXPECT_EQ(layout.visibleRange(60, 100), (IndexRange{0, 2}));
  // Near the end the range stops at the last item.
  EXPECT_EQ(layout.builtRange(4300, 800).last, 100u);
  EXPECT_TRUE(SliverLayout().builtRange(0, 800).empty());
}

TEST(SliverLayout, BuiltRangeStaysSmallWhateverTheCount) {
  for (std::size_t count : {1000u, 10000u}) {
    SliverLayout layout(40);
    layout.setCount(count);
    const IndexRange range = layout.builtRange(layout.offsetOf(count / 2), 900);
    EXPECT_EQ(range.last - range.first, static_cast<std::size_t>((900 + 2 * 700) / 40) + 1) << count;
  }
}

TEST(SliverLayout, AnchorKeepsTheReadItemInPlaceWhenItemsAreAddedAbove) {
  SliverLayout layout = uniform();
  const double offset = 1000;  // item 18 at 960, 40 px of it above the viewport
  const ScrollAnchor anchor = *layout.anchorAt(offset);
  EXPECT_EQ(anchor, (ScrollAnchor{18, 40}));
  layout.insert(0, 20);  // a page of newer items, not measured yet
  ScrollAnchor moved = anchor;
  moved.index += 20;
  EXPECT_EQ(layout.offsetFor(moved), 1000 + 20 * 50);
  // The new items get measured while they are built: the anchor follows their real heights.
  for (std::size_t i = 0; i < 20; ++i) layout.setHeight(i, 120);
  EXPECT_EQ(layout.offsetFor(moved), 60 + 20 * 120 + 18 * 50 + 40);
  // Above the first item (in the app bar) there is no anchor.
  EXPECT_EQ(layout.anchorAt(30), std::nullopt);
}

TEST(SliverLayout, InsertAndRemoveKeepMeasuredHeightsOfTheOthers) {
  SliverLayout layout(10);
  layout.setCount(5);
  for (std::size_t i = 0; i < 5; ++i) layout.setHeight(i, static_cast<double>(i + 1) * 100);
  layout.insert(2, 2);
  EXPECT_EQ(layout.count(), 7u);
  EXPECT_EQ(layout.heightOf(1), 200);
  EXPECT_EQ(layout.heightOf(2), 10);
  EXPECT_FALSE(layout.measured(3));
  EXPECT_EQ(layout.heightOf(4), 300);
  layout.remove(0, 3);
  EXPECT_EQ(layout.count(), 4u);
  EXPECT_EQ(layout.offsetOf(4), 10 + 300 + 400 + 500);
  layout.remove(10, 1);  // past the end: nothing
  EXPECT_EQ(layout.count(), 4u);
  layout.setCount(2);
  EXPECT_EQ(layout.totalExtent(), 310);
}

TEST(SpacedItems, EntriesStandAtEvenItemsWithAGapBetweenEachTwo) {
  for (const auto& [entries, items] : {std::pair<std::size_t, std::size_t>{0, 0}, {1, 1}, {2, 3}, {3, 5}}) {
    EXPECT_EQ(spacedItemCount(entries), items) << entries << " entries";
  }
  for (const auto& [item, entry] : {std::pair<std::size_t, std::optional<std::size_t>>{0, 0},
                                    {1, std::nullopt},
                                    {4, 2},
                                    {5, std::nullopt}}) {
    EXPECT_EQ(entryOfItem(item), entry) << "item " << item;
    if (entry) {
      EXPECT_EQ(itemOfEntry(*entry), item);
    }
  }
}

}  // namespace
}  // namespace ulo
