#pragma once
// The lists of the signed-in account (the service's lists-management timeline) and the members of one
// list, page by page.
//
//   auto lists = listShowProvider(userId);            // loads when created
//   state::Subscription keep = container.listen(lists, [](const ListShowState& s) { ... });
//   auto members = listMembersProvider(listId);       // the first page when created
//   co_await container.read(members.notifier()).loadMore();

#include <string>
#include <vector>

#include "murmel/async/task.h"
#include "murmel/data/user_data.h"
#include "murmel/state/providers.h"
#include "murmel/state/sealed_union.h"
#include "murmel/timeline/paginated.h"
#include "tarvix/records/tweet.h"

namespace murmel::list {

struct ListShowLoading {
  bool operator==(const ListShowLoading&) const = default;
};
struct ListShowData {
  std::vector<data::TwitterListData> subscriptions;  // never empty
  std::string subscriptionsCursor;
  bool operator==(const ListShowData&) const = default;
};
struct ListShowNoData {
  bool operator==(const ListShowNoData&) const = default;
};
struct ListShowError {
  bool operator==(const ListShowError&) const = default;
};

class ListShowState : public state::SealedUnion<ListShowLoading, ListShowData, ListShowNoData, ListShowError> {
 public:
  using Loading = ListShowLoading;
  using Data = ListShowData;
  using NoData = ListShowNoData;
  using Error = ListShowError;
  using SealedUnion::SealedUnion;

  // More lists to ask for: the cursor is neither empty nor "0" (the page never pages: it stores "").
  [[nodiscard]] bool hasMoreSubscriptions() const;
  [[nodiscard]] std::string toString() const;
};

// The lists of a lists-management page: those of its last list module; none for a page without entries.
// Throws std::runtime_error when its last entry holds no lists.
[[nodiscard]] std::vector<data::TwitterListData> listsOfReply(const tarvix::TweetListApiUtilsResponse& reply);

class ListShowNotifier : public state::StateNotifier<ListShowState> {
 public:
  ListShowNotifier(state::ProviderContainer& container, std::string userId);
  // Starts loading: loading, then data, noData or error (the failure shown to the user as well). The
  // provider calls it when it creates the notifier; it is also the retry.
  void load();
  // The page shows all lists at once: nothing more to load.
  async::Task<void> loadMoreSubscriptions() { co_return; }

 private:
  async::Task<void> run();

  state::ProviderContainer& container_;
  std::string userId_;
};

// Keyed by the user id ("" or "0" when nobody is signed in); loads when created.
extern const state::Family<state::StateNotifierProvider<ListShowNotifier>, std::string> listShowProvider;

// The members of one list, 200 a page; the first page is asked for without a cursor.
class ListsMembersNotifier : public timeline::PaginatedUsersNotifier {
 public:
  ListsMembersNotifier(state::Ref& ref, std::string listId);

 protected:
  async::Task<tarvix::UserListApiUtilsResponse> request(std::optional<std::string> cursor) override;
  void onRequestError(std::exception_ptr error) override;

 private:
  state::Ref& ref_;
  std::string listId_;
};

// Keyed by the list id; the first page loads when created.
extern const state::Family<state::StateNotifierProvider<ListsMembersNotifier>, std::string> listMembersProvider;

}  // namespace murmel::list
