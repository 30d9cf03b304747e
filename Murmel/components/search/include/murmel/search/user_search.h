#pragma once
// The user search: accounts for a query text through the service's search with the product "People",
// page by page, on the paged user-list engine (loading, data with the next cursor, noData, loadingMore,
// error; further pages under the one-second request lock).
//
//   auto& search = container.read(userSearchProvider.notifier());
//   co_await search.search("ada");      // first page
//   co_await search.loadMore();         // the next one, when the state can load more

#include <string>

#include "murmel/state/providers.h"
#include "murmel/timeline/paginated.h"
#include "tarvix/records/tweet.h"

namespace murmel::search {

class UserSearchNotifier : public timeline::PaginatedUsersNotifier {
 public:
  explicit UserSearchNotifier(state::Ref& ref);

  // A new search from the first page; completes when the state is final.
  async::Task<void> search(std::string query);
  [[nodiscard]] const std::string& query() const noexcept { return query_; }

 protected:
  async::Task<tarvix::UserListApiUtilsResponse> request(std::optional<std::string> cursor) override;
  void onRequestError(std::exception_ptr error) override;

 private:
  state::Ref& ref_;
  std::string query_;
};

// One for the whole program (the results page and the "user_search" page share it), disposed when
// nothing watches it. It starts in the initial state and searches only when asked.
extern const state::StateNotifierProvider<UserSearchNotifier> userSearchProvider;

// The accounts of a "People" page: every user item (alone or in a module) of the entries that are not
// promoted, in reply order; items without a user are passed over.
[[nodiscard]] tarvix::UserListApiUtilsResponse usersOfSearch(const tarvix::TweetListApiUtilsResponse& page);

}  // namespace murmel::search
