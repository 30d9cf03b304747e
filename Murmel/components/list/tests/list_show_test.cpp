// The lists page's load against the fake service (the lists of the last list module of the
// lists-management page, an empty page, a page that ends in no lists, a refusal) and the members of a
// list page by page, from a captured members page.

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <optional>

#include "murmel/data_test/captures.h"
#include "murmel/list/list_show.h"
#include "murmel/timeline_view_test/service_screens.h"

namespace murmel::list {
namespace {

using testing::FakeService;
using testing::Reply;

// The query id and the operation name form the request path: "qLists" and
// "ListsManagementPageTimeline" give kListsPath. CombinedLists is in the table so that the first
// test can check that its path is never requested.
const char* kOperations = R"({
  "ListsManagementPageTimeline": {"queryId": "qLists", "variables": {}}, "CombinedLists": {"queryId": "qCombined", "variables": {}},
  "ListMembers": {"queryId": "qMembers", "variables": {}}
})";
const std::string kListsPath = "/i/api/graphql/qLists/ListsManagementPageTimeline";
const std::string kMembersPath = "/i/api/graphql/qMembers/ListMembers";

// One item of a list module. The flags drop the optional parts so that the tests can check how
// each absence is read; ownerAvatar has no effect unless withOwner is set.
std::string listJson(const std::string& id, const std::string& name, const std::string& mode, bool withIcon,
                     bool withOwner, bool ownerAvatar, bool pinned) {
  // The two ids differ on purpose: the tests expect id_str, such as "1", as the list's id, not the
  // longer "id".
  boost::json::object list{{"id", "TGlzdDo" + id}, {"id_str", id}, {"name", name}, {"mode", mode},
                           {"description", "Accounts about " + name}, {"member_count", 12}, {"pinning", pinned},
                           {"created_at", 1690000000000}};
  if (withIcon) {
    list["custom_banner_media"] = {{"media_info", {{"original_img_url", "https://pbs.twimg.com/list_banner_img/" + id}}}};
  }
  if (withOwner) {
    boost::json::object legacy{{"name", "Ada Murmel"}, {"screen_name", "ada_murmel"}};
    if (ownerAvatar) legacy["profile_image_url_https"] = "https://pbs.twimg.com/profile_images/1/ada_normal.jpg";
    list["user_results"] = {{"result", {{"__typename", "User"}, {"id", "VXNlcjo0Mg=="}, {"rest_id", "42"}, {"legacy", legacy}}}};
  }
  return boost::json::serialize(boost::json::object{
      {"entryId", "owned-subscribed-list-module-0-list-" + id},
      {"item", {{"itemContent", {{"itemType", "TimelineTwitterList"}, {"__typename", "TimelineTwitterList"},
                                 {"displayType", "ListWithPin"}, {"list", list}}}}}});
}

// Joins the items as text, since they are already serialized. The comma goes before every item but
// the first, so "a" and "b" become "a,b" and no items give an empty array.
std::string moduleJson(const std::string& entryId, const std::vector<std::string>& items) {
  std::string joined;
  for (const auto& item : items) joined += (joined.empty() ? "" : ",") + item;
  return R"({"entryId":")" + entryId + R"(","sortIndex":"1","content":{"entryType":"TimelineTimelineModule",)"
         R"("__typename":"TimelineTimelineModule","displayType":"Vertical","clientEventInfo":{},"items":[)" + joined + "]}}";
}

// Wraps finished entries in the envelope of the lists-management reply. An empty vector gives a
// valid reply with an empty entries array, which the "no entries" case needs.
std::string listsReply(const std::vector<std::string>& entries) {
  std::string joined;
  for (const auto& e : entries) joined += (joined.empty() ? "" : ",") + e;
  return R"({"data":{"viewer":{"list_management_timeline":{"timeline":{"instructions":[)"
         R"({"type":"TimelineAddEntries","entries":[)" + joined + "]}]}}}}}";
}

class ListShowTest : public ::testing::Test, protected timeline_view_test::ServiceScreens {
 protected:
  ListShowTest() {
    service.on("GET", "/", Reply::html(FakeService::fixture("web_root.html")));
    start(kOperations, kUser);
  }
  // The subscription goes before the container it belongs to. The loop then runs until idle, so
  // that work still queued finishes while the inherited fake service exists.
  ~ListShowTest() override {
    keep.close();
    container.reset();
    testing::runUntilIdle();
  }
  // Subscribing creates the provider and starts its load; the loop then runs until the state is no
  // longer Loading. Read the result before closing keep, which is what holds the auto-disposed
  // provider.
  const ListShowState& load() {
    keep = container->listen(listShowProvider(kUser.id), [](const auto&) {});
    EXPECT_TRUE(testing::runUntil([&] { return !container->read(listShowProvider(kUser.id)).as<ListShowState::Loading>(); }));
    return container->read(listShowProvider(kUser.id));
  }
  std::size_t requestsTo(const std::string& path) {
    std::size_t n = 0;
    // The comparison adds 1 for a matching path and 0 for any other.
    for (const auto& r : service.requests()) n += r.path == path;
    return n;
  }

  const UserData kUser{"1500000000000000042", "Ada Murmel", "ada_murmel", std::nullopt};
  state::Subscription keep;
};

TEST_F(ListShowTest, TheListsOfTheLastListModuleAreShownAsTheServiceSentThem) {
  // A page as the service sends it: the owned and subscribed lists, then lists to discover (passed over).
  const std::string discover = moduleJson("listToFollowModule-1", {listJson("9", "Suggested", "Public", true, true, true, false)});
  // The three owned lists differ in what they lack: the first has everything, the second has no
  // banner and no avatar for its owner, and the third has no owner. Their modes vary in letter
  // case for the privacy checks below.
  service.on("GET", kListsPath,
             Reply::json(listsReply({moduleJson("owned-subscribed-list-module-0",
                                                {listJson("1", "GTK folks", "Private", true, true, true, true),
                                                 listJson("2", "Fonts", "public", false, true, false, false),
                                                 listJson("3", "Orphans", "PRIVATE", true, false, false, false)}),
                                     discover})));
  const auto& state = load();
  const auto* data = state.as<ListShowState::Data>();
  ASSERT_NE(data, nullptr) << state.toString();
  // Four lists were sent and three are expected, so the suggested list "9" must not be counted.
  ASSERT_EQ(data->subscriptions.size(), 3u);
  const auto& first = data->subscriptions[0];
  EXPECT_EQ(first.id, "1");
  EXPECT_EQ(first.name, "GTK folks");
  EXPECT_EQ(first.description, "Accounts about GTK folks");
  EXPECT_EQ(first.iconUrl, "https://pbs.twimg.com/list_banner_img/1");
  EXPECT_TRUE(first.pinned);
  ASSERT_TRUE(first.user.has_value());
  EXPECT_EQ(first.user->screenName, "ada_murmel");
  // "Private" in any letter case is private.
  EXPECT_TRUE(first.isPrivate());
  EXPECT_FALSE(data->subscriptions[1].isPrivate());
  EXPECT_TRUE(data->subscriptions[2].isPrivate());
  EXPECT_EQ(data->subscriptions[1].iconUrl, "");
  // An owner without an avatar still gives a user, only without a profile image; the next line
  // covers a list with no owner at all.
  EXPECT_FALSE(data->subscriptions[1].user->profileImage.has_value());
  EXPECT_FALSE(data->subscriptions[2].user.has_value());
  EXPECT_FALSE(state.hasMoreSubscriptions());
  // One request for the page, with the count of lists asked for; nothing else is asked.
  EXPECT_EQ(requestsTo(kListsPath), 1u);
  // The fallback "{}" keeps the parse valid if the parameter is missing, so the test then fails on
  // the absent count.
  const auto vars = boost::json::parse(service.lastRequest().queryValue("variables").value_or("{}"));
  EXPECT_EQ(vars.at("count").as_int64(), 100);
  EXPECT_EQ(requestsTo("/i/api/graphql/qCombined/CombinedLists"), 0u);
}

TEST_F(ListShowTest, EmptyPagesPagesWithoutListsAndRefusalsEachEndTheirOwnWay) {
  // An account entry as the service sends it, from a captured members page.
  const auto members = boost::json::parse(data_test::readCapture("twscrape/raw_list_members.json"));
  // This entry describes an account, so it carries no lists. Placed last in a reply, it triggers
  // the throw in listsOfReply().
  const std::string capturedUserEntry = boost::json::serialize(
      members.at("data").at("list").at("members_timeline").at("timeline").at("instructions").at(2).at("entries").at(0));
  // Despite the variable's name this is a bottom cursor, not a tweet. A reply with nothing else
  // counts as empty, so it ends in NoData and not in Error.
  const std::string tweetEntry = R"({"entryId":"tweet-1","sortIndex":"1","content":{"entryType":"TimelineTimelineCursor",)"
                                 R"("__typename":"TimelineTimelineCursor","value":"c","cursorType":"Bottom"}})";
  struct Case {
    const char* what;
    Reply reply;
    ListShowState expected;
  };
  // The second case holds a good list module and still expects Error, because listsOfReply() looks
  // only at the last entry and does not fall back to an earlier one. The two refusals reach Error
  // by the other way, the failed request.
  const std::vector<Case> cases = {
      {"no entries", Reply::json(listsReply({})), ListShowState::NoData{}},
      {"a module of lists, then a page that ends in no lists",
       Reply::json(listsReply({moduleJson("owned-subscribed-list-module-0", {listJson("1", "A", "public", false, false, false, false)}),
                               capturedUserEntry})),
       ListShowState::Error{}},
      {"a cursor alone", Reply::json(listsReply({tweetEntry})), ListShowState::NoData{}},
      {"refused", Reply::errors(88, "Rate limit exceeded"), ListShowState::Error{}},
      {"server error", Reply::code(503), ListShowState::Error{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    service.on("GET", kListsPath, c.reply);
    const ListShowState& ended = load();
    EXPECT_EQ(ended, c.expected) << ended.toString();
    // Closing the subscription and letting the loop go idle disposes of the provider. Without this
    // the next load() could find the state of the previous case, already past Loading, and return
    // it at once.
    keep.close();
    testing::runUntilIdle();
  }
  // The retry of the error page asks again and passes through loading.
  service.on("GET", kListsPath, Reply::json(listsReply({moduleJson("m", {listJson("1", "A", "public", false, false, false, false)})})));
  ASSERT_TRUE(load().as<ListShowState::Data>() != nullptr);
}

TEST(ListShowState, MoreSubscriptionsOnlyForACursorThatLeadsOn) {
  for (const auto& [cursor, more] : std::vector<std::pair<std::string, bool>>{{"", false}, {"0", false}, {"x|1", true}}) {
    // Data holds one list in every case, so only the cursor can change the answer.
    EXPECT_EQ(ListShowState(ListShowState::Data{{data::TwitterListData{}}, cursor}).hasMoreSubscriptions(), more) << cursor;
  }
  EXPECT_FALSE(ListShowState(ListShowState::NoData{}).hasMoreSubscriptions());
  // A state built without arguments is Loading.
  EXPECT_EQ(ListShowState().toString(), "ListShowState.loading()");
}

// Follows the cursor through two pages and then a failure. The replies are queued, so the first
// load gets the captured page and loadMore() gets the altered one.
TEST_F(ListShowTest, MembersComePageByPageFromTheFirstWithoutACursor) {
  const std::string first = data_test::readCapture("twscrape/raw_list_members.json");
  // The next page: the same accounts with the history's end as its bottom cursor.
  std::string last = first;
  const std::string bottom = "4611686021423725315|2085474419655835626";
  // Replaces the first occurrence only. If the capture no longer held this cursor, find() would
  // return npos and replace() would throw, so the test cannot go on with an unchanged page.
  last.replace(last.find(bottom), bottom.size(), "0");
  service.enqueue("GET", kMembersPath, Reply::json(first));
  service.enqueue("GET", kMembersPath, Reply::json(last));
  const auto provider = listMembersProvider("1600000000000000001");
  keep = container->listen(provider, [](const auto&) {});
  // True only once the first page is in and its cursor leads on, so it also marks the end of the
  // first load.
  ASSERT_TRUE(testing::runUntil([&] { return container->read(provider).canLoadMore(); }));
  const std::size_t onFirst = container->read(provider).data()->size();
  EXPECT_GT(onFirst, 0u);
  auto& members = container->read(provider.notifier());
  members.tasks().fireAndForget(members.loadMore());
  ASSERT_TRUE(testing::runUntil([&] {
    const auto* users = container->read(provider).data();
    // Pages are appended, and repeated accounts are kept: 20 users on the first page would make 40
    // here. The "0" cursor must also have ended the paging, or the wait would fail.
    return users != nullptr && users->size() == 2 * onFirst && !container->read(provider).canLoadMore();
  }));
  std::vector<boost::json::object> sent;
  for (const auto& r : service.requests())
    if (r.path == kMembersPath) sent.push_back(boost::json::parse(r.queryValue("variables").value()).as_object());
  // Exactly two requests: one from the provider's own first load and one from loadMore().
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].at("listId").as_string(), "1600000000000000001");
  EXPECT_FALSE(sent[0].contains("cursor"));
  // The second request has to carry the bottom cursor of the first page unchanged.
  EXPECT_EQ(sent[1].at("cursor").as_string(), bottom);
  // A refused page ends in the error state.
  service.enqueue("GET", kMembersPath, Reply::code(500));
  // Starts again from the first page, although two pages are already loaded, and the queued
  // failure must replace them with the error state.
  members.tasks().fireAndForget(members.loadInitial());
  ASSERT_TRUE(testing::runUntil([&] { return container->read(provider).is<timeline::PaginatedUsersState::Error>(); }));
}

}  // namespace
}  // namespace murmel::list
