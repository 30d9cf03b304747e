#pragma once
// The direct replies to one tweet, page by page from its conversation, with the block lists and mute
// keywords applied. One notifier per tweet record (repliesProvider); it starts loading when created.
//
//   const RepliesState& replies = container.read(repliesProvider(tweet));   // loading has started
//   if (replies.canLoadMore()) co_await container.read(repliesProvider(tweet).notifier()).loadMore();

#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "murmel/async/task.h"
#include "murmel/data/legacy_tweet_data.h"
#include "murmel/state/container.h"
#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "murmel/timeline/request_lock.h"
#include "murmel/timeline/timeline_notifier.h"
#include "ulo/misc/logger_mixin.h"

namespace murmel::timeline {

class RepliesState {
 public:
  struct Loading {
    bool operator==(const Loading&) const = default;
  };
  struct Data {
    std::vector<data::LegacyTweetData> replies;
    std::string tweetId;
    std::string cursor;  // "" when there is no further page
    bool operator==(const Data&) const = default;
  };
  struct NoData {
    bool operator==(const NoData&) const = default;
  };
  struct Error {
    bool operator==(const Error&) const = default;
  };
  struct LoadingMore {
    std::vector<data::LegacyTweetData> replies;
    bool operator==(const LoadingMore&) const = default;
  };
  using Value = std::variant<Loading, Data, NoData, Error, LoadingMore>;

  RepliesState() : value_(Loading{}) {}
  RepliesState(Value value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  // Any one case.
  template <class Case>
    requires std::is_constructible_v<Value, Case&&> && (!std::is_same_v<std::remove_cvref_t<Case>, Value>)
  RepliesState(Case&& one) : value_(std::forward<Case>(one)) {}  // NOLINT: implicit by design

  [[nodiscard]] const Value& value() const { return value_; }
  template <class Case>
  [[nodiscard]] bool is() const {
    return std::holds_alternative<Case>(value_);
  }
  [[nodiscard]] const std::vector<data::LegacyTweetData>& replies() const;
  // A data state with a cursor; "0" counts as a further page.
  [[nodiscard]] bool canLoadMore() const;

  bool operator==(const RepliesState&) const = default;

 private:
  Value value_;
};

class RepliesNotifier : public state::StateNotifier<RepliesState>, public ulo::LoggerMixin {
 public:
  RepliesNotifier(state::Ref& ref, data::LegacyTweetData tweet, async::Clock& clock = async::defaultClock());

  // Starts loading the first page (again, as the retry); the provider calls it when it makes the notifier.
  void load();
  // The same, completing when the first page is shown or has failed.
  async::Task<void> loadFirstPage();
  async::Task<void> loadMore();

  // Removes, in place, the entries of blocked authors and of muted texts.
  void filterTweetByBlackUser(std::vector<tarvix::TweetApiUtils>& entries);

 protected:
  // One page of the conversation (the service's tweet detail).
  [[nodiscard]] virtual async::Task<TimelinePage> requestPage(std::string tweetId, std::string cursor);

 private:
  async::Task<void> loadImpl();
  async::Task<void> loadMoreImpl();
  async::Task<void> owned(async::Task<void> work);
  std::vector<data::LegacyTweetData> repliesOf(std::vector<tarvix::TweetApiUtils> entries, const std::string& tweetId);

  state::Ref& ref_;
  data::LegacyTweetData tweet_;
  RequestLock lock_;
  std::uint64_t generation_ = 0;
};

extern const state::Family<state::StateNotifierProvider<RepliesNotifier>, data::LegacyTweetData> repliesProvider;

}  // namespace murmel::timeline
