#pragma once
// TimelineState: what a tweet timeline shows — initial, loading, data, noData, loadingMore (an older page
// or a position restore under way, the data still shown) or error. Immutable; the notifier replaces it.
//
//   if (const auto* d = state.data()) show(*d->tweets);
//   state.canLoadMore();   // an older page can be asked for
//
// The custom value of a timeline (the mentions timeline's "there are unseen mentions") is a boolean; the
// other timelines leave it absent.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "murmel/data/legacy_tweet_data.h"

namespace murmel::timeline {

using TweetList = data::Shared<std::vector<data::LegacyTweetData>>;
// The ids of tweets the user has seen, sent with the next home request. Shared and changed in place by
// the view; compared by identity.
using VisibleTweetIds = std::shared_ptr<std::vector<std::string>>;

// A tweet id as a number; none for "" and for text that is no number.
[[nodiscard]] std::optional<std::int64_t> parseTweetId(const std::string& text);

[[nodiscard]] inline TweetList makeTweetList(std::vector<data::LegacyTweetData> tweets) {
  return TweetList(std::move(tweets));
}

struct TimelineStateData {
  TweetList tweets = makeTweetList({});
  std::optional<std::string> maxId;
  std::optional<std::string> topCursor;
  std::optional<std::string> bottomCursor;
  VisibleTweetIds visibleTweetIds;
  std::optional<std::string> initialResultsLastId;
  std::optional<std::int64_t> initialResultsCount;
  std::optional<std::int64_t> newestVisibleIndex;  // set by nothing here; not part of equality
  bool isInitialResult = false;
  std::optional<bool> customData;

  // maxId, unless absent or empty ("0" passes).
  [[nodiscard]] std::optional<std::string> requestMaxId() const;
  // The first tweet's originalId as a number; none without tweets or when it is no number.
  [[nodiscard]] std::optional<std::int64_t> requestMinId() const;

  friend bool operator==(const TimelineStateData& a, const TimelineStateData& b) {
    return a.tweets == b.tweets && a.maxId == b.maxId && a.topCursor == b.topCursor && a.bottomCursor == b.bottomCursor &&
           a.visibleTweetIds == b.visibleTweetIds && a.initialResultsLastId == b.initialResultsLastId &&
           a.initialResultsCount == b.initialResultsCount && a.isInitialResult == b.isInitialResult &&
           a.customData == b.customData;
  }
};

struct TimelineStateInitial {
  bool operator==(const TimelineStateInitial&) const = default;
};
struct TimelineStateLoading {
  bool operator==(const TimelineStateLoading&) const = default;
};
struct TimelineStateNoData {
  bool operator==(const TimelineStateNoData&) const = default;
};
struct TimelineStateError {
  // What the service said when it refused the request (its own messages, one per line, e.g. "Rate limit
  // exceeded."); empty when the failure carried no word of it (no connection, a time-out).
  std::string message;
  bool operator==(const TimelineStateError&) const = default;
};
struct TimelineStateLoadingOlder {
  TimelineStateData data;
  bool operator==(const TimelineStateLoadingOlder&) const = default;
};

class TimelineState {
 public:
  using Value = std::variant<TimelineStateInitial, TimelineStateLoading, TimelineStateData, TimelineStateNoData,
                             TimelineStateLoadingOlder, TimelineStateError>;

  TimelineState() : value_(TimelineStateInitial{}) {}
  TimelineState(Value value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  // Any one case.
  template <class Case>
    requires std::is_constructible_v<Value, Case&&> && (!std::is_same_v<std::remove_cvref_t<Case>, Value>)
  TimelineState(Case&& one) : value_(std::forward<Case>(one)) {}  // NOLINT: implicit by design

  static TimelineState initial() { return TimelineStateInitial{}; }
  static TimelineState loading() { return TimelineStateLoading{}; }
  static TimelineState noData() { return TimelineStateNoData{}; }
  static TimelineState error(std::string message = {}) { return TimelineStateError{std::move(message)}; }
  static TimelineState loadingMore(TimelineStateData data) { return TimelineStateLoadingOlder{std::move(data)}; }

  [[nodiscard]] const Value& value() const { return value_; }
  [[nodiscard]] bool isInitial() const { return std::holds_alternative<TimelineStateInitial>(value_); }
  [[nodiscard]] bool isLoading() const { return std::holds_alternative<TimelineStateLoading>(value_); }
  [[nodiscard]] bool isNoData() const { return std::holds_alternative<TimelineStateNoData>(value_); }
  [[nodiscard]] bool isError() const { return std::holds_alternative<TimelineStateError>(value_); }
  [[nodiscard]] bool isLoadingMore() const { return std::holds_alternative<TimelineStateLoadingOlder>(value_); }
  // The data case only.
  [[nodiscard]] const TimelineStateData* data() const { return std::get_if<TimelineStateData>(&value_); }
  // The data case, or the data a loadingMore state shows.
  [[nodiscard]] const TimelineStateData* shownData() const;
  // The service's message of an error state; "" otherwise.
  [[nodiscard]] std::string errorMessage() const;

  [[nodiscard]] const std::vector<data::LegacyTweetData>& tweets() const;
  [[nodiscard]] std::string topCursor() const;
  [[nodiscard]] std::string bottomCursor() const;
  // The seen ids of a data state, else a new empty list.
  [[nodiscard]] VisibleTweetIds visibleTweetIds() const;
  [[nodiscard]] bool canLoadMore() const;
  [[nodiscard]] bool scrollToEnd() const;

  // "initial", "loading", "data", "noData", "loadingMore", "error".
  [[nodiscard]] const char* kind() const;

  bool operator==(const TimelineState&) const = default;

 private:
  Value value_;
};

}  // namespace murmel::timeline
