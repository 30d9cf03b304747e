#pragma once
// The step every page of tweets passes before a timeline shows it: tweets by blocked authors, tweets
// holding a muted keyword, tweets the timeline's filter rejects and promoted tweets are dropped, the rest
// become LegacyTweetData, in page order (every tweet of a conversation, joined as a thread; a tweet that
// stands higher on the page not again). It runs as one job on the worker pool; the page (immutable models
// shared by pointer) goes in, the records come back.
//
//   auto tweets = co_await handleTweets(page.tweets, filter, blockedIds, muteKeywords, lifetime());
//
// One tweet that cannot be converted is dropped and logged with its id; the rest of the page stands.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "murmel/async/task.h"
#include "murmel/data/legacy_tweet_data.h"
#include "murmel/timeline/timeline_filter.h"
#include "tarvix/records/tweet.h"

namespace murmel::timeline {

struct HandledTweets {
  std::vector<data::LegacyTweetData> tweets;
  std::vector<std::string> prints;   // the counts of what was filtered out, for the console
  std::vector<std::string> dropped;  // tweets that could not be taken, with their ids and why
};

// The job itself, pure: usable on any thread.
[[nodiscard]] HandledTweets filterAndConvert(const std::vector<tarvix::TweetApiUtils>& tweets,
                                             const std::optional<TimelineFilter>& filter,
                                             const std::vector<std::string>& blockedUserIds,
                                             const std::vector<std::string>& muteKeywords);

// True when the filter drops the tweet (the delivered tweet: for a retweet, the retweet's own part).
[[nodiscard]] bool filterTweet(const tarvix::Tweet& tweet, const std::optional<TimelineFilter>& filter);

// The preference "mute_keywords" split at every "," (no trimming).
[[nodiscard]] std::vector<std::string> splitMuteKeywords(const std::string& stored);

// Runs filterAndConvert on the shared worker pool; its prints go to the console and, at level fine, to the logger
// "handleTweets". When `owner` has expired by the time the job is back, the task fails with Cancelled.
[[nodiscard]] async::Task<std::vector<data::LegacyTweetData>> handleTweets(
    std::vector<tarvix::TweetApiUtils> tweets, std::optional<TimelineFilter> filter,
    std::vector<std::string> blockedUserIds, std::vector<std::string> muteKeywords, std::weak_ptr<void> owner);

}  // namespace murmel::timeline
