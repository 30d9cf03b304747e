/*
 * Flattens a list of tweets into its media, each paired with its tweet and in the tweets' order,
 * and offers the result through a provider keyed by those tweets.
 */
#include "murmel/timeline/media_timeline.h"

#include <chrono>
#include <unordered_set>

#include "murmel/misc/cache_for.h"
#include "murmel/services/connectivity.h"

namespace murmel::timeline {

std::vector<MediaTimelineEntry> mediaTimelineEntries(const TweetRecords& tweets) {
  std::vector<MediaTimelineEntry> entries;
  std::unordered_set<std::string> seen;
  for (const auto& tweet : tweets) {
    for (const auto& medium : tweet.media) {
      // A URL counts once: when two tweets carry the same picture, the entry of the earlier tweet
      // is kept.
      if (!seen.insert(medium.appropriateUrl()).second) continue;
      entries.push_back(MediaTimelineEntry{tweet, medium});
    }
  }
  return entries;
}

const state::Family<state::Provider<std::vector<MediaTimelineEntry>>, TweetRecords> mediaTimelineProvider(
    [](state::Ref& ref, const TweetRecords& tweets) {
      cacheFor(ref, std::chrono::seconds(900));
      (void)ref.watch(connectivityProvider);
      return mediaTimelineEntries(tweets);
    },
    {.name = "MediaTimelineProvider", .autoDispose = true});

}  // namespace murmel::timeline
