/*
 * Implements the read operations as thin methods over two helpers, one for GraphQL reads and one
 * for plain REST reads. Each helper builds the path and the query, has readRequest make the
 * request from the client's settings, and hands it to sendAndDecode, which yields the task for the
 * typed reply. None of these functions is a coroutine, so the request is put together during the
 * call itself and an exception from that work reaches the caller directly, not through the task. A
 * GraphQL operation's name serves twice: as the last path segment and as the key of its default
 * variables and features.
 */
#include "tarvix/generated/endpoints/read_apis.h"

#include "murmel/http/url.h"
#include "tarvix/generated/endpoints/query_defaults.h"

namespace tarvix {

namespace http = murmel::http;

namespace {

// Root is the reply type to decode into, and the operation name must be one that
// query_defaults.cpp adds to its table. The group is used only during the call; the client and the
// serializers are passed on from it.
template <class Root>
ReplyTask<Root> graphqlRead(const ApiGroup& group, std::string_view operation, GraphqlArgs args,
                            bool withFieldToggles = false) {
  // The operation is appended first, then the placeholder is filled: query id "abc" with "Likes"
  // gives /graphql/abc/Likes.
  std::string path = fillPath("/graphql/{pathQueryId}/" + std::string(operation), "{pathQueryId}", args.pathQueryId);
  std::optional<std::string> toggles;
  // Without withFieldToggles the optional stays empty, and a fieldToggles value set by the caller
  // is not sent.
  if (withFieldToggles) toggles = args.fieldToggles.value_or(defaultSearchFieldToggles());
  // value_or evaluates its argument even when the caller gave a value, so both defaults are looked
  // up on every read. An operation absent from the table thus throws std::out_of_range even if
  // variables and features were both supplied. A supplied text replaces the default whole; the two
  // are not merged.
  auto query = graphqlQuery(args.variables.value_or(defaultVariables(operation)),
                            args.features.value_or(defaultFeatures(operation)), std::move(toggles));
  auto options = readRequest(*group.dio(), std::move(path), std::move(query), std::move(args.read));
  return sendAndDecode<Root>(group.dio(), group.serializers(), std::move(options), args.page);
}

// Unlike graphqlRead it consults no defaults table: the path arrives already filled and the query
// complete. Of the ReadArgs only the headers are set, the other members keep their initial values.
template <class Root>
ReplyTask<Root> restRead(const ApiGroup& group, std::string path, http::QueryParameters query,
                         http::Headers headers = {}) {
  ReadArgs args;
  args.headers = std::move(headers);
  auto options = readRequest(*group.dio(), std::move(path), std::move(query), std::move(args));
  return sendAndDecode<Root>(group.dio(), group.serializers(), std::move(options));
}

// The fixed parameters of the two v2 reads, in the order they are sent.
http::QueryParameters v2Parameters(bool mentions) {
  // QueryParameters is filled as a list, so the order of these statements is the order sent. That
  // is why flags of equal value are spread over several loops instead of being gathered in one.
  http::QueryParameters query;
  for (const char* flag :
       {"include_profile_interstitial_type", "include_blocking", "include_blocked_by", "include_followed_by",
        "include_want_retweets", "include_mute_edge", "include_can_dm", "include_can_media_tag",
        "include_ext_has_nft_avatar", "include_ext_is_blue_verified", "include_ext_verified_type",
        "include_ext_profile_image_shape", "skip_status"}) {
    query.emplace_back(flag, "1");
  }
  // Thirteen flags precede this line. With all the shared parameters the list reaches 30 entries
  // at "count"; mentions then ends with 32 and the guide with 35, "ext" included.
  query.emplace_back("cards_platform", "Web-12");
  query.emplace_back("include_cards", "1");
  for (const char* flag : {"include_ext_alt_text", "include_ext_limited_action_results", "include_quote_count"}) {
    query.emplace_back(flag, "true");
  }
  query.emplace_back("include_reply_count", "1");
  query.emplace_back("tweet_mode", "extended");
  for (const char* flag : {"include_ext_views", "include_entities", "include_user_entities", "include_ext_media_color",
                           "include_ext_media_availability", "include_ext_sensitive_media_warning",
                           "include_ext_trusted_friends_metadata", "send_error_codes", "simple_quoted_tweet"}) {
    query.emplace_back(flag, "true");
  }
  query.emplace_back("count", "20");
  // The two endpoints differ only in this block, which has to stand between "count" and "ext" to
  // keep the order.
  if (mentions) {
    query.emplace_back("cursor", "");
  } else {
    query.emplace_back("requestContext", "launch");
    query.emplace_back("candidate_source", "trends");
    query.emplace_back("include_page_configuration", "false");
    query.emplace_back("entity_tokens", "false");
  }
  query.emplace_back("ext",
                     "mediaStats,highlightedLabel,hasNftAvatar,voiceInfo,birdwatchPivot,superFollowMetadata,"
                     "unmentionInfo,editControl");
  return query;
}

}  // namespace

// The one read that passes true for withFieldToggles: it sends the caller's toggles or, failing
// those, defaultSearchFieldToggles().
ReplyTask<SearchTimelineResponse> TweetApi::getSearchTimeline(GraphqlArgs args) const {
  return graphqlRead<SearchTimelineResponse>(*this, "SearchTimeline", std::move(args), true);
}
// Leaves withFieldToggles at false, as the GraphQL reads after it do, so only variables and
// features go into the query.
ReplyTask<BookmarksResponse> TweetApi::getBookmarks(GraphqlArgs args) const {
  return graphqlRead<BookmarksResponse>(*this, "Bookmarks", std::move(args));
}
ReplyTask<UserTweetsResponse> TweetApi::getUserTweets(GraphqlArgs args) const {
  return graphqlRead<UserTweetsResponse>(*this, "UserTweets", std::move(args));
}
// Likes, media and replies decode into the same type as a user's posts, so one reader can handle
// the four replies; only the operation name and its defaults differ.
ReplyTask<UserTweetsResponse> TweetApi::getLikes(GraphqlArgs args) const {
  return graphqlRead<UserTweetsResponse>(*this, "Likes", std::move(args));
}
ReplyTask<ListLatestTweetsTimelineResponse> TweetApi::getListLatestTweetsTimeline(GraphqlArgs args) const {
  return graphqlRead<ListLatestTweetsTimelineResponse>(*this, "ListLatestTweetsTimeline", std::move(args));
}
ReplyTask<UserTweetsResponse> TweetApi::getUserMedia(GraphqlArgs args) const {
  return graphqlRead<UserTweetsResponse>(*this, "UserMedia", std::move(args));
}
ReplyTask<UserTweetsResponse> TweetApi::getUserTweetsAndReplies(GraphqlArgs args) const {
  return graphqlRead<UserTweetsResponse>(*this, "UserTweetsAndReplies", std::move(args));
}
ReplyTask<TweetDetailResponse> TweetApi::getTweetDetail(GraphqlArgs args) const {
  return graphqlRead<TweetDetailResponse>(*this, "TweetDetail", std::move(args));
}
ReplyTask<CombinedListsResponse> TweetApi::getCombinedLists(GraphqlArgs args) const {
  return graphqlRead<CombinedListsResponse>(*this, "CombinedLists", std::move(args));
}
ReplyTask<ListsManagementPageTimelineResponse> TweetApi::getListsManagementPageTimeline(GraphqlArgs args) const {
  return graphqlRead<ListsManagementPageTimelineResponse>(*this, "ListsManagementPageTimeline", std::move(args));
}

ReplyTask<UsersResponse> UserApi::getUsersByRestIds(GraphqlArgs args) const {
  return graphqlRead<UsersResponse>(*this, "UsersByRestIds", std::move(args));
}
ReplyTask<UserResponse> UserApi::getUserByScreenName(GraphqlArgs args) const {
  return graphqlRead<UserResponse>(*this, "UserByScreenName", std::move(args));
}

ReplyTask<FollowResponse> UserListApi::getFollowing(GraphqlArgs args) const {
  return graphqlRead<FollowResponse>(*this, "Following", std::move(args));
}
ReplyTask<FollowResponse> UserListApi::getFollowers(GraphqlArgs args) const {
  return graphqlRead<FollowResponse>(*this, "Followers", std::move(args));
}
ReplyTask<ListMembersResponse> UserListApi::getListMembers(GraphqlArgs args) const {
  return graphqlRead<ListMembersResponse>(*this, "ListMembers", std::move(args));
}

ReplyTask<AudioSpaceResponse> SpaceApi::audioSpaceById(GraphqlArgs args) const {
  return graphqlRead<AudioSpaceResponse>(*this, "AudioSpaceById", std::move(args));
}

ReplyTask<GetLiveVideoStreamStatus200Response> V11GetApi::getLiveVideoStreamStatus(std::string id) const {
  // The host is taken from the client's base URL on each call, so it follows a later change of
  // that URL. A base URL that does not parse is no error here: cookie_set_host is then sent as an
  // empty string.
  const auto base = http::Url::parse(dio()->options().baseUrl);
  http::QueryParameters query{{"client", "web"},
                              {"use_syndication_guest_id", "false"},
                              {"cookie_set_host", base ? base->host : std::string()}};
  // These headers belong to this one request and are handed over through restRead; the client's
  // own headers are not touched.
  http::Headers headers;
  headers.set("Accept", "application/json; charset=utf-8");
  headers.set("Content-Type", "application/json; charset=utf-8");
  return restRead<GetLiveVideoStreamStatus200Response>(
      *this, fillPath("/1.1/live_video_stream/status/{id}", "{id}", id), std::move(query), std::move(headers));
}

ReplyTask<GetMentionsResponse> V20GetApi::getNotificationsMentions() const {
  return restRead<GetMentionsResponse>(*this, "/2/notifications/mentions.json", v2Parameters(true));
}

ReplyTask<GuideResponse> V20GetApi::getGuide() const {
  return restRead<GuideResponse>(*this, "/2/guide.json", v2Parameters(false));
}

// Needs none of the v2 parameters: its single query parameter limits the reply, and no headers are
// added.
ReplyTask<FleetLineListResponse> FleetsGetApi::getFleetLineList() const {
  return restRead<FleetLineListResponse>(*this, "/fleets/v1/fleetline", {{"only_spaces", "true"}});
}

}  // namespace tarvix
