#pragma once
// Where the pictures of a tweet go inside its media block, which of their corners are rounded, and the
// aspect ratio of the block itself. Pure geometry; the picture widgets place themselves by it.
//
//   auto cells = tweetImageCells(3, 600, 337.5);  // picture 0 left at full height, 1 and 2 stacked right

#include <optional>
#include <vector>

#include "murmel/data/legacy_tweet_data.h"

namespace murmel::tweet {

inline constexpr double kTweetImageGap = 2.0;

struct CellRect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const CellRect&) const = default;
};

// One cell per picture in media order; none for 0 or more than 4 pictures (the block stays empty).
[[nodiscard]] std::vector<CellRect> tweetImageCells(int count, double width, double height,
                                                    double gap = kTweetImageGap);

enum Corner : unsigned { kTopLeft = 1, kTopRight = 2, kBottomLeft = 4, kBottomRight = 8, kAllCorners = 15 };

// The corners of picture `index` that lie on the block's outer corners (those are rounded).
[[nodiscard]] unsigned tweetImageCorners(int count, int index);

// The ratio (width / height) of the media slot: several pictures 16:9; one picture 16:9 when cropping is
// on, else its own ratio (a GIF's or video's likewise); then fitted to the space, whose height is 80 % of
// the screen: r when the space is narrower than r, else the smaller of the space's ratio and 16:9. None
// when the tweet has no media.
[[nodiscard]] std::optional<double> mediaSlotRatio(const data::LegacyTweetData& tweet, bool cropImage,
                                                   double availableWidth, double screenHeight);

}  // namespace murmel::tweet
