/*
 * Checks the list helpers at their edges: absent or empty texts, indexes just outside the list,
 * and sizes around the chunk limit of splitList. The copy helpers are compared with whole expected
 * lists, the chunks by size and by joined content.
 */
#include "murmel/misc/list_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

namespace murmel {
namespace {

TEST(CopySafeAdd, AddsOnlyNonEmptyTexts) {
  const std::vector<std::string> list = {"a", "b"};
  EXPECT_EQ(copySafeAdd(list, "c"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(copySafeAdd(list, ""), list);
  EXPECT_EQ(copySafeAdd(list, std::nullopt), list);
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));  // the given list never changes
}

TEST(CopySafeRemoveAt, IgnoresIndexesOutsideTheList) {
  const std::vector<std::string> list = {"a", "b", "c"};
  EXPECT_EQ(copySafeRemoveAt(list, 1), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(copySafeRemoveAt(list, 0), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(copySafeRemoveAt(list, 2), (std::vector<std::string>{"a", "b"}));
  // -1 and 3 are the nearest indexes outside a list of three; both give back an equal list.
  EXPECT_EQ(copySafeRemoveAt(list, -1), list);
  EXPECT_EQ(copySafeRemoveAt(list, 3), list);
  EXPECT_EQ(copySafeRemoveAt({}, 0), std::vector<std::string>{});
}

TEST(SplitList, ChunksOfHalfAMillion) {
  struct Case {
    std::size_t size;
    std::vector<std::size_t> chunks;
  };
  // Sizes sit at the limit and one past a multiple of it: a full chunk is not followed by an empty
  // one, and an empty input gives no chunk.
  const std::vector<Case> cases = {
      {0, {}}, {1, {1}}, {500000, {500000}}, {500001, {500000, 1}}, {1000001, {500000, 500000, 1}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> data(c.size);
    // The values wrap at 256, and 500000 is no multiple of 256 (the remainder is 32), so chunks
    // joined in the wrong order would not equal the data.
    std::iota(data.begin(), data.end(), std::uint8_t{0});
    const auto chunks = splitList(data);
    std::vector<std::size_t> sizes;
    std::vector<std::uint8_t> joined;
    for (const auto& chunk : chunks) {
      sizes.push_back(chunk.size());
      joined.insert(joined.end(), chunk.begin(), chunk.end());
    }
    EXPECT_EQ(sizes, c.chunks) << c.size;
    EXPECT_EQ(joined, data) << "order is kept for " << c.size;
  }
}

}  // namespace
}  // namespace murmel
