#pragma once
// The tweet search: one raw query (typed, or built from a TweetSearchFilterData on the filter page) run
// against the service's search and listed page by page. Unlike the result tabs it keeps its own state:
// the tweets it found, its query, its filter and the next cursor.
//
//   auto& search = container.read(tweetSearchProvider.notifier());
//   co_await search.search("", "from:ada");          // a typed query
//   co_await search.search("", std::nullopt, filter); // the query the filter builds
//   co_await search.loadMore();

#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "murmel/data/legacy_tweet_data.h"
#include "murmel/search/tweet_search_filter.h"
#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "murmel/timeline/request_lock.h"
#include "ulo/misc/logger_mixin.h"

namespace murmel::search {

struct TweetSearchInitial {
  bool operator==(const TweetSearchInitial&) const = default;
};
struct TweetSearchLoading {
  std::string query;
  std::optional<TweetSearchFilterData> filter;
  bool operator==(const TweetSearchLoading&) const = default;
};
struct TweetSearchData {
  std::vector<data::LegacyTweetData> tweets;  // earlier pages first
  std::string query;
  std::optional<TweetSearchFilterData> filter;
  std::optional<std::string> cursor;  // the last reply's bottom cursor
  bool operator==(const TweetSearchData&) const = default;
};
struct TweetSearchNoData {
  std::string query;
  std::optional<TweetSearchFilterData> filter;
  bool operator==(const TweetSearchNoData&) const = default;
};
struct TweetSearchError {
  std::optional<TweetSearchFilterData> filter;
  std::string query;    // what failed, so that it can be tried again
  std::string message;  // the service's own words when it refused; "" otherwise
  bool operator==(const TweetSearchError&) const = default;
};

class TweetSearchState {
 public:
  using Value = std::variant<TweetSearchInitial, TweetSearchLoading, TweetSearchData, TweetSearchNoData, TweetSearchError>;

  TweetSearchState() : value_(TweetSearchInitial{}) {}
  TweetSearchState(Value value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  // Any one case.
  template <class Case>
    requires std::is_constructible_v<Value, Case&&> && (!std::is_same_v<std::remove_cvref_t<Case>, Value>) &&
             (!std::is_same_v<std::remove_cvref_t<Case>, TweetSearchState>)
  TweetSearchState(Case&& one) : value_(std::forward<Case>(one)) {}  // NOLINT: implicit by design

  [[nodiscard]] const Value& value() const { return value_; }
  template <class Case>
  [[nodiscard]] const Case* as() const {
    return std::get_if<Case>(&value_);
  }
  // The data case's tweets; empty otherwise.
  [[nodiscard]] const std::vector<data::LegacyTweetData>& tweets() const;
  // The filter of every case but the initial one.
  [[nodiscard]] std::optional<TweetSearchFilterData> filter() const;
  // Data with a cursor that is neither "" nor "0".
  [[nodiscard]] bool canLoadMore() const;

  bool operator==(const TweetSearchState&) const = default;

 private:
  Value value_;
};

class TweetSearchNotifier : public state::StateNotifier<TweetSearchState>, public ulo::LoggerMixin {
 public:
  explicit TweetSearchNotifier(state::Ref& ref, async::Clock& clock = async::defaultClock());

  // The query is `customQuery` when given, else the filter's built query. An empty one asks for nothing
  // and ends in noData. Found tweets are appended to `oldTweets`. Completes when the state is final.
  async::Task<void> search(std::optional<std::string> cursor, std::optional<std::string> customQuery = std::nullopt,
                           std::optional<TweetSearchFilterData> filter = std::nullopt,
                           std::optional<std::vector<data::LegacyTweetData>> oldTweets = std::nullopt);
  // The next page of the data case, with exactly its query; at most one start a second.
  async::Task<void> loadMore();

 private:
  async::Task<void> searchImpl(std::optional<std::string> cursor, std::optional<std::string> customQuery,
                               std::optional<TweetSearchFilterData> filter,
                               std::optional<std::vector<data::LegacyTweetData>> oldTweets);
  async::Task<void> loadMoreImpl();

  state::Ref& ref_;
  timeline::RequestLock lock_;
  std::uint64_t generation_ = 0;
};

// Shared by every tweet search page; disposed when none watches it (a late reply is then dropped).
extern const state::StateNotifierProvider<TweetSearchNotifier> tweetSearchProvider;

}  // namespace murmel::search
