/*
 * Pages through lists of users. PaginatedUsersNotifier keeps the state, which goes from Loading to
 * Data, NoData or Error and through LoadingMore for further pages. ServiceUsersNotifier supplies
 * the request by calling an API method chosen at construction, so followers and following differ
 * only in that pointer. A generation counter keeps a reply that was overtaken by a newer first
 * load from changing the state.
 */
#include "murmel/timeline/paginated.h"

#include "murmel/api/twitter_api_v3.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/timeline/block_lists.h"
#include "murmel/services/twitter_error_handler.h"
#include "tarvix/api/operation_table.h"

namespace murmel::timeline {

namespace {

// A conversion that throws is not caught here: it fails the whole page and ends in the loader's
// catch, which leads to the Error state.
UserList convert(const tarvix::UserListApiUtilsResponse& response) {
  UserList users;
  users.reserve(response.users().size());
  for (const auto& entry : response.users()) users.push_back(data::UserData::fromV3(*entry.user));
  return users;
}

std::string bottomOf(const tarvix::UserListApiUtilsResponse& response) {
  return response.cursor.bottom ? response.cursor.bottom->value : "";
}

}  // namespace

PaginatedUsersNotifier::PaginatedUsersNotifier(async::Clock& clock)
    : StateNotifier(PaginatedUsersState::Loading{}), lock_(clock) {}

// The loads are split into a public method and an Impl coroutine so that both pass through here
// and run with this notifier's tasks().
async::Task<void> PaginatedUsersNotifier::owned(async::Task<void> work) {
  return runOwned(tasks(), std::move(work));
}

async::Task<void> PaginatedUsersNotifier::loadInitial() { return owned(loadInitialImpl()); }
async::Task<void> PaginatedUsersNotifier::loadMore() { return owned(loadMoreImpl()); }

async::Task<void> PaginatedUsersNotifier::loadInitialImpl() {
  setState(PaginatedUsersState::Loading{});
  // Raising the counter outdates whatever is still in flight, a loadMore included. If load 1 is
  // waiting when a refresh makes the counter 2, its reply finds 1 != 2 and is dropped.
  const std::uint64_t mine = ++generation_;
  std::exception_ptr failure;
  try {
    auto response = co_await request(std::nullopt);
    if (mine != generation_) co_return;  // a newer load decides
    onInitialResponse(response);
  } catch (...) {
    failure = std::current_exception();
  }
  // A cancelled load is not an error to show: the state stays as it is and onRequestError is not
  // called. The same goes for a failure that a newer load has overtaken.
  if (failure && !async::isCancelled(failure) && mine == generation_) {
    setState(PaginatedUsersState::Error{tarvix::api::serviceMessage(failure)});
    onRequestError(failure);
  }
}

async::Task<void> PaginatedUsersNotifier::loadMoreImpl() {
  // A true result turns the call away.
  if (lock_.lock()) co_return;
  if (!state().canLoadMore()) co_return;
  // Users and cursor must be copied before setState replaces the state they are read from. The
  // dereference relies on the canLoadMore test above.
  const UserList shown = *state().data();
  const std::optional<std::string> cursor = state().cursor();
  setState(PaginatedUsersState::LoadingMore{shown});
  // Read but not raised: loading more continues the current list, and only a first load makes it
  // outdated.
  const std::uint64_t mine = generation_;
  std::exception_ptr failure;
  try {
    auto response = co_await request(cursor);
    if (mine != generation_) co_return;
    onMoreResponse(response, shown);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && !async::isCancelled(failure) && mine == generation_) {
    // The users shown so far are not handed to Error, so a failed further page replaces the list.
    setState(PaginatedUsersState::Error{tarvix::api::serviceMessage(failure)});
    onRequestError(failure);
  }
}

// An empty first page becomes NoData, and its cursor is not kept.
void PaginatedUsersNotifier::onInitialResponse(const tarvix::UserListApiUtilsResponse& response) {
  log().fine("received initial paginated users response");
  UserList users = convert(response);
  if (users.empty()) {
    setState(PaginatedUsersState::NoData{});
    return;
  }
  setState(PaginatedUsersState::Data{std::move(users), bottomOf(response)});
}

// The new users go after those shown, and the cursor is the new reply's: 20 shown and 20 more give
// 40. An empty page keeps the list and still ends in Data, not NoData.
void PaginatedUsersNotifier::onMoreResponse(const tarvix::UserListApiUtilsResponse& response, const UserList& shown) {
  log().fine("received loading more paginated users response");
  UserList users = shown;
  UserList more = convert(response);
  users.insert(users.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  setState(PaginatedUsersState::Data{std::move(users), bottomOf(response)});
}

ServiceUsersNotifier::ServiceUsersNotifier(state::Ref& ref, std::string userId, Fetch fetch)
    : ref_(ref), userId_(std::move(userId)), fetch_(fetch) {
  perAccount(ref);
}

async::Task<tarvix::UserListApiUtilsResponse> ServiceUsersNotifier::request(std::optional<std::string> cursor) {
  tarvix::TarvixClient client = co_await api::twitterApiV3(ref_.container());
  const auto users = client.getUserListApi();
  // The inner parentheses are needed, since a call binds tighter than the `.*` operator.
  co_return co_await (users.*fetch_)(userId_, cursor.value_or(""));
}

void ServiceUsersNotifier::onRequestError(std::exception_ptr error) { twitterErrorHandler(ref_, error); }

FollowersNotifier::FollowersNotifier(state::Ref& ref, std::string userId)
    : ServiceUsersNotifier(ref, std::move(userId), &tarvix::api::UserListApiUtils::getFollowers) {}

FollowingNotifier::FollowingNotifier(state::Ref& ref, std::string userId)
    : ServiceUsersNotifier(ref, std::move(userId), &tarvix::api::UserListApiUtils::getFollowing) {}

// The factory starts the first load itself, so a reader does not have to call loadInitial.
const state::Family<state::StateNotifierProvider<FollowersNotifier>, std::string> followersProvider(
    [](state::Ref& ref, const std::string& userId) {
      auto notifier = std::make_unique<FollowersNotifier>(ref, userId);
      notifier->tasks().fireAndForget(notifier->loadInitial());
      return notifier;
    },
    {.name = "FollowersProvider", .autoDispose = true});

const state::Family<state::StateNotifierProvider<FollowingNotifier>, std::string> followingProvider(
    [](state::Ref& ref, const std::string& userId) {
      auto notifier = std::make_unique<FollowingNotifier>(ref, userId);
      notifier->tasks().fireAndForget(notifier->loadInitial());
      return notifier;
    },
    {.name = "FollowingProvider", .autoDispose = true});

}  // namespace murmel::timeline
