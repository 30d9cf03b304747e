#pragma once
// The geometry of a lazy list, without any widget: item heights (measured, or an estimate until an item
// has been built once), the extents of the slivers before and after the items, offsets by prefix sums
// in a Fenwick tree (10,000 items re-measured per frame stay cheap), the visible and the built range
// (visible range plus the cache extent on both sides), and the anchor that keeps the reader's place
// when items are added above or change height.

#include <cstddef>
#include <optional>
#include <vector>

namespace ulo {

// Items [first, last) ; empty when first == last.
struct IndexRange {
  std::size_t first = 0;
  std::size_t last = 0;
  [[nodiscard]] bool empty() const { return first >= last; }
  [[nodiscard]] bool contains(std::size_t i) const { return i >= first && i < last; }
  friend bool operator==(const IndexRange&, const IndexRange&) = default;
};

// What the reader looks at: an item and how far its top lies above the top of the viewport.
struct ScrollAnchor {
  std::size_t index = 0;
  double delta = 0;  // scroll offset − item top
  friend bool operator==(const ScrollAnchor&, const ScrollAnchor&) = default;
};

class SliverLayout {
 public:
  // Cache extent in logical pixels on each side of the viewport.
  static constexpr double kCacheExtent = 700;

  explicit SliverLayout(double estimatedHeight = 80) : estimate_(estimatedHeight) {}

  [[nodiscard]] std::size_t count() const { return heights_.size(); }
  [[nodiscard]] double estimatedHeight() const { return estimate_; }

  // Items appended at the end or removed from it.
  void setCount(std::size_t count);
  // `n` items inserted before `at`; their heights are unknown (estimated).
  void insert(std::size_t at, std::size_t n);
  void remove(std::size_t at, std::size_t n);
  void clear() { setCount(0); }

  // A measured height; later layouts reserve it even after the item's widget has been freed.
  void setHeight(std::size_t index, double height);
  [[nodiscard]] double heightOf(std::size_t index) const { return heights_.at(index); }
  [[nodiscard]] bool measured(std::size_t index) const { return measured_.at(index); }

  void setLeadingExtent(double extent) { leading_ = extent; }
  void setTrailingExtent(double extent) { trailing_ = extent; }
  [[nodiscard]] double leadingExtent() const { return leading_; }
  [[nodiscard]] double trailingExtent() const { return trailing_; }

  // Top of item `index` in content coordinates (the leading slivers come first); index == count() gives
  // the end of the items.
  [[nodiscard]] double offsetOf(std::size_t index) const;
  [[nodiscard]] double itemsExtent() const { return offsetOf(count()) - leading_; }
  [[nodiscard]] double totalExtent() const { return offsetOf(count()) + trailing_; }
  // The largest scroll offset for a viewport of this height.
  [[nodiscard]] double maxScrollOffset(double viewport) const;

  // The item that covers content position y (clamped to the items); none without items.
  [[nodiscard]] std::optional<std::size_t> indexAt(double y) const;
  // Items that intersect [offset, offset + viewport).
  [[nodiscard]] IndexRange visibleRange(double offset, double viewport) const;
  // Items that intersect the visible range widened by the cache extent on both sides.
  [[nodiscard]] IndexRange builtRange(double offset, double viewport) const;
  [[nodiscard]] IndexRange rangeBetween(double top, double bottom) const;

  // The first item whose bottom lies below `offset`, with the distance from its top to `offset`.
  [[nodiscard]] std::optional<ScrollAnchor> anchorAt(double offset) const;
  // The scroll offset that shows the anchor as it was (before items were added above or re-measured).
  [[nodiscard]] double offsetFor(const ScrollAnchor& anchor) const;

 private:
  void rebuildTree();
  void add(std::size_t index, double delta);
  [[nodiscard]] double prefix(std::size_t n) const;  // sum of heights of items [0, n)

  double estimate_;
  double leading_ = 0;
  double trailing_ = 0;
  std::vector<double> heights_;
  std::vector<bool> measured_;
  std::vector<double> tree_;  // Fenwick tree over heights_, 1-based
};

}  // namespace ulo
