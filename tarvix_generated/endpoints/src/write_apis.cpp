/*
 * Sends the writes: GraphQL operations with a JSON body, follow and unfollow as forms, and the
 * three upload commands. GraphQL and friendship writes run in coroutines that take their strings,
 * body and client by value, so the caller's arguments need not outlive the call. The serializers
 * are held by pointer and must live until the task is done. The upload methods are plain
 * functions: they change the shared client's headers and build the request during the call, and
 * only the sending is left to the returned task.
 */
#include "tarvix/generated/endpoints/write_apis.h"

namespace tarvix {

namespace http = murmel::http;
namespace async = murmel::async;

namespace {

// `page`: a home timeline page, read for its tweet records only (Serializers::decodePage).
template <class Reply, class Request>
ReplyTask<Reply> graphqlWrite(std::shared_ptr<http::HttpClient> dio, const Serializers* serializers,
                              std::string operation, std::string pathQueryId, Request body, bool page = false) {
  auto options = writeRequestFor(*dio, fillPath("/graphql/{pathQueryId}/" + operation, "{pathQueryId}", pathQueryId),
                                 *serializers, body);
  auto sending = sendAndDecode<Reply>(dio, *serializers, std::move(options), page);
  co_return co_await std::move(sending);
}

// Shared by follow and unfollow, which differ in the path alone. The Response is returned as
// fetched, so judging its status is left to the caller.
async::Task<http::Response> friendship(std::shared_ptr<http::HttpClient> dio, std::string path, std::string userId) {
  http::Options options;
  options.method = "POST";
  // The options are assembled by hand here instead of through writeRequestFor, so the security
  // entry has to be attached explicitly; command() does the same for uploads.
  options.extra[kSecureKey] = standardSecurity();
  options.contentType = "application/x-www-form-urlencoded";
  http::RequestOptions request = dio->prepare(std::move(path), options);
  // The form has 14 fields: the same thirteen flags that open the v2 reads' query, here in
  // alphabetical order, followed by the user id.
  http::QueryParameters form;
  for (const char* field : {"include_blocked_by", "include_blocking", "include_can_dm", "include_can_media_tag",
                            "include_ext_has_nft_avatar", "include_ext_is_blue_verified",
                            "include_ext_profile_image_shape", "include_ext_verified_type", "include_followed_by",
                            "include_mute_edge", "include_profile_interstitial_type", "include_want_retweets",
                            "skip_status"}) {
    form.emplace_back(field, "1");
  }
  form.emplace_back("user_id", std::move(userId));
  request.body = http::Body::form(form);
  auto sending = dio->fetch(std::move(request));
  co_return co_await std::move(sending);
}

}  // namespace

// Defines a write whose reply is decoded whole, with graphqlWrite's page left at false. The
// operation must be the exact name in the service's path, as it is appended to it unchanged. The
// macro is undefined after its last use so that it does not leak into the code below.
#define TARVIX_GRAPHQL_WRITE(method, Reply, Request, operation)                                       \
  ReplyTask<Reply> PostApi::method(std::string pathQueryId, Request body) const {                     \
    return graphqlWrite<Reply>(dio(), &serializers(), operation, std::move(pathQueryId), std::move(body)); \
  }

// Written out rather than made by the macro because the final true asks for page decoding, which
// the macro has no parameter for. The same holds for postHomeLatestTimeline.
ReplyTask<TimelineResponse> PostApi::postHomeTimeline(std::string pathQueryId, PostHomeTimelineRequest body) const {
  return graphqlWrite<TimelineResponse>(dio(), &serializers(), "HomeTimeline", std::move(pathQueryId), std::move(body),
                                        true);
}
ReplyTask<TimelineResponse> PostApi::postHomeLatestTimeline(std::string pathQueryId,
                                                            PostHomeLatestTimelineRequest body) const {
  return graphqlWrite<TimelineResponse>(dio(), &serializers(), "HomeLatestTimeline", std::move(pathQueryId),
                                        std::move(body), true);
}
TARVIX_GRAPHQL_WRITE(postCreateTweet, CreateTweetResponse, PostCreateTweetRequest, "CreateTweet")
TARVIX_GRAPHQL_WRITE(postDeleteTweet, DeleteTweetResponse, PostDeleteTweetRequest, "DeleteTweet")
TARVIX_GRAPHQL_WRITE(postCreateRetweet, CreateRetweetResponse, PostCreateRetweetRequest, "CreateRetweet")
TARVIX_GRAPHQL_WRITE(postDeleteRetweet, DeleteRetweetResponse, PostDeleteRetweetRequest, "DeleteRetweet")
TARVIX_GRAPHQL_WRITE(postFavoriteTweet, FavoriteTweetResponseData, PostFavoriteTweetRequest, "FavoriteTweet")
TARVIX_GRAPHQL_WRITE(postUnfavoriteTweet, UnfavoriteTweetResponseData, PostUnfavoriteTweetRequest, "UnfavoriteTweet")
TARVIX_GRAPHQL_WRITE(createBookmark, CreateBookmarkResponse, CreateBookmarkRequest, "CreateBookmark")
TARVIX_GRAPHQL_WRITE(deleteBookmark, DeleteBookmarkResponse, DeleteBookmarkRequest, "DeleteBookmark")

#undef TARVIX_GRAPHQL_WRITE

async::Task<http::Response> V11PostApi::postCreateFriendships(std::string userId) const {
  return friendship(dio(), "/1.1/friendships/create.json", std::move(userId));
}

async::Task<http::Response> V11PostApi::postDestroyFriendships(std::string userId) const {
  return friendship(dio(), "/1.1/friendships/destroy.json", std::move(userId));
}

// The client moves into the base class, so the methods reach it through dio(). The upload origin
// must not end in a slash: command() joins it directly to a path that begins with one.
PostApiExtends::PostApiExtends(std::shared_ptr<http::HttpClient> dio, const Serializers& serializers,
                               std::string uploadOrigin, std::string webOrigin)
    : PostApi(std::move(dio), serializers), uploadOrigin_(std::move(uploadOrigin)), webOrigin_(std::move(webOrigin)) {}

// Although const, this changes state shared by the whole session, and does so as soon as an upload
// method is called, before its task is awaited. The headers are set ahead of prepare so that this
// request is already made with them.
http::RequestOptions PostApiExtends::command(std::string pathAndQuery, bool withReferer) const {
  // The upload host answers only requests that name the web client's origin; they stay on the client.
  dio()->options().headers.set("Origin", webOrigin_);
  // False does not remove a Referer set earlier: after an INIT it is still among the client's
  // headers when APPEND and FINALIZE are prepared.
  if (withReferer) dio()->options().headers.set("Referer", webOrigin_);
  http::Options options;
  options.method = "POST";
  options.extra[kSecureKey] = standardSecurity();
  return dio()->prepare(uploadOrigin_ + pathAndQuery, options);
}

ReplyTask<MediaUploadResponse> PostApiExtends::postMediaUploadByInit(std::string pathAndQuery) const {
  auto request = command(std::move(pathAndQuery), true);
  // command() leaves the body unset, so each upload method assigns its own afterwards.
  request.body = http::Body::json("");
  return sendAndDecode<MediaUploadResponse>(dio(), serializers(), std::move(request));
}

ReplyTask<MediaUploadResponse> PostApiExtends::postMediaUploadByFINALIZE(std::string pathAndQuery) const {
  auto request = command(std::move(pathAndQuery), false);
  request.body = http::Body::json("");
  return sendAndDecode<MediaUploadResponse>(dio(), serializers(), std::move(request));
}

namespace {

// A free coroutine taking the client and request by value: its frame owns both, so the task does
// not depend on the PostApiExtends object that started it.
async::Task<bool> append(std::shared_ptr<http::HttpClient> dio, http::RequestOptions request) {
  auto sending = dio->fetch(std::move(request));
  http::Response reply = co_await std::move(sending);
  // Only 204 counts as success; a reply with 200 gives false. An exception from fetch is not
  // caught here and passes to whoever awaits the task.
  co_return reply.statusCode == 204;
}

}  // namespace

async::Task<bool> PostApiExtends::postMediaUploadByAppend(std::string segment, std::string pathAndQuery) const {
  auto request = command(std::move(pathAndQuery), false);
  // The segment's bytes are moved into the form as the single part "media", under the fixed file
  // name "blob". The form is a local, so the body is made from it before the task is created.
  http::FormData form;
  form.addFile("media", http::FormFile{"blob", "application/octet-stream", std::move(segment)});
  // The body names its own multipart type with the boundary.
  request.body = http::Body::multipart(form);
  return append(dio(), std::move(request));
}

}  // namespace tarvix
