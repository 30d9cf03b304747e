#include "murmel/timeline/page_tweets.h"

#include <string_view>
#include <unordered_set>

namespace murmel::timeline {

namespace {

// The shown tweet's id: for a retweet, the retweeted tweet's; "" for a record without a tweet.
const std::string& shownId(const tarvix::TweetApiUtils& record) {
  static const std::string none;
  const tarvix::TweetApiUtils& shown = record.retweeted && record.retweeted->tweet ? *record.retweeted : record;
  if (!shown.tweet) return none;
  return shown.tweet->legacy ? shown.tweet->legacy->idStr : shown.tweet->restId;
}

}  // namespace

std::vector<PageTweet> pageTweets(const std::vector<tarvix::TweetApiUtils>& page) {
  std::vector<PageTweet> out;
  out.reserve(page.size());
  // Views of the ids the page's models hold: no copy of each id.
  std::unordered_set<std::string_view> shown;
  shown.reserve(page.size());
  // False for a tweet already on the page (itself or retweeted): it stays where it stood first.
  const auto firstTime = [&shown](const tarvix::TweetApiUtils& record) {
    const std::string& id = shownId(record);
    return id.empty() || shown.insert(id).second;
  };
  for (const auto& record : page) {
    if (!record.reply || record.reply->empty()) {
      if (firstTime(record)) out.push_back({&record, std::nullopt});
      continue;
    }
    std::optional<std::string> thread;
    const auto add = [&](const tarvix::TweetApiUtils& tweet) {
      if (firstTime(tweet)) {
        if (!thread) thread = shownId(tweet);
        out.push_back({&tweet, thread});
        return;
      }
      // The conversation begins with the tweet that stands right above it (a retweet of it, say): the
      // rest of the conversation joins that one.
      if (!thread && !out.empty() && !out.back().threadId && !shownId(tweet).empty() && shownId(*out.back().record) == shownId(tweet)) {
        thread = shownId(tweet);
        out.back().threadId = thread;
      }
    };
    add(record);
    for (const auto& reply : *record.reply) add(reply);
  }
  return out;
}

}  // namespace murmel::timeline
