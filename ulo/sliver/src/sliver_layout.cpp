/*
 * Maps between items and vertical offsets in a list whose heights are estimates until measured.
 * Heights are mirrored in a Fenwick tree, so correcting one height or finding an offset takes
 * logarithmic time, while inserting, removing or resizing rebuilds the tree in linear time. Item
 * offsets include the leading extent that stands before the first item.
 */
#include "ulo/sliver/sliver_layout.h"

#include <algorithm>

namespace ulo {

void SliverLayout::setCount(std::size_t count) {
  heights_.resize(count, estimate_);
  measured_.resize(count, false);
  rebuildTree();
}

void SliverLayout::insert(std::size_t at, std::size_t n) {
  at = std::min(at, heights_.size());
  heights_.insert(heights_.begin() + static_cast<std::ptrdiff_t>(at), n, estimate_);
  measured_.insert(measured_.begin() + static_cast<std::ptrdiff_t>(at), n, false);
  rebuildTree();
}

void SliverLayout::remove(std::size_t at, std::size_t n) {
  if (at >= heights_.size()) return;
  n = std::min(n, heights_.size() - at);
  heights_.erase(heights_.begin() + static_cast<std::ptrdiff_t>(at),
                 heights_.begin() + static_cast<std::ptrdiff_t>(at + n));
  measured_.erase(measured_.begin() + static_cast<std::ptrdiff_t>(at),
                  measured_.begin() + static_cast<std::ptrdiff_t>(at + n));
  rebuildTree();
}

void SliverLayout::setHeight(std::size_t index, double height) {
  height = std::max(0.0, height);
  // An index past the end throws here, before anything changes. A height equal to the estimate
  // still counts as measured.
  measured_.at(index) = true;
  const double delta = height - heights_.at(index);
  if (delta == 0) return;
  heights_[index] = height;
  add(index, delta);
}

// Node i, counted from 1, sums as many items ending at item i - 1 as the lowest set bit of i says.
// Each finished node is added to its parent, so one pass is enough: heights 30, 50, 70, 90 give
// 30, 80, 70, 240.
void SliverLayout::rebuildTree() {
  const std::size_t n = heights_.size();
  tree_.assign(n + 1, 0);
  for (std::size_t i = 1; i <= n; ++i) {
    tree_[i] += heights_[i - 1];
    const std::size_t parent = i + (i & (~i + 1));
    if (parent <= n) tree_[parent] += tree_[i];
  }
}

void SliverLayout::add(std::size_t index, double delta) {
  for (std::size_t i = index + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
}

double SliverLayout::prefix(std::size_t n) const {
  double sum = 0;
  for (std::size_t i = std::min(n, heights_.size()); i > 0; i -= i & (~i + 1)) sum += tree_[i];
  return sum;
}

double SliverLayout::offsetOf(std::size_t index) const {
  return leading_ + prefix(index);
}

double SliverLayout::maxScrollOffset(double viewport) const {
  return std::max(0.0, totalExtent() - viewport);
}

std::optional<std::size_t> SliverLayout::indexAt(double y) const {
  const std::size_t n = heights_.size();
  if (n == 0) return std::nullopt;
  double remaining = y - leading_;
  if (remaining < 0) return 0;
  // Fenwick descent: the largest position whose prefix sum stays <= remaining.
  std::size_t pos = 0;
  std::size_t step = 1;
  while (step * 2 <= n) step *= 2;
  for (; step > 0; step /= 2) {
    const std::size_t next = pos + step;
    if (next <= n && tree_[next] <= remaining) {
      pos = next;
      remaining -= tree_[next];
    }
  }
  // Items of zero height at `pos` share their top with the next one; the descent skips them.
  return std::min(pos, n - 1);
}

IndexRange SliverLayout::rangeBetween(double top, double bottom) const {
  const std::size_t n = heights_.size();
  if (n == 0 || bottom <= top) return {};
  if (bottom <= leading_ || top >= offsetOf(n)) return {};
  const std::size_t first = *indexAt(std::max(top, leading_));
  std::size_t last = *indexAt(bottom);
  // `bottom` is exclusive: an item that starts exactly there is outside.
  if (offsetOf(last) < bottom) ++last;
  // With heights 30, 50, 70 and no leading extent, 30 to 80 gives {1, 2}: item 2 starts at 80 and
  // stays out.
  return {first, std::min(std::max(last, first + 1), n)};
}

IndexRange SliverLayout::visibleRange(double offset, double viewport) const {
  return rangeBetween(offset, offset + viewport);
}

IndexRange SliverLayout::builtRange(double offset, double viewport) const {
  return rangeBetween(offset - kCacheExtent, offset + viewport + kCacheExtent);
}

// Names a place by item and distance into it, so that it survives height changes above. Offset 100
// in an item starting at 80 gives a delta of 20; if the items above grow by 40, offsetFor()
// returns 140.
std::optional<ScrollAnchor> SliverLayout::anchorAt(double offset) const {
  if (heights_.empty() || offset < leading_) return std::nullopt;
  const std::size_t index = *indexAt(offset);
  return ScrollAnchor{index, offset - offsetOf(index)};
}

double SliverLayout::offsetFor(const ScrollAnchor& anchor) const {
  // An index beyond the remaining items falls back to their end.
  return offsetOf(std::min(anchor.index, heights_.size())) + anchor.delta;
}

}  // namespace ulo
