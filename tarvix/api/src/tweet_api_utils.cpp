/*
 * Describes each tweet-page call by its operation name, its variables, the client method and a
 * function that picks the timeline out of the decoded reply; `tweetTimeline` then sends, checks
 * and converts. Variables set here win over the table's, and those left out keep the table's
 * value. Trends take a separate path: `readTrends` sends the request through the HTTP client
 * itself and `trendsOf` reads the JSON.
 */
#include "tarvix/api/tweet_api_utils.h"

#include "tarvix/api/trends.h"
#include "tarvix/api_util/api_util.h"
#include "timeline_request.h"

namespace tarvix::api {

namespace async = murmel::async;

namespace {

// Replaces the table's count: with 20 in the table, a page of bookmarks still asks for 40. Search
// and tweet detail set no count and keep the table's.
constexpr std::int64_t kTimelineCount = 40;
// The two list overview calls take no cursor, so this is all they ask for.
constexpr std::int64_t kListOverviewCount = 100;

// No cursor gives JSON null, while an empty string is still a cursor and is sent as "".
boost::json::value cursorValue(const std::optional<std::string>& cursor) {
  return cursor ? boost::json::value(*cursor) : boost::json::value(nullptr);
}

// "userId" (or "listId"), the page size and the cursor (JSON null for the first page).
boost::json::object pagedVariables(const char* idKey, std::string id, const std::optional<std::string>& cursor) {
  return {{idKey, std::move(id)}, {"count", kTimelineCount}, {"cursor", cursorValue(cursor)}};
}

// This pick and the ones below follow every step but the last unchecked, so the decoded reply must
// hold those members. The last pointer may be null, which `requireTimeline` reports as a missing
// timeline.
const Timeline* searchTimeline(const SearchTimelineResponse& r) {
  return r.data->searchByRawQuery->searchTimeline->timeline.get();
}
const Timeline* bookmarkTimeline(const BookmarksResponse& r) { return r.data->bookmarkTimelineV2->timeline.get(); }
// The likes, tweets, media and replies calls share this pick. The name also belongs to a template
// in timeline_request.h; `&userTimeline` still resolves, because Root comes from the client method
// and only this function fits Pick<Root>.
const Timeline* userTimeline(const UserTweetsResponse& r) { return r.data->user->result->timelineV2->timeline.get(); }
const Timeline* listTimeline(const ListLatestTweetsTimelineResponse& r) {
  return r.data->list->tweetsTimeline->timeline.get();
}
const Timeline* detailTimeline(const TweetDetailResponse& r) {
  return r.data->threadedConversationWithInjectionsV2.get();
}
const Timeline* combinedListsTimeline(const CombinedListsResponse& r) {
  return r.data->user->result->timeline->timeline.get();
}
const Timeline* listsManagementTimeline(const ListsManagementPageTimelineResponse& r) {
  return r.data->viewer->listManagementTimeline->timeline.get();
}

}  // namespace

async::Task<TweetListApiUtilsResponse> TweetApiUtils::getSearchTimeline(std::string rawQuery,
                                                                        std::optional<std::string> product,
                                                                        std::optional<std::string> cursor) const {
  boost::json::object variables{{"rawQuery", std::move(rawQuery)}};
  // A key that is not given is left out, not sent as null, so the table's own value for it would
  // stay in force.
  if (product) variables["product"] = *product;
  if (cursor) variables["cursor"] = *cursor;
  return tweetTimeline(table_, api_, "SearchTimeline", std::move(variables), &TweetApi::getSearchTimeline,
                       &searchTimeline);
}

async::Task<TweetListApiUtilsResponse> TweetApiUtils::getBookmarks(std::optional<std::string> cursor) const {
  boost::json::object variables{{"count", kTimelineCount}, {"cursor", cursorValue(cursor)}};
  // The trailing `true` is `whole`, which reaches `query` inverted, as `page` = false.
  return tweetTimeline(table_, api_, "Bookmarks", std::move(variables), &TweetApi::getBookmarks, &bookmarkTimeline,
                       true);
}

// A caller that keeps the tweets as decoded must pass `stored` as true; otherwise the page is
// decoded for its tweet records alone and other members are lost.
async::Task<TweetListApiUtilsResponse> TweetApiUtils::getLikes(std::string userId, std::optional<std::string> cursor,
                                                               bool stored) const {
  return tweetTimeline(table_, api_, "Likes", pagedVariables("userId", std::move(userId), cursor), &TweetApi::getLikes,
                       &userTimeline, stored);
}

async::Task<TweetListApiUtilsResponse> TweetApiUtils::getUserTweets(std::string userId,
                                                                    std::optional<std::string> cursor,
                                                                    bool stored) const {
  return tweetTimeline(table_, api_, "UserTweets", pagedVariables("userId", std::move(userId), cursor),
                       &TweetApi::getUserTweets, &userTimeline, stored);
}

async::Task<TweetListApiUtilsResponse> TweetApiUtils::getUserMedia(std::string userId,
                                                                   std::optional<std::string> cursor) const {
  return tweetTimeline(table_, api_, "UserMedia", pagedVariables("userId", std::move(userId), cursor),
                       &TweetApi::getUserMedia, &userTimeline);
}

async::Task<TweetListApiUtilsResponse> TweetApiUtils::getUserTweetsAndReplies(std::string userId,
                                                                              std::optional<std::string> cursor) const {
  return tweetTimeline(table_, api_, "UserTweetsAndReplies", pagedVariables("userId", std::move(userId), cursor),
                       &TweetApi::getUserTweetsAndReplies, &userTimeline);
}

async::Task<TweetListApiUtilsResponse> TweetApiUtils::getListLatestTweetsTimeline(
    std::string listId, std::optional<std::string> cursor) const {
  return tweetTimeline(table_, api_, "ListLatestTweetsTimeline", pagedVariables("listId", std::move(listId), cursor),
                       &TweetApi::getListLatestTweetsTimeline, &listTimeline);
}

async::Task<TweetListApiUtilsResponse> TweetApiUtils::getTweetDetail(std::string focalTweetId,
                                                                     std::optional<std::string> cursor) const {
  // The object is built anew for each call and the table is not written to, so a first page cannot
  // inherit the cursor of an earlier call.
  boost::json::object variables{{"focalTweetId", std::move(focalTweetId)}};
  if (cursor) variables["cursor"] = *cursor;
  return tweetTimeline(table_, api_, "TweetDetail", std::move(variables), &TweetApi::getTweetDetail, &detailTimeline);
}

async::Task<TweetListApiUtilsResponse> TweetApiUtils::getCombinedLists(std::string userId) const {
  boost::json::object variables{{"count", kListOverviewCount}, {"userId", std::move(userId)}};
  return tweetTimeline(table_, api_, "CombinedLists", std::move(variables), &TweetApi::getCombinedLists,
                       &combinedListsTimeline);
}

async::Task<TweetListApiUtilsResponse> TweetApiUtils::getListsManagementPageTimeline() const {
  boost::json::object variables{{"count", kListOverviewCount}};
  return tweetTimeline(table_, api_, "ListsManagementPageTimeline", std::move(variables),
                       &TweetApi::getListsManagementPageTimeline, &listsManagementTimeline);
}

namespace {

// Parameters by value: the group may be gone before the reply comes.
async::Task<std::vector<GuideTrend>> readTrends(std::shared_ptr<const OperationTable> table, TweetApi api) {
  // Takes the steps of `query` by hand, ending in a plain response instead of a decoded body. A
  // table entry that is missing or unusable throws here, before a request is built.
  Operation entry = readOperation(*table, "GenericTimelineById");
  const boost::json::object variables{{"timelineId", kTrendingTimelineId}};
  auto query = graphqlQuery(mergeVariables(entry, variables), std::move(entry.features));
  // Only the features were moved out of `entry`, so `queryId` is still whole and can go into the
  // path.
  auto path = fillPath("/graphql/{pathQueryId}/GenericTimelineById", "{pathQueryId}", entry.queryId);
  auto options = readRequest(*api.dio(), std::move(path), std::move(query), ReadArgs{});
  auto fetching = api.dio()->fetch(std::move(options));
  const murmel::http::Response reply = co_await std::move(fetching);
  // `reply` stays in this frame while its body is parsed, and the returned trends own their
  // strings.
  co_return trendsOf(reply);
}

}  // namespace

async::Task<std::vector<GuideTrend>> TweetApiUtils::getTrends() const { return readTrends(table_, api_); }

}  // namespace tarvix::api
