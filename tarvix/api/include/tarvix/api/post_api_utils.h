#pragma once
// The writes of the wrapper: the two home timelines (sent as POST), posting and deleting a tweet,
// retweet and undo, like and unlike, bookmark add and remove (PostApiUtils), and follow and unfollow
// (V11PostApiUtils). Each GraphQL write takes only the "queryId" of its operation from the table; its
// body is the request model's defaults plus the call's values.
//
// A reply that carries the service's errors instead of the result asked for fails as a RequestError of
// kind unknown whose reply is attached (so callers can read the service's codes from it).

#include <memory>
#include <string>
#include <vector>

#include "murmel/async/task.h"
#include "murmel/http/response.h"
#include "tarvix/api/operation_table.h"
#include "tarvix/generated/endpoints/write_apis.h"
#include "tarvix/records/tweet.h"

namespace tarvix::api {

class PostApiUtils {
 public:
  PostApiUtils(PostApi api, std::shared_ptr<const OperationTable> table)
      : api_(std::move(api)), table_(std::move(table)) {}

  // `cursor` is "" for the first page; `seenTweetIds` are the tweets on screen.
  [[nodiscard]] murmel::async::Task<TweetListApiUtilsResponse> postHomeTimeline(
      std::string cursor, std::vector<std::string> seenTweetIds) const;
  [[nodiscard]] murmel::async::Task<TweetListApiUtilsResponse> postHomeLatestTimeline(std::string cursor) const;

  // "" for no attachment (quoted tweet link) and no reply-to id; an empty list for no media.
  [[nodiscard]] ReplyTask<CreateTweetResponse> postCreateTweet(std::string attachmentUrl, std::string inReplyToTweetId,
                                                               std::vector<std::string> mediaIds,
                                                               std::string text) const;
  [[nodiscard]] ReplyTask<DeleteTweetResponse> postDeleteTweet(std::string tweetId) const;
  [[nodiscard]] ReplyTask<CreateRetweetResponse> postCreateRetweet(std::string tweetId) const;
  [[nodiscard]] ReplyTask<DeleteRetweetResponse> postDeleteRetweet(std::string tweetId) const;
  [[nodiscard]] ReplyTask<FavoriteTweetResponseData> postFavoriteTweet(std::string tweetId) const;
  [[nodiscard]] ReplyTask<UnfavoriteTweetResponseData> postUnfavoriteTweet(std::string tweetId) const;
  // True when the service says "done" (in any letter case); a reply without a body gives false.
  [[nodiscard]] murmel::async::Task<bool> createBookMark(std::string tweetId) const;
  [[nodiscard]] murmel::async::Task<bool> deleteBookMark(std::string tweetId) const;

 private:
  PostApi api_;
  std::shared_ptr<const OperationTable> table_;
};

class V11PostApiUtils {
 public:
  explicit V11PostApiUtils(V11PostApi api) : api_(std::move(api)) {}

  [[nodiscard]] murmel::async::Task<murmel::http::Response> postCreateFriendships(std::string userId) const {
    return api_.postCreateFriendships(std::move(userId));
  }
  [[nodiscard]] murmel::async::Task<murmel::http::Response> postDestroyFriendships(std::string userId) const {
    return api_.postDestroyFriendships(std::move(userId));
  }

 private:
  V11PostApi api_;
};

}  // namespace tarvix::api
