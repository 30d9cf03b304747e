/*
 * Builds the body of each GraphQL write and sends it through a few shared coroutine templates.
 * Each public method picks an operation name, a body and a PostApi member function, and send()
 * looks up the operation's queryId and makes the call. The other helpers await that reply and add
 * one step: homePage converts it to a tweet page, sendRequiringResult rejects an answer of errors
 * alone, and bookmark reduces it to a bool. The operation name is both the table key and the name
 * used in failures, so it must match the table exactly.
 */
#include "tarvix/api/post_api_utils.h"

#include "tarvix/api_util/api_util.h"
#include "tarvix/operations/replies.h"
#include "tarvix/operations/request_bodies.h"
#include "timeline_request.h"

namespace tarvix::api {

namespace async = murmel::async;
namespace http = murmel::http;

namespace {

// Pointer to a const PostApi member that takes the queryId and the request body. Request and Reply
// are deduced from it, so passing a body of another operation's type does not compile.
template <class Request, class Reply>
using Write = ReplyTask<Reply> (PostApi::*)(std::string, Request) const;

// Parameters are values because the coroutine can outlive the PostApiUtils method that started it:
// the frame keeps its own share of the table and its own api.
template <class Request, class Reply>
async::Task<TypedResponse<Reply>> send(std::shared_ptr<const OperationTable> table, PostApi api, std::string operation,
                                       Request body, Write<Request, Reply> call) {
  // Must run before the next line, which moves the operation name away. A missing entry or a
  // queryId that is not a text throws here, before the request is made.
  const std::string queryId = readQueryId(*table, operation);
  auto sending = refusedAsService((api.*call)(queryId, std::move(body)), std::move(operation));
  co_return co_await std::move(sending);
}

// DeleteTweet and DeleteRetweet decode without their result, so an answer of errors alone must be told
// from success here.
template <class Reply>
TypedResponse<Reply> requireResult(TypedResponse<Reply> reply, const std::string& operation) {
  // Throws only when there are errors and no result. A reply with both is returned as it is, and
  // so is one without a decoded body, which callers must be ready for.
  if (reply.data && reply.data->errors && !reply.data->errors->empty() && !hasResult(*reply.data)) {
    throw replyFailure(reply.response, "the service refused " + operation);
  }
  return reply;
}

// Shared by both home timelines, whose replies have the same type. It takes the task already made
// by send and checks the body and the timeline before converting.
async::Task<TweetListApiUtilsResponse> homePage(async::Task<TypedResponse<TimelineResponse>> sending) {
  TypedResponse<TimelineResponse> reply = co_await std::move(sending);
  const auto& body = requireBody(reply);
  const Timeline& timeline = requireTimeline(reply.response, body.data->home->homeTimelineUrt.get());
  // The response is moved out only now, after requireTimeline has used it. The rest of reply stays
  // in the frame, so the decoded timeline remains valid while tweetPage reads it.
  co_return tweetPage(std::make_shared<const http::Response>(std::move(reply.response)), timeline);
}

template <class Request, class Reply>
async::Task<TypedResponse<Reply>> sendRequiringResult(std::shared_ptr<const OperationTable> table, PostApi api,
                                                      std::string operation, Request body,
                                                      Write<Request, Reply> call) {
  // The operation name is copied here, not moved like the other arguments, because requireResult
  // still needs it for its message once the reply is in.
  auto sending = send(std::move(table), std::move(api), operation, std::move(body), call);
  TypedResponse<Reply> reply = co_await std::move(sending);
  co_return requireResult(std::move(reply), operation);
}

template <class Request, class Reply>
async::Task<bool> bookmark(std::shared_ptr<const OperationTable> table, PostApi api, std::string operation,
                           Request body, Write<Request, Reply> call) {
  auto sending = send(std::move(table), std::move(api), std::move(operation), std::move(body), call);
  TypedResponse<Reply> reply = co_await std::move(sending);
  // The body is tested first, so isDone is never given an absent one. An answer other than done
  // gives false without throwing, while failures raised by send still reach the caller.
  co_return reply.data && isDone(*reply.data);
}

}  // namespace

async::Task<TweetListApiUtilsResponse> PostApiUtils::postHomeTimeline(std::string cursor,
                                                                      std::vector<std::string> seenTweetIds) const {
  // The member copies of table_ and api_ go in by value, so the returned task does not refer back
  // to this object.
  return homePage(send(table_, api_, "HomeTimeline", homeTimelineBody(std::move(cursor), std::move(seenTweetIds)),
                       &PostApi::postHomeTimeline));
}

async::Task<TweetListApiUtilsResponse> PostApiUtils::postHomeLatestTimeline(std::string cursor) const {
  return homePage(send(table_, api_, "HomeLatestTimeline", homeLatestTimelineBody(std::move(cursor)),
                       &PostApi::postHomeLatestTimeline));
}

ReplyTask<CreateTweetResponse> PostApiUtils::postCreateTweet(std::string attachmentUrl, std::string inReplyToTweetId,
                                                             std::vector<std::string> mediaIds,
                                                             std::string text) const {
  // The draft gathers the four texts and lists by name, which keeps the several string arguments
  // from being swapped on the way to createTweetBody. It is local, and the body built from it is
  // what the task takes along.
  TweetDraft draft;
  draft.text = std::move(text);
  draft.attachmentUrl = std::move(attachmentUrl);
  draft.inReplyToTweetId = std::move(inReplyToTweetId);
  draft.mediaIds = std::move(mediaIds);
  return send(table_, api_, "CreateTweet", createTweetBody(draft), &PostApi::postCreateTweet);
}

ReplyTask<DeleteTweetResponse> PostApiUtils::postDeleteTweet(std::string tweetId) const {
  // Goes through sendRequiringResult and not plain send, since otherwise a refusal made of errors
  // alone would look like a successful delete.
  return sendRequiringResult(table_, api_, "DeleteTweet", deleteTweetBody(std::move(tweetId)), &PostApi::postDeleteTweet);
}

ReplyTask<CreateRetweetResponse> PostApiUtils::postCreateRetweet(std::string tweetId) const {
  return send(table_, api_, "CreateRetweet", createRetweetBody(std::move(tweetId)), &PostApi::postCreateRetweet);
}

ReplyTask<DeleteRetweetResponse> PostApiUtils::postDeleteRetweet(std::string tweetId) const {
  // Needs the same result check as DeleteTweet; creating a retweet uses plain send.
  return sendRequiringResult(table_, api_, "DeleteRetweet", deleteRetweetBody(std::move(tweetId)),
                             &PostApi::postDeleteRetweet);
}

ReplyTask<FavoriteTweetResponseData> PostApiUtils::postFavoriteTweet(std::string tweetId) const {
  return send(table_, api_, "FavoriteTweet", favoriteTweetBody(std::move(tweetId)), &PostApi::postFavoriteTweet);
}

ReplyTask<UnfavoriteTweetResponseData> PostApiUtils::postUnfavoriteTweet(std::string tweetId) const {
  return send(table_, api_, "UnfavoriteTweet", unfavoriteTweetBody(std::move(tweetId)), &PostApi::postUnfavoriteTweet);
}

async::Task<bool> PostApiUtils::createBookMark(std::string tweetId) const {
  // The reply type differs between adding and removing a bookmark, so bookmark is a template and
  // calls isDone on whichever type the member function returns.
  return bookmark(table_, api_, "CreateBookmark", createBookmarkBody(std::move(tweetId)), &PostApi::createBookmark);
}

async::Task<bool> PostApiUtils::deleteBookMark(std::string tweetId) const {
  return bookmark(table_, api_, "DeleteBookmark", deleteBookmarkBody(std::move(tweetId)), &PostApi::deleteBookmark);
}

}  // namespace tarvix::api
