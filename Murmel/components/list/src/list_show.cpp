/*
 * Loads the lists for the lists page and the members of one list, and holds the state the pages
 * watch. ListShowNotifier::load() sets Loading and starts run(), which asks for the
 * lists-management page, has listsOfReply() extract the lists and sets Data, NoData or Error.
 * ListsMembersNotifier supplies the request for one page of members, chosen by cursor, and the
 * reporting of its errors.
 */
#include "murmel/list/list_show.h"

#include "murmel/api/twitter_api_v3.h"
#include "murmel/log/logger.h"
#include "murmel/services/twitter_error_handler.h"
#include "tarvix/api/operation_table.h"
#include "tarvix/api/tweet_api_utils.h"
#include "tarvix/api/user_api_utils.h"

namespace murmel::list {
namespace {

log::Logger& logger() { return log::Logger::get("ListShowNotifier"); }

}  // namespace

// A cursor that is empty or "0" leads nowhere, while "x|1" does. run() stores an empty cursor, so
// the states it sets report no more.
bool ListShowState::hasMoreSubscriptions() const {
  const auto* d = as<Data>();
  return d != nullptr && !d->subscriptionsCursor.empty() && d->subscriptionsCursor != "0";
}

// ListShowPage::onState() compares this text to decide whether to rebuild its message, so each
// kind of state needs a text of its own.
std::string ListShowState::toString() const {
  if (const auto* d = as<Data>()) {
    return "ListShowState.data(subscriptions: " + std::to_string(d->subscriptions.size()) +
           " lists, subscriptionsCursor: " + d->subscriptionsCursor + ")";
  }
  if (as<Loading>()) return "ListShowState.loading()";
  if (as<NoData>()) return "ListShowState.noData()";
  return "ListShowState.error()";
}

// Reads only the last entry of the reply. No entries at all is a valid empty result, but a last
// entry without lists throws, which run() turns into Error.
std::vector<data::TwitterListData> listsOfReply(const tarvix::TweetListApiUtilsResponse& reply) {
  std::vector<data::TwitterListData> out;
  const auto& entries = reply.tweets();
  if (entries.empty()) return out;
  const auto& last = entries.back();
  if (!last.twitterList) throw std::runtime_error("the lists page ends in an entry without lists");
  for (const auto& item : *last.twitterList) {
    // Items that carry no list are skipped, so even a module with items can end as NoData.
    if (item.list) out.push_back(data::TwitterListData::fromV3(*item.list));
  }
  return out;
}

ListShowNotifier::ListShowNotifier(state::ProviderContainer& container, std::string userId)
    : StateNotifier(ListShowState::Loading{}), container_(container), userId_(std::move(userId)) {}

void ListShowNotifier::load() {
  logger().fine("loading lists");
  setState(ListShowState::Loading{});
  tasks().cancelAll();  // a retry replaces a load still under way
  tasks().fireAndForget(run());
}

async::Task<void> ListShowNotifier::run() {
  // Only the lists-management page is shown. The user's combined lists were asked for beside it and
  // never read: their failure failed the whole page, so they are not asked for at all.
  std::exception_ptr failure;
  // Optional because it is filled inside the try; it is dereferenced only after the failure branch
  // has returned.
  std::optional<tarvix::TweetListApiUtilsResponse> reply;
  try {
    tarvix::TarvixClient client = co_await api::twitterApiV3(container_);
    auto timelines = client.getTweetApi();
    reply = co_await timelines.getListsManagementPageTimeline();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The reason goes to the message bar; the page says only that the lists failed.
    if (!async::isCancelled(failure)) twitterErrorHandler(container_, failure);
    setState(ListShowState::Error{});
    co_return;
  }
  std::vector<data::TwitterListData> lists;
  try {
    lists = listsOfReply(*reply);
  } catch (const std::exception& e) {
    // An unreadable reply is only logged and shown on the page; unlike a failed request, it does
    // not go to the message bar.
    logger().info("no lists in the reply", e.what());
    setState(ListShowState::Error{});
    co_return;
  }
  logger().fine(std::to_string(lists.size()) + " subscriptions");
  if (lists.empty()) {
    setState(ListShowState::NoData{});
  } else {
    setState(ListShowState::Data{std::move(lists), ""});
  }
}

const state::Family<state::StateNotifierProvider<ListShowNotifier>, std::string> listShowProvider(
    [](state::Ref& ref, const std::string& userId) {
      // The provider starts its load() once it holds it.
      return std::make_unique<ListShowNotifier>(ref.container(), userId);
    },
    {.name = "ListShowProvider", .autoDispose = true});

ListsMembersNotifier::ListsMembersNotifier(state::Ref& ref, std::string listId) : ref_(ref), listId_(std::move(listId)) {}

async::Task<tarvix::UserListApiUtilsResponse> ListsMembersNotifier::request(std::optional<std::string> cursor) {
  // Copied into the coroutine's own frame, so the code after the first co_await does not read the
  // member.
  const std::string listId = listId_;
  tarvix::TarvixClient client = co_await api::twitterApiV3(ref_.container());
  const auto users = client.getUserListApi();
  co_return co_await users.getListMembers(listId, std::move(cursor));
}

void ListsMembersNotifier::onRequestError(std::exception_ptr error) { twitterErrorHandler(ref_, error); }

const state::Family<state::StateNotifierProvider<ListsMembersNotifier>, std::string> listMembersProvider(
    [](state::Ref& ref, const std::string& listId) {
      auto notifier = std::make_unique<ListsMembersNotifier>(ref, listId);
      // Started here, unlike in listShowProvider above, whose factory leaves the first load to the
      // provider.
      notifier->tasks().fireAndForget(notifier->loadInitial());
      return notifier;
    },
    {.name = "ListMembersProvider", .autoDispose = true});

}  // namespace murmel::list
