#include "murmel/timeline/page_tweets.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace murmel::timeline {

namespace {

// The shown tweet's id: for a retweet, the retweeted tweet's; "" for a record without a tweet.
const std::string& shownId(const tarvix::TweetApiUtils& record) {
  static const std::string none;
  const tarvix::TweetApiUtils& shown = record.retweeted && record.retweeted->tweet ? *record.retweeted : record;
  if (!shown.tweet) return none;
  return shown.tweet->legacy ? shown.tweet->legacy->idStr : shown.tweet->restId;
}

// The ids a page has shown: views in an open-addressing table sized for the page, grown when a page's
// conversations hold more. A node per id cost every tweet of every page a heap block and a general hash.
class SeenIds {
 public:
  explicit SeenIds(std::size_t expected) : slots_(std::bit_ceil(std::max<std::size_t>(16, 2 * expected))) {}

  // False when `id` (not empty) was seen before.
  bool insert(std::string_view id) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hashOf(id) & mask;; at = (at + 1) & mask) {
      std::string_view& slot = slots_[at];
      if (slot.data() == nullptr) {
        slot = id;
        if (2 * ++size_ > slots_.size()) grow();
        return true;
      }
      if (slot == id) return false;
    }
  }

 private:
  // Ids are digits: eight bytes a step, mixed by multiplication.
  static std::size_t hashOf(std::string_view id) {
    constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ULL;
    std::uint64_t h = id.size();
    std::size_t at = 0;
    for (; at + 8 <= id.size(); at += 8) {
      std::uint64_t word;
      std::memcpy(&word, id.data() + at, 8);
      h = (h ^ word) * kMix;
    }
    if (at < id.size()) {
      std::uint64_t word = 0;
      std::memcpy(&word, id.data() + at, id.size() - at);
      h = (h ^ word) * kMix;
    }
    return static_cast<std::size_t>(h ^ (h >> 29));
  }

  void grow() {
    std::vector<std::string_view> old(2 * slots_.size());
    old.swap(slots_);
    size_ = 0;
    for (const auto id : old)
      if (id.data() != nullptr) insert(id);
  }

  std::vector<std::string_view> slots_;  // a null view is an empty slot
  std::size_t size_ = 0;
};

}  // namespace

std::vector<PageTweet> pageTweets(const std::vector<tarvix::TweetApiUtils>& page) {
  std::vector<PageTweet> out;
  out.reserve(page.size());
  // Views of the ids the page's models hold: no copy of each id.
  SeenIds shown(page.size());
  // False for a tweet already on the page (itself or retweeted): it stays where it stood first.
  const auto firstTime = [&shown](const tarvix::TweetApiUtils& record) {
    const std::string& id = shownId(record);
    return id.empty() || shown.insert(id);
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
