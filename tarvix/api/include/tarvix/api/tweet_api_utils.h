#pragma once
// The tweet timelines of the wrapper: search, bookmarks, likes, a user's tweets, media and replies, list
// timelines, tweet detail and the list overviews. Each call takes the operation's id, variables and
// features from the session's operation table, sets its own variables over a copy of them, sends the
// query and converts the page.
//
//   auto tweets = client.getTweetApi();
//   tarvix::TweetListApiUtilsResponse page = co_await tweets.getUserTweets(userId, cursor);
//
// Page sizes: 40 for tweet timelines, 100 for the list overviews; search and tweet detail leave the
// count to the operation table. Nothing is caught: transport, status, decode and table failures reach
// the caller, and so does a reply that carries no data.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "murmel/async/task.h"
#include "tarvix/api/operation_table.h"
#include "tarvix/generated/endpoints/read_apis.h"
#include "tarvix/records/tweet.h"

namespace tarvix::api {

class TweetApiUtils {
 public:
  TweetApiUtils(TweetApi api, std::shared_ptr<const OperationTable> table)
      : api_(std::move(api)), table_(std::move(table)) {}

  // `product`: "Latest", "Photos", "Videos", "People" or none (top results).
  [[nodiscard]] murmel::async::Task<TweetListApiUtilsResponse> getSearchTimeline(
      std::string rawQuery, std::optional<std::string> product, std::optional<std::string> cursor) const;
  [[nodiscard]] murmel::async::Task<TweetListApiUtilsResponse> getBookmarks(std::optional<std::string> cursor) const;
  // `stored`: the page's tweets are kept as the signed-in account's own, so they are decoded whole; other
  // pages of tweets are decoded for their records alone (Serializers::decodePage). Bookmarks are always kept.
  [[nodiscard]] murmel::async::Task<TweetListApiUtilsResponse> getLikes(std::string userId,
                                                                        std::optional<std::string> cursor,
                                                                        bool stored = false) const;
  [[nodiscard]] murmel::async::Task<TweetListApiUtilsResponse> getUserTweets(std::string userId,
                                                                             std::optional<std::string> cursor,
                                                                             bool stored = false) const;
  [[nodiscard]] murmel::async::Task<TweetListApiUtilsResponse> getUserMedia(std::string userId,
                                                                            std::optional<std::string> cursor) const;
  [[nodiscard]] murmel::async::Task<TweetListApiUtilsResponse> getUserTweetsAndReplies(
      std::string userId, std::optional<std::string> cursor) const;
  [[nodiscard]] murmel::async::Task<TweetListApiUtilsResponse> getListLatestTweetsTimeline(
      std::string listId, std::optional<std::string> cursor) const;
  [[nodiscard]] murmel::async::Task<TweetListApiUtilsResponse> getTweetDetail(
      std::string focalTweetId, std::optional<std::string> cursor = std::nullopt) const;
  // The trends of the explore page's trending timeline ("GenericTimelineById"), in reply order.
  [[nodiscard]] murmel::async::Task<std::vector<GuideTrend>> getTrends() const;
  // The lists come as list carriers.
  [[nodiscard]] murmel::async::Task<TweetListApiUtilsResponse> getCombinedLists(std::string userId) const;
  [[nodiscard]] murmel::async::Task<TweetListApiUtilsResponse> getListsManagementPageTimeline() const;

  [[nodiscard]] const std::shared_ptr<const OperationTable>& table() const noexcept { return table_; }

 private:
  TweetApi api_;
  std::shared_ptr<const OperationTable> table_;
};

}  // namespace tarvix::api
