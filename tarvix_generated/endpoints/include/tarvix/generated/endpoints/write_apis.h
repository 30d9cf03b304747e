#pragma once
// The write groups of the generated client: the GraphQL POST operations (PostApi), the v1.1 friendship
// form posts (V11PostApi) and the three media-upload commands (PostApiExtends).
//
//   tarvix::PostApi api(dio, tarvix::standardSerializers());
//   auto reply = co_await api.postFavoriteTweet(queryId, tarvix::favoriteTweetBody(tweetId));
//
// A GraphQL write sends its request model as the JSON body; a model that cannot be encoded fails as
// RequestError of kind unknown before anything is sent (inside the task).

#include <string>

#include "murmel/http/response.h"
#include "tarvix/generated/endpoints/read_apis.h"

namespace tarvix {

class PostApi : public ApiGroup {
 public:
  using ApiGroup::ApiGroup;
  [[nodiscard]] ReplyTask<TimelineResponse> postHomeTimeline(std::string pathQueryId,
                                                             PostHomeTimelineRequest body) const;
  [[nodiscard]] ReplyTask<TimelineResponse> postHomeLatestTimeline(std::string pathQueryId,
                                                                   PostHomeLatestTimelineRequest body) const;
  [[nodiscard]] ReplyTask<CreateTweetResponse> postCreateTweet(std::string pathQueryId, PostCreateTweetRequest body) const;
  [[nodiscard]] ReplyTask<DeleteTweetResponse> postDeleteTweet(std::string pathQueryId, PostDeleteTweetRequest body) const;
  [[nodiscard]] ReplyTask<CreateRetweetResponse> postCreateRetweet(std::string pathQueryId,
                                                                   PostCreateRetweetRequest body) const;
  [[nodiscard]] ReplyTask<DeleteRetweetResponse> postDeleteRetweet(std::string pathQueryId,
                                                                   PostDeleteRetweetRequest body) const;
  [[nodiscard]] ReplyTask<FavoriteTweetResponseData> postFavoriteTweet(std::string pathQueryId,
                                                                       PostFavoriteTweetRequest body) const;
  [[nodiscard]] ReplyTask<UnfavoriteTweetResponseData> postUnfavoriteTweet(std::string pathQueryId,
                                                                           PostUnfavoriteTweetRequest body) const;
  [[nodiscard]] ReplyTask<CreateBookmarkResponse> createBookmark(std::string pathQueryId, CreateBookmarkRequest body) const;
  [[nodiscard]] ReplyTask<DeleteBookmarkResponse> deleteBookmark(std::string pathQueryId, DeleteBookmarkRequest body) const;
};

class V11PostApi : public ApiGroup {
 public:
  using ApiGroup::ApiGroup;
  // Follow and unfollow: a URL-encoded form; the reply is not decoded.
  [[nodiscard]] murmel::async::Task<murmel::http::Response> postCreateFriendships(std::string userId) const;
  [[nodiscard]] murmel::async::Task<murmel::http::Response> postDestroyFriendships(std::string userId) const;
};

// The media-upload commands. They go to the absolute media-upload address (the API base path does not
// apply) through the session client, so its interceptors add the credentials as for every operation.
// Sending one puts "Origin" (and, for INIT, "Referer") = the web origin into the client's base headers,
// where they stay for every later request of the session: the upload host checks them.
class PostApiExtends : public PostApi {
 public:
  // `uploadOrigin` is "https://" and the media-upload host; `webOrigin` is "https://" and the web host.
  PostApiExtends(std::shared_ptr<murmel::http::HttpClient> dio, const Serializers& serializers, std::string uploadOrigin,
                 std::string webOrigin);

  // `pathAndQuery`: "/i/media/upload.json?command=..." with its values already encoded.
  [[nodiscard]] ReplyTask<MediaUploadResponse> postMediaUploadByInit(std::string pathAndQuery) const;
  // True when the service answered 204.
  [[nodiscard]] murmel::async::Task<bool> postMediaUploadByAppend(std::string segment, std::string pathAndQuery) const;
  [[nodiscard]] ReplyTask<MediaUploadResponse> postMediaUploadByFINALIZE(std::string pathAndQuery) const;

  [[nodiscard]] const std::string& uploadOrigin() const noexcept { return uploadOrigin_; }

 private:
  [[nodiscard]] murmel::http::RequestOptions command(std::string pathAndQuery, bool withReferer) const;

  std::string uploadOrigin_;
  std::string webOrigin_;
};

}  // namespace tarvix
