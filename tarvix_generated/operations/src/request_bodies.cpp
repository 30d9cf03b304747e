/*
 * Builds the request bodies for timelines, tweets, retweets, favorites and bookmarks. Most
 * functions fill the variables of a generated builder and return what build() makes of them.
 * Creating a tweet differs: its variables are assembled by hand as a JSON object and handed to the
 * builder as raw text.
 */
#include "tarvix/operations/request_bodies.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "tarvix/runtime/encode.h"

namespace tarvix {

// An empty list of seen ids is still a value that is set, unlike in homeLatestTimelineBody, which
// clears that member.
PostHomeTimelineRequest homeTimelineBody(std::string cursor, std::vector<std::string> seenTweetIds) {
  PostHomeTimelineRequestBuilder body;
  body.variables->cursor = std::move(cursor);
  body.variables->seenTweetIds = std::move(seenTweetIds);
  return body.build();
}

PostHomeLatestTimelineRequest homeLatestTimelineBody(std::string cursor) {
  PostHomeLatestTimelineRequestBuilder body;
  body.variables->cursor = std::move(cursor);
  // Leaves the member without a value, so encoding omits the key instead of writing an empty list.
  body.variables->seenTweetIds.reset();
  return body.build();
}

namespace {

// The bodies whose variables are PostCreateRetweetRequestVariables.
template <class Builder>
auto tweetActionBody(std::string tweetId) {
  // Builder cannot be deduced from the id, so each caller names it, and the return type follows
  // from its build().
  Builder body;
  body.variables->tweetId = std::move(tweetId);
  return body.build();
}

}  // namespace

PostCreateRetweetRequest createRetweetBody(std::string tweetId) {
  return tweetActionBody<PostCreateRetweetRequestBuilder>(std::move(tweetId));
}

// Does not go through tweetActionBody because its variables take the id as sourceTweetId, not
// tweetId.
PostDeleteRetweetRequest deleteRetweetBody(std::string sourceTweetId) {
  PostDeleteRetweetRequestBuilder body;
  body.variables->sourceTweetId = std::move(sourceTweetId);
  return body.build();
}

PostDeleteTweetRequest deleteTweetBody(std::string tweetId) {
  return tweetActionBody<PostDeleteTweetRequestBuilder>(std::move(tweetId));
}

PostFavoriteTweetRequest favoriteTweetBody(std::string tweetId) {
  return tweetActionBody<PostFavoriteTweetRequestBuilder>(std::move(tweetId));
}

PostUnfavoriteTweetRequest unfavoriteTweetBody(std::string tweetId) {
  return tweetActionBody<PostUnfavoriteTweetRequestBuilder>(std::move(tweetId));
}

CreateBookmarkRequest createBookmarkBody(std::string tweetId) {
  return tweetActionBody<CreateBookmarkRequestBuilder>(std::move(tweetId));
}

DeleteBookmarkRequest deleteBookmarkBody(std::string tweetId) {
  return tweetActionBody<DeleteBookmarkRequestBuilder>(std::move(tweetId));
}

// Text, annotations and dark_request are written even for an empty draft; attachment, reply and
// media appear only when the draft has them. Text "hi" in reply to "7" gives
// {"tweet_text":"hi","semantic_annotation_ids":[],"dark_request":false,"reply":{"in_reply_to_tweet_id":"7","exclude_reply_user_ids":[]}}.
RawJson createTweetVariables(const TweetDraft& draft) {
  boost::json::object variables;
  variables["tweet_text"] = draft.text;
  if (!draft.attachmentUrl.empty()) variables["attachment_url"] = draft.attachmentUrl;
  variables["semantic_annotation_ids"] = boost::json::array();
  variables["dark_request"] = false;
  if (!draft.inReplyToTweetId.empty()) {
    boost::json::object reply;
    reply["in_reply_to_tweet_id"] = draft.inReplyToTweetId;
    reply["exclude_reply_user_ids"] = boost::json::array();
    variables["reply"] = std::move(reply);
  }
  if (!draft.mediaIds.empty()) {
    boost::json::array entities;
    // One entity per media id, in the draft's order, each with its own empty tagged_users list.
    for (const auto& id : draft.mediaIds) {
      boost::json::object entity;
      entity["media_id"] = id;
      entity["tagged_users"] = boost::json::array();
      entities.push_back(std::move(entity));
    }
    boost::json::object media;
    media["media_entities"] = std::move(entities);
    media["possibly_sensitive"] = false;
    variables["media"] = std::move(media);
  }
  return RawJson(codec::toText(boost::json::value(std::move(variables))));
}

PostCreateTweetRequest createTweetBody(const TweetDraft& draft) {
  PostCreateTweetRequestBuilder body;
  // Replaces the variables as a whole, so a new key for this request belongs in
  // createTweetVariables.
  body.variables = createTweetVariables(draft);
  return body.build();
}

}  // namespace tarvix
