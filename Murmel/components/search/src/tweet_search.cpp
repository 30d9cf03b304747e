/*
 * Runs tweet searches and holds their progress as a state that is initial, loading, data, no data
 * or error. search takes a custom query or a filter, and loadMore repeats the last successful
 * query from its cursor; both end in searchImpl, which does the request and sets the states. A
 * generation counter shared by all searches lets the newest one decide the state.
 */
#include "murmel/search/tweet_search.h"

#include "murmel/api/twitter_api_v3.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/timeline/block_lists.h"
#include "tarvix/api/operation_table.h"

namespace murmel::search {

// Returns a reference in every state, so states without data need an object that outlives the
// call: the static empty list. A reference to real data lasts only as long as this state holds it.
const std::vector<data::LegacyTweetData>& TweetSearchState::tweets() const {
  static const std::vector<data::LegacyTweetData> kNone;
  const auto* d = as<TweetSearchData>();
  return d ? d->tweets : kNone;
}

std::optional<TweetSearchFilterData> TweetSearchState::filter() const {
  // The initial state has no filter member, so the branch must be if constexpr: with a plain if,
  // c.filter would not compile for it.
  return std::visit(
      [](const auto& c) -> std::optional<TweetSearchFilterData> {
        if constexpr (std::is_same_v<std::decay_t<decltype(c)>, TweetSearchInitial>) {
          return std::nullopt;
        } else {
          return c.filter;
        }
      },
      value_);
}

// More can be loaded only from a data state with a usable cursor. A missing cursor, an empty one
// and "0" all count as the end.
bool TweetSearchState::canLoadMore() const {
  const auto* d = as<TweetSearchData>();
  return d && d->cursor && !d->cursor->empty() && *d->cursor != "0";
}

TweetSearchNotifier::TweetSearchNotifier(state::Ref& ref, async::Clock& clock)
    : StateNotifier(TweetSearchState{}), ref_(ref), lock_(clock) {
  perAccount(ref);
}

async::Task<void> TweetSearchNotifier::search(std::optional<std::string> cursor, std::optional<std::string> customQuery,
                                              std::optional<TweetSearchFilterData> filter,
                                              std::optional<std::vector<data::LegacyTweetData>> oldTweets) {
  return timeline::runOwned(tasks(),
                            searchImpl(std::move(cursor), std::move(customQuery), std::move(filter), std::move(oldTweets)));
}

async::Task<void> TweetSearchNotifier::loadMore() { return timeline::runOwned(tasks(), loadMoreImpl()); }

async::Task<void> TweetSearchNotifier::searchImpl(std::optional<std::string> cursor,
                                                  std::optional<std::string> customQuery,
                                                  std::optional<TweetSearchFilterData> filter,
                                                  std::optional<std::vector<data::LegacyTweetData>> oldTweets) {
  std::string query;
  // A custom query wins over the filter even when it is empty text; the search then ends as no
  // data, though the filter is still recorded in the state.
  if (customQuery) {
    query = *customQuery;
  } else if (filter) {
    query = filter->buildQuery();
  }
  // Raised before the check for an empty query, so an empty search also overtakes one that is
  // still waiting for its reply.
  const std::uint64_t mine = ++generation_;
  if (query.empty()) {
    log().warning("built search query is empty");
    setState(TweetSearchNoData{"", filter});
    co_return;
  }
  std::vector<data::LegacyTweetData> tweets = oldTweets ? std::move(*oldTweets) : std::vector<data::LegacyTweetData>{};
  log().fine("searching tweets");
  setState(TweetSearchLoading{query, filter});

  std::exception_ptr failure;
  try {
    tarvix::TarvixClient client = co_await api::twitterApiV3(ref_.container());
    auto searching = client.getTweetApi().getSearchTimeline(query, std::nullopt, cursor.value_or(""));
    const tarvix::TweetListApiUtilsResponse reply = co_await std::move(searching);
    if (mine != generation_) co_return;  // a newer search decides
    std::vector<data::LegacyTweetData> found;
    data::PageUsers users;  // one record of each user of the page, shared by their tweets
    for (const auto& entry : reply.tweets()) {
      if (entry.promotedMetadata || !entry.tweet) continue;
      // A tweet that cannot be converted is logged and left out, so one bad entry does not fail
      // the whole page.
      try {
        found.push_back(data::LegacyTweetData::fromV3(*entry.tweet, users));
      } catch (const std::exception& e) {
        log().warning("dropped tweet " + entry.tweet->restId + ": " + e.what());
      }
    }
    std::optional<std::string> next;
    if (reply.cursor.bottom) next = reply.cursor.bottom->value;
    if (found.empty()) {
      log().fine("found no tweets for query: " + query);
      setState(TweetSearchNoData{query, filter});
      co_return;
    }
    log().fine("found " + std::to_string(found.size()) + " tweets for query: " + query);
    // Earlier tweets stay in front: 20 old and 18 found give 38, with the new ones last.
    tweets.insert(tweets.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    setState(TweetSearchData{std::move(tweets), query, filter, std::move(next)});
  } catch (...) {
    failure = std::current_exception();
  }
  // Only the newest search may report an error, and a cancelled one publishes nothing.
  if (failure && !async::isCancelled(failure) && mine == generation_) {
    log().info("searching tweets failed");
    setState(TweetSearchError{filter, query, tarvix::api::serviceMessage(failure)});
  }
}

async::Task<void> TweetSearchNotifier::loadMoreImpl() {
  // A true result turns the call away before the state is looked at.
  if (lock_.lock()) co_return;
  if (!state().canLoadMore()) co_return;
  // A copy is needed: searchImpl sets the loading state, which replaces the data a reference would
  // point to.
  const TweetSearchData current = *state().as<TweetSearchData>();
  // The stored query is passed as the custom query, so the cursor is used with the same text it
  // came from instead of one rebuilt from the filter.
  co_await searchImpl(current.cursor, current.query, current.filter, current.tweets);
}

const state::StateNotifierProvider<TweetSearchNotifier> tweetSearchProvider(
    [](state::Ref& ref) { return std::make_unique<TweetSearchNotifier>(ref); },
    {.name = "TweetSearchProvider", .autoDispose = true});

}  // namespace murmel::search
