// What the searches send and what they make of the replies, against the fake service serving captured
// pages: the result tabs' operation, variables and cursors; the tweet search and its paging; the user
// search's pages of accounts; the trends of the captured trending timeline; and the service refusing
// (only errors in its reply, or a rate limit), which must show its words, never "nothing found".

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "murmel/async/task.h"
#include "murmel/data_test/captures.h"
#include "murmel/log/logger.h"
#include "murmel/search/search_timelines.h"
#include "murmel/search/trends.h"
#include "murmel/search/tweet_search.h"
#include "murmel/search/user_search.h"
#include "murmel/timeline_view_test/service_screens.h"

namespace murmel::search {
namespace {

using testing::FakeService;
using testing::Reply;

// The query ids here must match the two paths below. The variables are the table's defaults, which
// a request's own variables join; "querySource" is checked for that in the tab test.
const char* kOperations = R"({
  "SearchTimeline": {"queryId": "qSearchTimeline", "variables": {"count": 20, "querySource": "typed_query"}},
  "GenericTimelineById": {"queryId": "qGenericTimelineById", "variables": {"count": 20}}
})";
const std::string kSearchPath = "/i/api/graphql/qSearchTimeline/SearchTimeline";
const std::string kTrendsPath = "/i/api/graphql/qGenericTimelineById/GenericTimelineById";

// A JSON text as it is; other values in their JSON form.
std::string str(const boost::json::value& v) { return v.is_string() ? std::string(v.as_string()) : boost::json::serialize(v); }

// The timeline of a captured page in the envelope of a search reply.
std::string searchReply(const std::string& capture) {
  // The literal opens four objects and leaves them open; the four braces after the capture close
  // them, so the two must change together.
  return R"({"data":{"search_by_raw_query":{"search_timeline":{"timeline":)" +
         data_test::captureTimelineJson(capture) + "}}}}";
}

// The value of the first cursor entry of that type in a captured page.
std::string cursorOf(const std::string& capture, const std::string& type) {
  // Instructions without entries are passed over, and so are entries whose content has no
  // "cursorType", such as tweets. The first match in page order is returned.
  const auto root = boost::json::parse(data_test::captureTimelineJson(capture));
  for (const auto& instruction : root.at("instructions").as_array()) {
    const auto* entries = instruction.as_object().if_contains("entries");
    if (!entries) continue;
    for (const auto& entry : entries->as_array()) {
      const auto& content = entry.at("content").as_object();
      const auto* kind = content.if_contains("cursorType");
      if (kind && kind->as_string() == type) return std::string(content.at("value").as_string());
    }
  }
  // Throwing makes a capture without the cursor fail the test by name, rather than let an empty
  // text be compared with what was sent.
  throw std::runtime_error("no " + type + " cursor in " + capture);
}

// Each test runs against its own fake service and provider container. Launched work lives in
// `scope` and listeners in `subscriptions`; both use the container and so have to go before it.
class SearchRequestsTest : public ::testing::Test, protected timeline_view_test::ServiceScreens {
 protected:
  SearchRequestsTest() {
    service.on("GET", "/", Reply::html(FakeService::fixture("web_root.html")));
    start(kOperations, kUser);
  }
  ~SearchRequestsTest() override {
    // Tasks go first, then the listeners, then the container they refer to. The loop is run last
    // so that callbacks already queued finish while the base class, with the service, still
    // exists.
    scope.reset();
    subscriptions.clear();
    container.reset();
    testing::runUntilIdle();
  }

  // The GraphQL variables of every request to `path`, in order.
  std::vector<boost::json::object> variables(const std::string& path) {
    // A request without variables counts as an empty object, so it still adds to the number of
    // requests; a test that then reads a key with at() fails by exception.
    std::vector<boost::json::object> out;
    for (const auto& r : service.requests()) {
      if (r.path != path) continue;
      out.push_back(boost::json::parse(r.queryValue("variables").value_or("{}")).as_object());
    }
    return out;
  }
  // The listener does nothing; holding the subscription is the point. An auto-disposed provider
  // such as userSearchProvider needs a listener to keep its state between a test's steps.
  template <class P>
  void keep(const P& provider) {
    subscriptions.push_back(container->listen(provider, [](const auto&) {}));
  }

  // Starts `work` (tasks are lazy) and lets it run while the test waits.
  void launch(async::Task<void> work) { scope->fireAndForget(std::move(work)); }
  // Emplacing a new scope destroys the old one and its tasks before the listeners are dropped and
  // start() runs again. References to notifiers taken before this call must be read again from the
  // container afterwards.
  void restart() {
    scope.emplace();
    subscriptions.clear();
    start(kOperations, kUser);
  }

  const UserData kUser{"1500000000000000042", "Ada Murmel", "ada_murmel", std::nullopt};
  // Engaged from the start, and optional so that the destructor and restart() can end the tasks at
  // a chosen moment.
  std::optional<async::TaskScope> scope{std::in_place};
  std::vector<state::Subscription> subscriptions;
};

// The same captured page answers both requests of a tab, so the cursor expected in the second
// request can be read from the capture itself.
TEST_F(SearchRequestsTest, EachTabAsksForItsProductAndPagesWithTheBottomCursor) {
  service.on("GET", kSearchPath, Reply::json(searchReply("twscrape/raw_search.json")));
  const std::string bottom = cursorOf("twscrape/raw_search.json", "Bottom");
  struct Tab {
    const state::Family<state::StateNotifierProvider<SearchTimelineNotifier>, std::string>* family;
    const char* product;
  };
  for (const Tab& tab : {Tab{&latestTimelineProvider, "Latest"}, Tab{&photosTimelineProvider, "Photos"},
                         Tab{&videosTimelineProvider, "Videos"}}) {
    // Without this the wait for two requests further down would also count those of the tabs
    // before.
    service.clearRequests();
    const auto provider = (*tab.family)("#gtk");
    keep(provider);  // created: it loads at once
    ASSERT_TRUE(testing::runUntil([&] { return container->read(provider).data() != nullptr; })) << tab.product;
    EXPECT_FALSE(container->read(provider).tweets().empty());
    // loadOlder() runs among the notifier's own tasks here, not in the fixture's scope.
    container->read(provider.notifier()).tasks().fireAndForget(container->read(provider.notifier()).loadOlder());
    ASSERT_TRUE(testing::runUntil([&] { return variables(kSearchPath).size() == 2; })) << tab.product;
    const auto sent = variables(kSearchPath);
    EXPECT_EQ(str(sent[0].at("rawQuery")), "#gtk");
    EXPECT_EQ(str(sent[0].at("product")), tab.product);
    // A result tab sends an empty cursor with its first page, whereas the user search leaves the
    // key out.
    EXPECT_EQ(str(sent[0].at("cursor")), "");
    EXPECT_EQ(str(sent[0].at("querySource")), "typed_query");  // the table's own variables stay
    EXPECT_EQ(str(sent[1].at("cursor")), bottom);
    EXPECT_EQ(str(sent[1].at("product")), tab.product);
  }
}

// Goes through every kind of search with nothing to look for: a result tab, the user search, the
// tweet search with an empty text, and the tweet search with a filter that builds no query. Each
// must end as "no data" or stay there, and none may send a request.
TEST_F(SearchRequestsTest, AnEmptyQueryAsksForNothing) {
  keep(latestTimelineProvider(""));
  ASSERT_TRUE(testing::runUntil([&] { return container->read(latestTimelineProvider("")).isNoData(); }));
  keep(userSearchProvider);
  launch(container->read(userSearchProvider.notifier()).search(""));
  ASSERT_TRUE(testing::runUntil([&] {
    return container->read(userSearchProvider).is<timeline::PaginatedUsersState::NoData>();
  }));
  auto& tweets = container->read(tweetSearchProvider.notifier());
  keep(tweetSearchProvider);
  launch(tweets.search("", std::string()));
  ASSERT_TRUE(testing::runUntil([&] { return container->read(tweetSearchProvider).as<TweetSearchNoData>(); }));
  TweetSearchFilterData nothing;  // builds no query
  launch(tweets.search("", std::nullopt, nothing));
  // The state is already "no data" from the search before, so waiting for it would prove nothing.
  // The loop is run until idle instead, and the filter in the state shows that the second search
  // was taken up.
  testing::runUntilIdle();
  EXPECT_EQ(container->read(tweetSearchProvider).filter(), nothing);
  EXPECT_TRUE(variables(kSearchPath).empty());
}

// The filter mixes what encoding could spoil: spaces, quotes, an ampersand, non-Latin text and a
// link that already holds a percent escape. The decoded "rawQuery" must equal what buildQuery()
// returned.
TEST_F(SearchRequestsTest, TheQueryReachesTheWireExactlyAsBuiltEncodedOnce) {
  service.on("GET", kSearchPath, Reply::json(searchReply("twscrape/raw_search.json")));
  TweetSearchFilterData filter;
  filter.tweetAuthor = "ada";
  filter.includesPhrases = {"cats OR dogs", "日本語", "\"exact\""};
  filter.excludesPhrases = {"spam & eggs"};
  filter.includesHashtags = {"#タグ"};
  filter.includesUrls = {"https://example.org/?a=1&b=%20"};
  const std::string query = filter.buildQuery();
  keep(tweetSearchProvider);
  launch(container->read(tweetSearchProvider.notifier()).search("", std::nullopt, filter));
  ASSERT_TRUE(testing::runUntil([&] { return container->read(tweetSearchProvider).as<TweetSearchData>(); }));
  const auto requests = service.requests();
  // Looks for the first request to the search path, since the service may have recorded requests
  // to other paths before it.
  const auto it = std::find_if(requests.begin(), requests.end(), [](const auto& r) { return r.path == kSearchPath; });
  ASSERT_NE(it, requests.end());
  const auto sent = boost::json::parse(it->queryValue("variables").value()).as_object();
  EXPECT_EQ(str(sent.at("rawQuery")), query);
  EXPECT_FALSE(sent.contains("product"));  // the tweet search asks for the service's top results
  EXPECT_EQ(str(sent.at("cursor")), "");
  // The service decodes the query string once and gets the built query back (the "%20" of the link
  // included): the client encoded it exactly once, and left nothing raw.
  EXPECT_EQ(it->query.find(' '), std::string::npos);
  EXPECT_EQ(it->query.find('"'), std::string::npos);
  // The "%" of the link's "%20" becomes "%25", giving "%2520". Encoded twice it would read
  // "%252520", which does not contain "%2520"; left raw it would stay "%20".
  EXPECT_NE(it->query.find("%2520"), std::string::npos);
}

// Both requests get the same page, so keeping the earlier tweets shows as exactly twice the first
// count. It also means that tweets with the same id are not merged.
TEST_F(SearchRequestsTest, TweetSearchPagesWithItsOwnQueryAndKeepsEarlierTweets) {
  service.on("GET", kSearchPath, Reply::json(searchReply("twscrape/raw_search.json")));
  keep(tweetSearchProvider);
  auto& search = container->read(tweetSearchProvider.notifier());
  launch(search.search("", std::string("from:ada gtk")));
  ASSERT_TRUE(testing::runUntil([&] { return container->read(tweetSearchProvider).as<TweetSearchData>(); }));
  const auto firstPage = container->read(tweetSearchProvider).tweets().size();
  ASSERT_GT(firstPage, 0u);
  ASSERT_TRUE(container->read(tweetSearchProvider).canLoadMore());
  launch(search.loadMore());
  launch(search.loadMore());  // within the second: nothing
  ASSERT_TRUE(testing::runUntil([&] {
    const auto* d = container->read(tweetSearchProvider).as<TweetSearchData>();
    return d && d->tweets.size() == 2 * firstPage;
  }));
  // Gives a wrongly sent third request the chance to appear before the requests are counted.
  testing::runUntilIdle();
  const auto sent = variables(kSearchPath);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(str(sent[1].at("rawQuery")), "from:ada gtk");
  EXPECT_EQ(str(sent[1].at("cursor")), cursorOf("twscrape/raw_search.json", "Bottom"));
}

// Two searches overlap (a filter saved while the typed query is still out): the one started last decides,
// whichever reply comes last; the older reply neither replaces its tweets nor fails the page.
TEST_F(SearchRequestsTest, TheNewestOfOverlappingTweetSearchesWins) {
  const std::string page = searchReply("twscrape/raw_search.json");
  // Both older replies are held back by the service until released: one would bring tweets, the
  // other a failure. Neither may change what the newer search has shown.
  const std::vector<std::pair<const char*, Reply>> older = {
      {"older reply", Reply::held(Reply::json(page))},
      {"older failure", Reply::held(Reply::code(403))},
  };
  for (const auto& [name, reply] : older) {
    restart();
    service.clearRequests();
    // Queued replies are handed out in order, so the older search must be the first to ask: it
    // gets the held reply and the newer one the page that comes at once.
    service.enqueue("GET", kSearchPath, reply);
    service.enqueue("GET", kSearchPath, Reply::json(page));
    keep(tweetSearchProvider);
    auto& search = container->read(tweetSearchProvider.notifier());
    launch(search.search("", std::string("older")));
    // The newer search may start only when the older request has reached the service; otherwise
    // the two could swap replies.
    ASSERT_TRUE(testing::runUntil([&] { return service.heldCount() == 1; })) << name;
    launch(search.search("", std::string("newer")));
    ASSERT_TRUE(testing::runUntil([&] { return container->read(tweetSearchProvider).as<TweetSearchData>(); }))
        << name;
    // Released only after the newer tweets are in the state, so that the older reply is certainly
    // the last to come.
    service.releaseHeld();
    ASSERT_TRUE(testing::runUntil([&] { return search.tasks().active() == 0; })) << name;
    testing::runUntilIdle();
    // Two requests show that the older search was really out and not dropped before it was sent;
    // otherwise there would be no overlap to test.
    EXPECT_EQ(variables(kSearchPath).size(), 2u) << name;
    const auto* shown = container->read(tweetSearchProvider).as<TweetSearchData>();
    ASSERT_NE(shown, nullptr) << name;
    EXPECT_EQ(shown->query, "newer") << name;
  }
}

TEST_F(SearchRequestsTest, ARefusalShowsTheServicesWordsNeverAnEmptyResult) {
  struct Refusal {
    const char* name;
    Reply reply;
    std::string message;
  };
  // The second case has a "data" object next to its errors. It is empty, and taking it for a reply
  // without tweets would show "nothing found" where the service had refused.
  const std::vector<Refusal> refusals = {
      {"errors only", Reply::errors(47, "Query is invalid"), "Query is invalid"},
      {"errors beside an empty data", Reply::json(R"({"data":{},"errors":[{"message":"Bad query","code":214}]})"),
       "Bad query"},
      {"rate limit", Reply::rateLimited(4102444800), "Rate limit exceeded"},
  };
  for (const auto& refusal : refusals) {
    restart();
    // A standing reply rather than a queued one, because three searches, the tab's, the tweet
    // search's and the user search's, must all be refused in the same way.
    service.on("GET", kSearchPath, refusal.reply);
    const auto tab = latestTimelineProvider(std::string("q ") + refusal.name);
    keep(tab);
    ASSERT_TRUE(testing::runUntil([&] { return container->read(tab).isError(); })) << refusal.name;
    EXPECT_EQ(container->read(tab).errorMessage(), refusal.message) << refusal.name;

    keep(tweetSearchProvider);
    launch(container->read(tweetSearchProvider.notifier()).search("", std::string("q")));
    ASSERT_TRUE(testing::runUntil([&] { return container->read(tweetSearchProvider).as<TweetSearchError>(); }))
        << refusal.name;
    // The error state keeps the query as well as the service's message, so the failure can be
    // matched to the search it belongs to.
    EXPECT_EQ(container->read(tweetSearchProvider).as<TweetSearchError>()->message, refusal.message);
    EXPECT_EQ(container->read(tweetSearchProvider).as<TweetSearchError>()->query, "q");

    // Only the kind of state is checked for the user search; its notifier overrides
    // onRequestError() to do nothing, and its page shows fixed words.
    keep(userSearchProvider);
    launch(container->read(userSearchProvider.notifier()).search("q"));
    ASSERT_TRUE(testing::runUntil([&] {
      return container->read(userSearchProvider).is<timeline::PaginatedUsersState::Error>();
    })) << refusal.name;
  }
}

// Follows one notifier through a full page, a further page that holds only a cursor, and a new
// search that finds no accounts.
TEST_F(SearchRequestsTest, UserSearchPagesThroughCapturedAccounts) {
  const std::string page = searchReply("twscrape/raw_followers.json");
  service.on("GET", kSearchPath, Reply::json(page));
  keep(userSearchProvider);
  auto& users = container->read(userSearchProvider.notifier());
  EXPECT_TRUE(container->read(userSearchProvider).is<timeline::PaginatedUsersState::Initial>());
  launch(users.search("ada"));
  ASSERT_TRUE(testing::runUntil([&] { return container->read(userSearchProvider).data() != nullptr; }));
  const auto firstPage = container->read(userSearchProvider).data()->size();
  EXPECT_GT(firstPage, 40u);
  // Copied into a string of its own, since the state it is read from is replaced by the next page
  // and the name is compared again after that.
  const std::string firstName = container->read(userSearchProvider).data()->front().screenName;
  EXPECT_FALSE(firstName.empty());

  // A further page with no accounts keeps the ones found and takes its cursor.
  service.enqueue("GET", kSearchPath,
                  Reply::json(R"({"data":{"search_by_raw_query":{"search_timeline":{"timeline":{"instructions":[)"
                              R"({"type":"TimelineAddEntries","entries":[{"entryId":"cursor-bottom-1","sortIndex":"1",)"
                              R"("content":{"__typename":"TimelineTimelineCursor","entryType":"TimelineTimelineCursor",)"
                              R"("cursorType":"Bottom","value":"0"}}]}]}}}}})"));
  launch(users.loadMore());
  // The count alone would be met as soon as the request is out, with the reply still to come, so
  // the state must be back to data as well.
  ASSERT_TRUE(testing::runUntil([&] { return variables(kSearchPath).size() == 2 && container->read(userSearchProvider).is<timeline::PaginatedUsersState::Data>(); }));
  const auto sent = variables(kSearchPath);
  EXPECT_EQ(str(sent[0].at("product")), "People");
  EXPECT_EQ(str(sent[0].at("rawQuery")), "ada");
  EXPECT_FALSE(sent[0].contains("cursor"));  // the first page sends no cursor at all
  EXPECT_EQ(str(sent[1].at("cursor")), cursorOf("twscrape/raw_followers.json", "Bottom"));
  // The further page had no accounts, so the count and the first name must be those of the first
  // page: an empty page is added to the list and does not replace it.
  EXPECT_EQ(container->read(userSearchProvider).data()->size(), firstPage);
  EXPECT_EQ(container->read(userSearchProvider).data()->front().screenName, firstName);
  EXPECT_FALSE(container->read(userSearchProvider).canLoadMore());  // "0" ends paging

  // A reply of tweets only has no accounts: nothing found.
  service.on("GET", kSearchPath, Reply::json(searchReply("twscrape/raw_search.json")));
  launch(users.search("tweets only"));
  // usersOfSearch finds no account in the entries of this capture and returns an empty list, which
  // on a first page becomes "no data" and not an error.
  ASSERT_TRUE(testing::runUntil([&] { return container->read(userSearchProvider).is<timeline::PaginatedUsersState::NoData>(); }));
  EXPECT_EQ(users.query(), "tweets only");
}

TEST_F(SearchRequestsTest, TrendsComeFromTheCapturedTrendingTimelineInReplyOrder) {
  // The level is raised before the provider is created, because the message checked below is
  // written while the trends load.
  log::Logger::root().setLevel(log::Level::all);
  log::Capture logs("TrendsNotifier");
  service.on("GET", kTrendsPath, Reply::json(data_test::readCapture("twscrape/raw_trends.json")));
  keep(trendsProvider);
  ASSERT_TRUE(testing::runUntil([&] { return container->read(trendsProvider).valueOrNull() != nullptr; }));
  const Trends& trends = *container->read(trendsProvider).valueOrNull();
  // The picture entry ahead of them is no trend and is passed over.
  ASSERT_EQ(trends.size(), 5u);
  EXPECT_EQ(trends[0].name, "Football Legend Kevin Keegan Dies at 75 After Cancer Battle");
  EXPECT_EQ(trends[4].name, "Spain Wins 2026 World Cup with Extra-Time Goal Over Argentina");
  ASSERT_TRUE(trends[0].trendMetadata);
  EXPECT_EQ(trends[0].trendMetadata->metaDescription, "1 day ago \u00b7 Sports \u00b7 152K posts");
  EXPECT_TRUE(logs.contains("finding trends for Worldwide"));
  const auto sent = variables(kTrendsPath);
  // Listening to the provider is enough to load the trends, and it does so once.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(str(sent[0].at("timelineId")), "VGltZWxpbmU6DAC2CwABAAAACHRyZW5kaW5nAAA=");
  // The root logger outlives this test, so its level is turned off again for those that follow.
  log::Logger::root().setLevel(log::Level::off);
}

TEST_F(SearchRequestsTest, UnknownEntriesAreSkippedAndARefusalIsAnError) {
  // Entry "x" holds a trend inside an unknown kind of entry and is skipped whole. Entry "t" gives
  // "#gtk". Of the module's three items, "a" is no trend and "c" has an empty name, so only "b"
  // counts: two trends in all, in reply order.
  const std::string odd = R"({"data":{"timeline":{"timeline":{"instructions":[{"type":"TimelineAddEntries","entries":[
    {"entryId":"x","content":{"__typename":"TimelineSomethingNew","itemContent":{"__typename":"TimelineTrend"}}},
    {"entryId":"t","content":{"__typename":"TimelineTimelineItem","itemContent":{"__typename":"TimelineTrend",
      "name":"#gtk","trend_metadata":{"meta_description":"12K posts","domain_context":"Trending in Tech"}}}},
    {"entryId":"m","content":{"__typename":"TimelineTimelineModule","items":[
      {"entryId":"a","item":{"itemContent":{"__typename":"TimelinePrompt","name":"not a trend"}}},
      {"entryId":"b","item":{"itemContent":{"__typename":"TimelineTrend","name":"#linux"}}},
      {"entryId":"c","item":{"itemContent":{"__typename":"TimelineTrend","name":""}}}]}}]}]}}}})";
  service.enqueue("GET", kTrendsPath, Reply::json(odd));
  keep(trendsProvider);
  ASSERT_TRUE(testing::runUntil([&] { return container->read(trendsProvider).valueOrNull() != nullptr; }));
  const Trends& trends = *container->read(trendsProvider).valueOrNull();
  ASSERT_EQ(trends.size(), 2u);
  EXPECT_EQ(trends[0].trendMetadata->metaDescription, "12K posts");
  EXPECT_EQ(trends[1].name, "#linux");
  // A trend without metadata is kept with the field unset; only a missing or empty name would make
  // it worthless as a search.
  EXPECT_FALSE(trends[1].trendMetadata);

  // The queued reply has been used up by the first load, so this standing one answers the reload.
  // A refused reload must turn the state into an error even though trends were loaded before.
  service.on("GET", kTrendsPath, Reply::errors(88, "Rate limit exceeded"));
  launch(container->read(trendsProvider.notifier()).loadTrends());
  ASSERT_TRUE(testing::runUntil([&] { return container->read(trendsProvider).hasError(); }));
}

TEST(TrendsLocationTest, AStoredPlaceIsReadOrWorldwideTakesItsPlace) {
  struct Case {
    const char* stored;
    std::optional<TrendsLocationData> read;
  };
  // A fractional id loses its fraction, so 2459115.9 is read as 2459115, and a country that is
  // missing or null is read as empty. A missing id, a name or id of the wrong type, an array and
  // text that is not JSON give no place at all.
  const std::vector<Case> cases = {
      {R"({"woeid":23424977,"name":"United States","placeType":"Country","country":"United States"})",
       TrendsLocationData{23424977, "United States", "Country", "United States"}},
      {R"({"woeid":2459115.9,"name":"New York","placeType":"Town"})", TrendsLocationData{2459115, "New York", "Town", {}}},
      {R"({"woeid":1,"name":"Worldwide","placeType":"Supername","country":null})",
       TrendsLocationData{1, "Worldwide", "Supername", {}}},
      {R"({"name":"No id","placeType":"Town"})", std::nullopt},
      {R"({"woeid":1,"name":7,"placeType":"Town"})", std::nullopt},
      {R"({"woeid":"1","name":"x","placeType":"Town"})", std::nullopt},
      {R"([1,2])", std::nullopt},
      {"not json", std::nullopt},
  };
  // fromJson() only reports that a text holds no place; it does not put Worldwide in its stead.
  for (const auto& c : cases) EXPECT_EQ(TrendsLocationData::fromJson(c.stored), c.read) << c.stored;
  const auto world = TrendsLocationData::worldwide();
  EXPECT_EQ(TrendsLocationData::fromJson(world.toJson()), world);
  // Compares the exact text, so the order of the fields and the empty country written as "" are
  // part of what is kept.
  EXPECT_EQ(world.toJson(), R"({"woeid":1,"name":"Worldwide","placeType":"Supername","country":""})");
}

// The place is written to the preferences before restart(), and the fresh container must pick it
// up from there.
TEST_F(SearchRequestsTest, TheStoredPlaceNamesTheTrendsLoad) {
  log::Logger::root().setLevel(log::Level::all);
  log::Capture logs("TrendsNotifier");
  (void)container->read(preferencesProvider(std::nullopt))
      .setString(kTrendsLocationKey, TrendsLocationData{23424829, "Germany", "Country", "Germany"}.toJson());
  restart();  // read once, when first used
  service.on("GET", kTrendsPath, Reply::json(data_test::readCapture("twscrape/raw_trends.json")));
  keep(trendsProvider);
  // The captured reply is the same whatever the place, so the trends themselves could not tell;
  // the log line and the provider's id do.
  ASSERT_TRUE(testing::runUntil([&] { return logs.contains("finding trends for Germany"); }));
  EXPECT_EQ(container->read(userTrendsLocationProvider).woeid, 23424829);
  log::Logger::root().setLevel(log::Level::off);
}

}  // namespace
}  // namespace murmel::search
