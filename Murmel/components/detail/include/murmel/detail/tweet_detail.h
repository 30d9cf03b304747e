#pragma once
// The tweet a detail page shows, by id: given at once when the page was opened from a card, else taken
// from the conversation the service sends for that id. One notifier per id (tweetDetailProvider); a page
// or header that watches it keeps it, and it goes with the last of them.
//
//   auto& detail = container.read(tweetDetailProvider(id).notifier());
//   co_await detail.load(std::nullopt);        // loading, then the tweet or the error
//   if (const auto* tweet = detail.state().valueOrNull()) show(*tweet);

#include <optional>
#include <string>
#include <vector>

#include "murmel/async/task.h"
#include "murmel/data/legacy_tweet_data.h"
#include "murmel/state/async_value.h"
#include "murmel/state/container.h"
#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "tarvix/records/tweet.h"

namespace murmel::detail {

// The tweet `id` among the entries of a conversation page (replies of each entry included). A
// conversation lists its root first, so the first entry is the asked-for tweet only when it is the root.
// Throws std::runtime_error when the page does not hold that tweet.
[[nodiscard]] data::LegacyTweetData focalTweetOf(const std::vector<tarvix::TweetApiUtils>& entries,
                                                 const std::string& id);

class TweetDetailNotifier : public state::StateNotifier<state::AsyncValue<data::LegacyTweetData>> {
 public:
  TweetDetailNotifier(state::Ref& ref, std::string id);

  // With a tweet: that tweet, nothing requested. Without: the service's conversation for the id.
  async::Task<void> load(std::optional<data::LegacyTweetData> tweet);
  [[nodiscard]] const std::string& id() const { return id_; }

 protected:
  // The first page of the conversation around the id.
  [[nodiscard]] virtual async::Task<tarvix::TweetListApiUtilsResponse> requestDetail(std::string id);

 private:
  async::Task<void> loadImpl(std::optional<data::LegacyTweetData> tweet);

  state::Ref& ref_;
  std::string id_;
};

// "TweetDetailProvider", keyed by the tweet id; auto-disposing.
extern const state::Family<state::StateNotifierProvider<TweetDetailNotifier>, std::string> tweetDetailProvider;

}  // namespace murmel::detail
