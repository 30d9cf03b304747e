/*
 * Works out the geometry of a tweet's media: where one to four cells lie, which corners each one
 * rounds, and the width-to-height ratio of the whole slot. Cells and corners are numbered in the
 * same order, so one index serves both.
 */
#include "murmel/tweet/tweet_image_layout.h"

#include <algorithm>

namespace murmel::tweet {

// For 410 by 210 with a gap of 10, `half` is 200 and the right column starts at 210; four cells
// are each 200 by 100, with the lower row at 110.
std::vector<CellRect> tweetImageCells(int count, double width, double height, double gap) {
  const double half = (width - gap) / 2;
  const double halfHigh = (height - gap) / 2;
  const double right = half + gap;
  const double lower = halfHigh + gap;
  switch (count) {
    case 1: return {{0, 0, width, height}};
    case 2: return {{0, 0, half, height}, {right, 0, half, height}};
    case 3: return {{0, 0, half, height}, {right, 0, half, halfHigh}, {right, lower, half, halfHigh}};
    case 4:
      return {{0, 0, half, halfHigh}, {right, 0, half, halfHigh}, {0, lower, half, halfHigh},
              {right, lower, half, halfHigh}};
    default: return {};
  }
}

unsigned tweetImageCorners(int count, int index) {
  static const unsigned table[4][4] = {
      {kAllCorners, 0, 0, 0},
      {kTopLeft | kBottomLeft, kTopRight | kBottomRight, 0, 0},
      {kTopLeft | kBottomLeft, kTopRight, kBottomRight, 0},
      {kTopLeft, kTopRight, kBottomLeft, kBottomRight},
  };
  if (count < 1 || count > 4 || index < 0 || index >= count) return 0;
  return table[count - 1][index];
}

std::optional<double> mediaSlotRatio(const data::LegacyTweetData& tweet, bool cropImage, double availableWidth,
                                     double screenHeight) {
  if (tweet.media.empty()) return std::nullopt;
  constexpr double wide = 16.0 / 9.0;
  double r = tweet.media.size() > 1 || (cropImage && tweet.hasImages()) ? wide : tweet.media.front().aspectRatioDouble();
  // The negated comparison also catches NaN, which `r <= 0` would let through.
  if (!(r > 0)) r = wide;
  const double limit = screenHeight * 0.8;
  if (!(limit > 0) || !(availableWidth > 0)) return r;
  const double a = availableWidth / limit;
  // `a` is the ratio at which the full width reaches the height limit. With 800 of width and a
  // screen 1000 high, the limit is 800 and `a` is 1: a tall 0.5 is raised to 1, while 1.5 is kept.
  // The replacement is capped at 16:9.
  return a < r ? r : std::min(a, wide);
}

}  // namespace murmel::tweet
