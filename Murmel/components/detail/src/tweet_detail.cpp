/*
 * Finds the tweet for a detail page and publishes it as an AsyncValue. loadImpl() publishes a
 * given tweet directly; without one, requestDetail() fetches the conversation around the id, and
 * focalTweetOf() picks out the match and converts it. A failed request and a page that lacks the
 * tweet both end in the error state. The state starts as loading and loadImpl() does not set it
 * back, so a repeated load keeps the earlier value until the next result.
 */
#include "murmel/detail/tweet_detail.h"

#include <stdexcept>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/timeline/block_lists.h"

namespace murmel::detail {
namespace {

// Depth first: an entry is compared before its replies, and its replies before the next entry. An
// entry without a tweet of its own is still searched through its replies. Null means no match at
// any depth.
const tarvix::Tweet* findTweet(const std::vector<tarvix::TweetApiUtils>& entries, const std::string& id) {
  for (const auto& entry : entries) {
    if (entry.tweet && entry.tweet->restId == id) return &*entry.tweet;
    if (const tarvix::Tweet* nested = findTweet(entry.replies(), id)) return nested;
  }
  return nullptr;
}

}  // namespace

data::LegacyTweetData focalTweetOf(const std::vector<tarvix::TweetApiUtils>& entries, const std::string& id) {
  const tarvix::Tweet* tweet = findTweet(entries, id);
  if (tweet == nullptr) throw std::runtime_error("the conversation does not hold tweet " + id);
  return data::LegacyTweetData::fromV3(*tweet);
}

TweetDetailNotifier::TweetDetailNotifier(state::Ref& ref, std::string id)
    : StateNotifier(state::AsyncValue<data::LegacyTweetData>::loading()), ref_(ref), id_(std::move(id)) {
  perAccount(ref);
}

async::Task<void> TweetDetailNotifier::load(std::optional<data::LegacyTweetData> tweet) {
  return timeline::runOwned(tasks(), loadImpl(std::move(tweet)));
}

async::Task<tarvix::TweetListApiUtilsResponse> TweetDetailNotifier::requestDetail(std::string id) {
  tarvix::TarvixClient client = co_await api::twitterApiV3(ref_.container());
  co_return co_await client.getTweetApi().getTweetDetail(std::move(id), std::nullopt);
}

async::Task<void> TweetDetailNotifier::loadImpl(std::optional<data::LegacyTweetData> tweet) {
  // A tweet at hand is shown as it is: asking the service again would only delay it.
  if (tweet) {
    setState(state::AsyncValue<data::LegacyTweetData>::data(std::move(*tweet)));
    co_return;
  }
  std::optional<data::LegacyTweetData> found;
  std::exception_ptr failure;
  try {
    const tarvix::TweetListApiUtilsResponse page = co_await requestDetail(id_);
    found = focalTweetOf(page.tweets(), id_);
  } catch (...) {
    failure = std::current_exception();
  }
  // Cancellation passes on to the awaiting code and leaves the state untouched. Past this line
  // exactly one of found and failure is set, which the choice below relies on.
  if (failure && async::isCancelled(failure)) std::rethrow_exception(failure);
  setState(found ? state::AsyncValue<data::LegacyTweetData>::data(std::move(*found))
                 : state::AsyncValue<data::LegacyTweetData>::error(failure));
}

const state::Family<state::StateNotifierProvider<TweetDetailNotifier>, std::string> tweetDetailProvider(
    [](state::Ref& ref, const std::string& id) { return std::make_unique<TweetDetailNotifier>(ref, id); },
    {.name = "TweetDetailProvider", .autoDispose = true});

}  // namespace murmel::detail
