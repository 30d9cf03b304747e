#pragma once
// The JSON bodies of the GraphQL POST operations, each built from its model's defaults plus the values
// the caller names. A body's "queryId" always keeps its model default, whatever the operation table
// says: the request path takes the table's id, the body never does.
//
//   const auto body = tarvix::homeTimelineBody(cursor, visibleTweetIds);
//   std::string json = tarvix::standardSerializers().encode(body);  // keys in wire order

#include <string>
#include <vector>

#include "tarvix/model/models.h"

namespace tarvix {

// HomeTimeline: `cursor` is "" for the first page; `seenTweetIds` are the ids on screen, in order.
[[nodiscard]] PostHomeTimelineRequest homeTimelineBody(std::string cursor, std::vector<std::string> seenTweetIds);
// HomeLatestTimeline (the following timeline): "seenTweetIds" always goes out empty.
[[nodiscard]] PostHomeLatestTimelineRequest homeLatestTimelineBody(std::string cursor);

// The single-tweet actions; "dark_request" stays false.
[[nodiscard]] PostCreateRetweetRequest createRetweetBody(std::string tweetId);
[[nodiscard]] PostDeleteRetweetRequest deleteRetweetBody(std::string sourceTweetId);
[[nodiscard]] PostDeleteTweetRequest deleteTweetBody(std::string tweetId);
[[nodiscard]] PostFavoriteTweetRequest favoriteTweetBody(std::string tweetId);
[[nodiscard]] PostUnfavoriteTweetRequest unfavoriteTweetBody(std::string tweetId);
[[nodiscard]] CreateBookmarkRequest createBookmarkBody(std::string tweetId);
[[nodiscard]] DeleteBookmarkRequest deleteBookmarkBody(std::string tweetId);

// What a post consists of.
struct TweetDraft {
  std::string text;
  std::string attachmentUrl;          // the link of a quoted tweet; "" for none
  std::string inReplyToTweetId;       // "" when the post replies to nothing
  std::vector<std::string> mediaIds;  // uploaded media, in order
};

// The CreateTweet variables, keys in this order: "tweet_text", "attachment_url" (with an attachment
// only), "semantic_annotation_ids", "dark_request", "reply" (for a reply only), "media" (with media
// only).
[[nodiscard]] RawJson createTweetVariables(const TweetDraft& draft);
// CreateTweet: the fixed feature flags, the default id and the draft's variables.
[[nodiscard]] PostCreateTweetRequest createTweetBody(const TweetDraft& draft);

}  // namespace tarvix
