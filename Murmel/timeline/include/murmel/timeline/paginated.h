#pragma once
// Cursor-paged lists: the state PaginatedState<T> (initial, loading, data with the next cursor, noData,
// loadingMore, error) and PaginatedUsersNotifier, the followers and following lists built on it.
//
//   auto& followers = container.read(followersProvider(userId).notifier());
//   if (container.read(followersProvider(userId)).canLoadMore()) co_await followers.loadMore();
//
// More can be loaded while the cursor is present, not empty and not "0".

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "murmel/async/task.h"
#include "murmel/data/user_data.h"
#include "murmel/state/container.h"
#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "murmel/timeline/request_lock.h"
#include "tarvix/api/user_api_utils.h"
#include "tarvix/records/user_list.h"
#include "ulo/misc/logger_mixin.h"

namespace murmel::timeline {

template <class T>
class PaginatedState {
 public:
  struct Initial {
    bool operator==(const Initial&) const = default;
  };
  struct Loading {
    bool operator==(const Loading&) const = default;
  };
  struct Data {
    T data;
    std::optional<std::string> cursor;
    bool operator==(const Data&) const = default;
  };
  struct NoData {
    bool operator==(const NoData&) const = default;
  };
  struct LoadingMore {
    T data;
    bool operator==(const LoadingMore&) const = default;
  };
  struct Error {
    std::string message;  // the service's own words when it refused; "" otherwise
    bool operator==(const Error&) const = default;
  };
  using Value = std::variant<Initial, Loading, Data, NoData, LoadingMore, Error>;

  PaginatedState() : value_(Initial{}) {}
  PaginatedState(Value value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  // Any one case.
  template <class Case>
    requires std::is_constructible_v<Value, Case&&> && (!std::is_same_v<std::remove_cvref_t<Case>, Value>)
  PaginatedState(Case&& one) : value_(std::forward<Case>(one)) {}  // NOLINT: implicit by design

  [[nodiscard]] const Value& value() const { return value_; }
  template <class Case>
  [[nodiscard]] bool is() const {
    return std::holds_alternative<Case>(value_);
  }
  // The data of a data or loadingMore state.
  [[nodiscard]] const T* data() const {
    if (const auto* d = std::get_if<Data>(&value_)) return &d->data;
    if (const auto* m = std::get_if<LoadingMore>(&value_)) return &m->data;
    return nullptr;
  }
  [[nodiscard]] std::optional<std::string> cursor() const {
    if (const auto* d = std::get_if<Data>(&value_)) return d->cursor;
    return std::nullopt;
  }
  [[nodiscard]] bool canLoadMore() const {
    const auto* d = std::get_if<Data>(&value_);
    return d && d->cursor && !d->cursor->empty() && *d->cursor != "0";
  }

  bool operator==(const PaginatedState&) const = default;

 private:
  Value value_;
};

using UserList = std::vector<data::UserData>;
using PaginatedUsersState = PaginatedState<UserList>;

// The base of paged user lists: followers, following, list members.
class PaginatedUsersNotifier : public state::StateNotifier<PaginatedUsersState>, public ulo::LoggerMixin {
 public:
  // Both complete when their work is done; neither lets an error escape.
  async::Task<void> loadInitial();
  async::Task<void> loadMore();

 protected:
  explicit PaginatedUsersNotifier(async::Clock& clock = async::defaultClock());

  [[nodiscard]] virtual async::Task<tarvix::UserListApiUtilsResponse> request(std::optional<std::string> cursor) = 0;
  virtual void onRequestError(std::exception_ptr error) = 0;

 private:
  async::Task<void> loadInitialImpl();
  async::Task<void> loadMoreImpl();
  async::Task<void> owned(async::Task<void> work);
  void onInitialResponse(const tarvix::UserListApiUtilsResponse& response);
  void onMoreResponse(const tarvix::UserListApiUtilsResponse& response, const UserList& shown);

  RequestLock lock_;
  std::uint64_t generation_ = 0;
};

// A user list of the service: followers or followed accounts of one user.
class ServiceUsersNotifier : public PaginatedUsersNotifier {
 public:
  using Fetch = async::Task<tarvix::UserListApiUtilsResponse> (tarvix::api::UserListApiUtils::*)(
      std::string, std::optional<std::string>) const;

  ServiceUsersNotifier(state::Ref& ref, std::string userId, Fetch fetch);

 protected:
  async::Task<tarvix::UserListApiUtilsResponse> request(std::optional<std::string> cursor) override;
  void onRequestError(std::exception_ptr error) override;

 private:
  state::Ref& ref_;
  std::string userId_;
  Fetch fetch_;
};

class FollowersNotifier : public ServiceUsersNotifier {
 public:
  FollowersNotifier(state::Ref& ref, std::string userId);
};

class FollowingNotifier : public ServiceUsersNotifier {
 public:
  FollowingNotifier(state::Ref& ref, std::string userId);
};

extern const state::Family<state::StateNotifierProvider<FollowersNotifier>, std::string> followersProvider;
extern const state::Family<state::StateNotifierProvider<FollowingNotifier>, std::string> followingProvider;

}  // namespace murmel::timeline
