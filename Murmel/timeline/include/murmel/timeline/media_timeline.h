#pragma once
// The tiles of a media grid: one per picture, GIF or video of a timeline's tweets, a medium that several
// tweets carry (a tweet and its retweets) only once, with the earliest tweet.

#include <vector>

#include "murmel/data/legacy_tweet_data.h"
#include "murmel/state/providers.h"

namespace murmel::timeline {

struct MediaTimelineEntry {
  data::LegacyTweetData tweet;
  data::MediaData media;
  bool operator==(const MediaTimelineEntry&) const = default;
};

using TweetRecords = std::vector<data::LegacyTweetData>;

[[nodiscard]] std::vector<MediaTimelineEntry> mediaTimelineEntries(const TweetRecords& tweets);

// "MediaTimelineProvider": kept 900 s from creation; rebuilt when the connectivity changes.
extern const state::Family<state::Provider<std::vector<MediaTimelineEntry>>, TweetRecords> mediaTimelineProvider;

}  // namespace murmel::timeline

template <>
struct std::hash<murmel::timeline::TweetRecords> {
  std::size_t operator()(const murmel::timeline::TweetRecords& tweets) const noexcept {
    std::size_t seed = tweets.size();
    for (const auto& t : tweets) seed ^= t.hashCode() + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
  }
};
