/*
 * Runs a paged search for accounts on top of the general search operation and keeps only the
 * accounts of each reply. A search stores its text and starts the first load. A page request takes
 * that text, asks for the "People" product and passes the reply through usersOfSearch, which keeps
 * the cursor so that paging can go on. An empty text gives an empty page without asking the
 * service.
 */
#include "murmel/search/user_search.h"

#include "murmel/api/twitter_api_v3.h"
#include "murmel/preferences/auth_preferences.h"

namespace murmel::search {

// Promoted entries, entries without a user list and items without a result are skipped. The list
// is non-null even when nothing is left, and the cursor is carried over all the same, so a page
// without accounts can still lead to a next one.
tarvix::UserListApiUtilsResponse usersOfSearch(const tarvix::TweetListApiUtilsResponse& page) {
  auto users = std::make_shared<std::vector<tarvix::UserApiUtils>>();
  for (const auto& entry : page.tweets()) {
    if (entry.promotedMetadata || !entry.userList) continue;
    for (const auto& item : *entry.userList) {
      if (!item.userResults || !item.userResults->result) continue;
      users->push_back(tarvix::UserApiUtils{tarvix::Ref<tarvix::TimelineUser>(item), item.userResults->result});
    }
  }
  tarvix::UserListApiUtilsResponseBuilder out;
  if (page.raw) out.raw = page.raw->toBuilder();
  if (page.header) out.header = page.header->toBuilder();
  out.cursor = page.cursor;
  out.data = std::move(users);
  return out.build();
}

UserSearchNotifier::UserSearchNotifier(state::Ref& ref) : ref_(ref) {
  perAccount(ref);
  setState(timeline::PaginatedUsersState::Initial{});
}

// The text is stored before the load starts, because request() reads it from the member.
async::Task<void> UserSearchNotifier::search(std::string query) {
  query_ = std::move(query);
  return loadInitial();
}

async::Task<tarvix::UserListApiUtilsResponse> UserSearchNotifier::request(std::optional<std::string> cursor) {
  const std::string query = query_;  // a new search meanwhile must not change this page's request
  if (query.empty()) {
    // Nothing to search for (the "user_search" page opens without a query): no request, nothing found.
    tarvix::UserListApiUtilsResponse none;
    none.raw.response = std::make_shared<const http::Response>();
    none.data = std::make_shared<const std::vector<tarvix::UserApiUtils>>();
    co_return none;
  }
  tarvix::TarvixClient client = co_await api::twitterApiV3(ref_.container());
  auto searching = client.getTweetApi().getSearchTimeline(query, std::string("People"), std::move(cursor));
  tarvix::UserListApiUtilsResponse page = usersOfSearch(co_await std::move(searching));
  log().fine("found " + std::to_string(page.users().size()) + " new users");
  co_return page;
}

// "error searching users" on the page says it all: no message bar on top of it.
void UserSearchNotifier::onRequestError(std::exception_ptr) {}

const state::StateNotifierProvider<UserSearchNotifier> userSearchProvider(
    [](state::Ref& ref) { return std::make_unique<UserSearchNotifier>(ref); },
    {.name = "UserSearchProvider", .autoDispose = true});

}  // namespace murmel::search
