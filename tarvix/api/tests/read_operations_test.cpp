// Every read of the wrapper against the fake service, one row per operation: the request it sends
// (method, path, query keys, the merged variables and the table's features) and what the reply is
// converted into.

#include <gtest/gtest.h>

#include <functional>

#include "api_test_support.h"

namespace tarvix {
namespace {

namespace async = murmel::async;
using murmel::testing::Reply;
using namespace testjson;
using testing::ApiSession;
using testing::json;
namespace envelope = testing::envelope;

using Call = std::function<async::Task<std::string>(TarvixClient)>;

// Rows are filled by position, so the order of these members is part of the table's format: a
// member added or moved here shifts the meaning of the values in readRows.
struct ReadRow {
  const char* name;
  // Compared with the escapes still in place: the id 28_1/2?x is expected as 28_1%2F2%3Fx, so its
  // slash and question mark neither split the path nor start the query.
  std::string path;  // as sent
  // Compared as an ordered list, so a key that is added, dropped or moved fails the row.
  std::vector<std::string> queryKeys;
  // The empty string also turns off the check of "features", which a REST read does not send.
  std::string variables;  // expected "variables" (compared as JSON); "" for a REST read
  std::string reply;      // body of the fake service's answer
  Call call;
  std::string result;  // summary of the converted result
};

// Shared by the GraphQL rows except SearchTimeline, which sends "fieldToggles" as a third key and
// spells out its own list.
const std::vector<std::string> kGraphqlKeys = {"variables", "features"};

// Keeps the order in which the recorded request lists its parameters and drops the values; the
// expected lists are not alphabetical, so sorting here would break the comparison.
std::vector<std::string> keysOf(const murmel::testing::RecordedRequest& request) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : request.queryParameters) keys.push_back(key);
  return keys;
}

// Both /i/api/2 reads share the first 30 keys and the closing "ext" and differ in between:
// mentions adds one key, 32 in all, and the guide adds four, 35 in all.
std::vector<std::string> v2Keys(bool mentions) {
  std::vector<std::string> keys = {
      "include_profile_interstitial_type", "include_blocking", "include_blocked_by", "include_followed_by",
      "include_want_retweets", "include_mute_edge", "include_can_dm", "include_can_media_tag",
      "include_ext_has_nft_avatar", "include_ext_is_blue_verified", "include_ext_verified_type",
      "include_ext_profile_image_shape", "skip_status", "cards_platform", "include_cards", "include_ext_alt_text",
      "include_ext_limited_action_results", "include_quote_count", "include_reply_count", "tweet_mode",
      "include_ext_views", "include_entities", "include_user_entities", "include_ext_media_color",
      "include_ext_media_availability", "include_ext_sensitive_media_warning",
      "include_ext_trusted_friends_metadata", "send_error_codes", "simple_quoted_tweet", "count"};
  if (mentions) {
    keys.push_back("cursor");
  } else {
    keys.insert(keys.end(), {"requestContext", "candidate_source", "include_page_configuration", "entity_tokens"});
  }
  // Added after the branch because "ext" comes last in both requests; moving it into the shared
  // list above would put it before the keys of the branch.
  keys.push_back("ext");
  return keys;
}

// The query id expected here is the operation's name with a q before it, so Likes gives
// /i/api/graphql/qLikes/Likes. The test relies on the name standing after the last slash.
std::string graphqlPath(const std::string& operation) { return "/i/api/graphql/q" + operation + "/" + operation; }

// Turns a read that yields a typed page into a Call that yields its summary, so reads with
// different result types fit one table. Page has to be named at the call, as in page<TL>, because
// it cannot be deduced from a lambda.
template <class Page>
Call page(std::function<async::Task<Page>(TarvixClient)> load) {
  // A coroutine lambda does not copy its captures into the coroutine's frame: load is read through
  // the closure, which must live until the body has called it. The client is a parameter by value,
  // so the frame holds its own.
  return [load](TarvixClient client) -> async::Task<std::string> {
    auto loading = load(std::move(client));
    Page result = co_await std::move(loading);
    co_return testing::summary(result);
  };
}

// Builds the reply bodies several rows share, then the table. Each body is made to exercise one
// kind of conversion, and the expected summaries below are traced from it by hand, so a change to
// a body changes the result of each row that uses it.
std::vector<ReadRow> readRows() {
  // The plain case: tweet 1 by user 10 with a cursor at either end, summarized as "1@10 | top=T1
  // bottom=B1".
  const std::string tweets = timeline({addEntries({tweetEntry("tweet-1", tweet("1", "10")),
                                                   cursorEntry("cursor-top-1", "Top", "T1"),
                                                   cursorEntry("cursor-bottom-1", "Bottom", "B1")})});
  // One entry of each harder shape. Tweet 1 quotes 5, giving 1@10 q(5@50). In the module the first
  // tweet leads, the tombstone leaves no trace, and tweet 3, which retweets 4, becomes a reply:
  // 2@20 replies[3@30 rt(4@40)]. The user entry gives users[11]. The bottom cursor comes as an
  // item here and must still be found as D1, while the top one stays absent.
  const std::string mixed = timeline({addEntries({
      tweetEntry("tweet-1", tweet("1", "10", tweet("5", "50"))),
      moduleEntry("conversationthread-2",
                  {tweetItem(tweet("2", "20")), tweetItem(tombstone()), tweetItem(tweet("3", "30", "", tweet("4", "40")))}),
      itemEntry("user-11", userItem(user("11"))),
      itemEntry("cursor-bottom-2", cursorItem("Bottom", "D1")),
  })});
  // A module keeps its lists together and a single item makes a group of its own, hence
  // "lists[Friends,Work]; lists[News]". There are no cursors, so both show as a dash.
  const std::string lists =
      timeline({addEntries({moduleEntry("owned-lists", {listItem("5", "Friends"), listItem("6", "Work")}),
                            itemEntry("list-7", listItem("7", "News"))})});
  // The instruction ahead of the entries carries none itself and must not disturb the reading of
  // the next one, which yields 11,12 and the bottom cursor U1.
  const std::string users = timeline({R"({"type":"TimelineClearCache"})",
                                      addEntries({itemEntry("user-11", userItem(user("11"))),
                                                  itemEntry("user-12", userItem(user("12"))),
                                                  cursorEntry("cursor-bottom-0", "Bottom", "U1")})});
  using TL = TweetListApiUtilsResponse;
  using UL = UserListApiUtilsResponse;
  // The bodies hold no 149: the remaining rate limit is reported beside the data, from the reply's
  // header, so this also checks that it reaches the result.
  const std::string tweetsResult = "1@10 | top=T1 bottom=B1 | rl=149";
  // The expected variables show the merge: "fromTable" comes from the table, the rest from the
  // call and its defaults. With no cursor given, Bookmarks, UserTweets and Followers send an
  // explicit null, while ListMembers leaves the key out.
  return {
      {"SearchTimeline", graphqlPath("SearchTimeline"), {"variables", "features", "fieldToggles"},
       R"({"count":20,"fromTable":true,"rawQuery":"cats","product":"Latest","cursor":"C1"})", envelope::search(tweets),
       page<TL>([](TarvixClient c) { return c.getTweetApi().getSearchTimeline("cats", "Latest", "C1"); }), tweetsResult},
      {"Bookmarks", graphqlPath("Bookmarks"), kGraphqlKeys, R"({"count":40,"fromTable":true,"cursor":null})",
       envelope::bookmarks(mixed), page<TL>([](TarvixClient c) { return c.getTweetApi().getBookmarks(std::nullopt); }),
       "1@10 q(5@50); 2@20 replies[3@30 rt(4@40)]; users[11] | top=- bottom=D1 | rl=149"},
      {"Likes (2024 form)", graphqlPath("Likes"), kGraphqlKeys,
       R"({"count":40,"fromTable":true,"userId":"7","cursor":"C2"})", envelope::userTweets(tweets, "timeline_v2"),
       page<TL>([](TarvixClient c) { return c.getTweetApi().getLikes("7", "C2"); }), tweetsResult},
      {"UserTweets", graphqlPath("UserTweets"), kGraphqlKeys, R"({"count":40,"fromTable":true,"userId":"7","cursor":null})",
       envelope::userTweets(tweets), page<TL>([](TarvixClient c) { return c.getTweetApi().getUserTweets("7", std::nullopt); }),
       tweetsResult},
      {"UserMedia", graphqlPath("UserMedia"), kGraphqlKeys, R"({"count":40,"fromTable":true,"userId":"7","cursor":"C3"})",
       envelope::userTweets(tweets), page<TL>([](TarvixClient c) { return c.getTweetApi().getUserMedia("7", "C3"); }),
       tweetsResult},
      {"UserTweetsAndReplies", graphqlPath("UserTweetsAndReplies"), kGraphqlKeys,
       R"({"count":40,"fromTable":true,"userId":"7","cursor":null})", envelope::userTweets(tweets),
       page<TL>([](TarvixClient c) { return c.getTweetApi().getUserTweetsAndReplies("7", std::nullopt); }), tweetsResult},
      {"ListLatestTweetsTimeline", graphqlPath("ListLatestTweetsTimeline"), kGraphqlKeys,
       R"({"count":40,"fromTable":true,"listId":"9","cursor":"C4"})", envelope::list(tweets),
       page<TL>([](TarvixClient c) { return c.getTweetApi().getListLatestTweetsTimeline("9", "C4"); }), tweetsResult},
      {"TweetDetail", graphqlPath("TweetDetail"), kGraphqlKeys, R"({"count":20,"fromTable":true,"focalTweetId":"1"})",
       envelope::detail(mixed), page<TL>([](TarvixClient c) { return c.getTweetApi().getTweetDetail("1"); }),
       "1@10 q(5@50); 2@20 replies[3@30 rt(4@40)]; users[11] | top=- bottom=D1 | rl=149"},
      {"CombinedLists", graphqlPath("CombinedLists"), kGraphqlKeys, R"({"count":100,"fromTable":true,"userId":"7"})",
       envelope::combinedLists(lists), page<TL>([](TarvixClient c) { return c.getTweetApi().getCombinedLists("7"); }),
       "lists[Friends,Work]; lists[News] | top=- bottom=- | rl=149"},
      {"ListsManagementPageTimeline", graphqlPath("ListsManagementPageTimeline"), kGraphqlKeys,
       R"({"count":100,"fromTable":true})", envelope::listsManagement(lists),
       page<TL>([](TarvixClient c) { return c.getTweetApi().getListsManagementPageTimeline(); }),
       "lists[Friends,Work]; lists[News] | top=- bottom=- | rl=149"},
      {"UserByScreenName", graphqlPath("UserByScreenName"), kGraphqlKeys,
       R"({"count":20,"fromTable":true,"screen_name":"someone"})", R"({"data":{"user":{"result":)" + user("42", "someone") + "}}}",
       [](TarvixClient c) -> async::Task<std::string> {
         auto loading = c.getUserApi().getUserByScreenName("someone");
         UserApiUtilsResponse found = co_await std::move(loading);
         // A missing screen name would show as a question mark and fail the comparison instead of
         // throwing.
         co_return found.data->restId + " " + found.data->legacy->screenName.value_or("?") + " | rl=" +
             std::to_string(found.header.rateLimitRemaining) + " | " + std::to_string(found.raw.response->statusCode);
       },
       "42 someone | rl=149 | 200"},
      {"UsersByRestIds", graphqlPath("UsersByRestIds"), kGraphqlKeys,
       R"({"count":20,"fromTable":true,"userIds":["1","2","3"]})",
       R"({"data":{"users":[{"result":)" + user("1") + R"(},{"result":)" + user("2") + "}]}}",
       [](TarvixClient c) -> async::Task<std::string> {
         // Three ids are asked for and the reply holds two users: the result is "1,2", with no
         // placeholder for the id that got no answer.
         auto loading = c.getUserApi().getUsersByRestIds({"1", "2", "3"});
         UsersApiUtilsResponse found = co_await std::move(loading);
         std::string out;
         for (const auto& u : *found.data) out += (out.empty() ? "" : ",") + u.restId;
         co_return out + " | rl=" + std::to_string(found.header.rateLimitRemaining);
       },
       "1,2 | rl=149"},
      {"Followers", graphqlPath("Followers"), kGraphqlKeys, R"({"count":200,"fromTable":true,"userId":"7","cursor":null})",
       envelope::follow(users), page<UL>([](TarvixClient c) { return c.getUserListApi().getFollowers("7", std::nullopt); }),
       "11,12 | top=- bottom=U1 | rl=149"},
      {"Following", graphqlPath("Following"), kGraphqlKeys, R"({"count":200,"fromTable":true,"userId":"7","cursor":"C5"})",
       envelope::follow(users), page<UL>([](TarvixClient c) { return c.getUserListApi().getFollowing("7", "C5"); }),
       "11,12 | top=- bottom=U1 | rl=149"},
      {"ListMembers", graphqlPath("ListMembers"), kGraphqlKeys, R"({"count":200,"fromTable":true,"listId":"9"})",
       envelope::members(users), page<UL>([](TarvixClient c) { return c.getUserListApi().getListMembers("9", std::nullopt); }),
       "11,12 | top=- bottom=U1 | rl=149"},
      {"AudioSpaceById", graphqlPath("AudioSpaceById"), kGraphqlKeys, R"({"count":20,"fromTable":true,"id":"1abc"})",
       R"({"data":{"audioSpace":{"metadata":{"rest_id":"1abc","state":"Running","title":"Talk"}}}})",
       [](TarvixClient c) -> async::Task<std::string> {
         auto loading = c.getSpaceApi().getAudioSpaceById("1abc");
         AudioSpaceResponse space = co_await std::move(loading);
         co_return space.data->audioSpace->metadata->title.value_or("?");
       },
       "Talk"},
      {"LiveVideoStreamStatus", "/i/api/1.1/live_video_stream/status/28_1%2F2%3Fx",
       {"client", "use_syndication_guest_id", "cookie_set_host"}, "",
       R"({"source":{"location":"https://video.example/live.m3u8","status":"LIVE"},"sessionId":"s1"})",
       [](TarvixClient c) -> async::Task<std::string> {
         // The id holds a slash and a question mark on purpose, to test its escaping as a single
         // path segment.
         auto loading = c.getV11GetApi().getLiveVideoStreamStatus("28_1/2?x");
         GetLiveVideoStreamStatusResponse status = co_await std::move(loading);
         co_return status.sessionId.value_or("?") + " " + status.source_->status.value_or("?");
       },
       "s1 LIVE"},
      {"NotificationsMentions", "/i/api/2/notifications/mentions.json", v2Keys(true), "",
       R"({"globalObjects":{"tweets":{"8":{"conversation_id_str":"8","created_at":"x","display_text_range":[],)"
       R"("entities":{"hashtags":[],"symbols":[],"urls":[],"user_mentions":[]},"favorite_count":0,"favorited":false,)"
       R"("full_text":"hi","id_str":"8","is_quote_status":false,"lang":"en","quote_count":0,"reply_count":0,)"
       R"("retweet_count":0,"retweeted":false,"user_id_str":"80"}},"users":{"80":{"entities":{},"id_str":"80"}}},)"
       R"("timeline":{"id":"m","instructions":[]}})",
       page<TL>([](TarvixClient c) { return c.getV20GetApi().getNotificationsMentions(); }), "8@80 | top=- bottom=-"},
      {"Guide", "/i/api/2/guide.json", v2Keys(false), "", R"({"timeline":{"id":"guide-1"}})",
       [](TarvixClient c) -> async::Task<std::string> {
         auto loading = c.getV20GetApi().getGuide();
         auto reply = co_await std::move(loading);
         co_return reply.data->timeline->id.value_or("?") + " " + std::to_string(reply.response.statusCode);
       },
       "guide-1 200"},
      {"FleetLineList", "/i/api/fleets/v1/fleetline", {"only_spaces"}, "", R"({"refresh_delay_secs":30,"threads":[]})",
       [](TarvixClient c) -> async::Task<std::string> {
         auto loading = c.getV1FleetsGetApi().getFleetLineList();
         auto reply = co_await std::move(loading);
         // The reply says 30, so -1 can appear only if the field was not read.
         co_return std::to_string(reply.data->refreshDelaySecs.value_or(-1));
       },
       "30"},
  };
}

TEST(ReadOperations, EachSendsItsRequestAndConvertsItsReply) {
  for (const auto& row : readRows()) {
    // A new session per row starts the request count at zero, which the check for exactly one
    // request depends on.
    ApiSession session;
    session.service.on("GET", row.path, Reply::json(row.reply));
    const auto result = testing::runRow(session, row.call, row.name);
    // Without a result there is nothing to compare, so only this row is given up and the rest of
    // the table still runs.
    if (!result) continue;
    EXPECT_EQ(*result, row.result) << row.name;
    // Exactly one request means no retry or extra call, and makes the last request the one this
    // row sent. Being an ASSERT, it ends the whole test, not just the row.
    ASSERT_EQ(session.service.requestCount(), 1u) << row.name;
    const auto request = session.service.lastRequest();
    EXPECT_EQ(request.method, "GET") << row.name;
    EXPECT_EQ(request.path, row.path) << row.name;
    EXPECT_EQ(keysOf(request), row.queryKeys) << row.name;
    // Every read carries the session's credentials.
    EXPECT_EQ(request.header("authorization"), "Bearer " + session.settings.bearerToken) << row.name;
    EXPECT_EQ(request.header("x-twitter-active-user"), "yes") << row.name;
    if (!row.variables.empty()) {
      // Both sides are parsed first, so the order of the members and the spacing do not matter.
      EXPECT_EQ(json(*request.queryValue("variables")), json(row.variables)) << row.name;
      // Takes what follows the last slash: /i/api/graphql/qLikes/Likes gives Likes, so the
      // features expected are {"feature_Likes":true}. As the flag bears the operation's name,
      // features taken from another operation's entry would fail.
      const std::string operation = row.path.substr(row.path.rfind('/') + 1);
      EXPECT_EQ(json(*request.queryValue("features")), json(R"({"feature_)" + operation + R"(":true})")) << row.name;
    }
  }
}

// The table above compares the keys of these requests; this test pins values that the caller does
// not pass.
TEST(ReadOperations, FixedParametersOfTheRestReads) {
  ApiSession session;
  // The empty object is enough for the stream status and the fleet line, whose fields may be
  // absent; mentions gets a body of its own below.
  session.service.setFallback(Reply::json("{}"));
  session.service.on("GET", "/i/api/2/notifications/mentions.json",
                     Reply::json(R"({"globalObjects":{},"timeline":{"id":"m","instructions":[]}})"));
  auto mentions = session.run(session.client.getV20GetApi().getNotificationsMentions());
  EXPECT_TRUE(mentions.tweets().empty());
  // This read returns the page without raw reply or header, which is why its row in the table has
  // no "rl" part.
  EXPECT_FALSE(mentions.raw);
  EXPECT_FALSE(mentions.header);
  auto request = session.service.lastRequest();
  // The first page sends the cursor as an empty value; an absent key would not compare equal to
  // it.
  EXPECT_EQ(request.queryValue("cursor"), "");
  EXPECT_EQ(request.queryValue("count"), "20");
  EXPECT_EQ(request.queryValue("cards_platform"), "Web-12");
  EXPECT_EQ(request.queryValue("tweet_mode"), "extended");
  EXPECT_EQ(request.queryValue("ext"),
            "mediaStats,highlightedLabel,hasNftAvatar,voiceInfo,birdwatchPivot,superFollowMetadata,unmentionInfo,editControl");

  (void)session.run(session.client.getV11GetApi().getLiveVideoStreamStatus("k"));
  // The variable holds a copy of the earlier request, so it has to be fetched again after each
  // call.
  request = session.service.lastRequest();
  EXPECT_EQ(request.queryValue("cookie_set_host"), "127.0.0.1");
  EXPECT_EQ(request.queryValue("use_syndication_guest_id"), "false");
  EXPECT_EQ(request.header("accept"), "application/json; charset=utf-8");

  (void)session.run(session.client.getV1FleetsGetApi().getFleetLineList());
  EXPECT_EQ(session.service.lastRequest().queryValue("only_spaces"), "true");
}

// The status may come as a JSON object, as a JSON string whose text is itself such an object, or
// with no body at all. The string is decoded twice: first to {"chatToken":"c2"}, then to the token
// c2. A string holding an array must fail the request.
TEST(ReadOperations, LiveStreamStatusAsTextOrWithoutBody) {
  struct Case {
    const char* name;
    Reply reply;
    // Three states: a token to find, the empty string for a read that succeeds without one, and
    // none for a read that must fail.
    std::optional<std::string> chatToken;  // none: fails
  };
  const std::vector<Case> cases = {
      {"status object", Reply::json(R"({"chatToken":"c1"})"), "c1"},
      {"status as text", Reply::json(R"("{\"chatToken\":\"c2\"}")"), "c2"},
      {"no body: every member absent", Reply::empty(), ""},
      {"text that is no object", Reply::json(R"("[1,2]")"), std::nullopt},
  };
  for (const auto& c : cases) {
    ApiSession session;
    session.service.on("GET", "/i/api/1.1/live_video_stream/status/k", c.reply);
    try {
      auto status = session.run(session.client.getV11GetApi().getLiveVideoStreamStatus("k"));
      // Reached only when the read succeeded, so a case that should have failed stops here, before
      // its empty optional is dereferenced.
      ASSERT_TRUE(c.chatToken) << c.name << ": no failure";
      EXPECT_EQ(status.chatToken.value_or(""), *c.chatToken) << c.name;
      // An absent token and an empty one look alike after value_or, so the whole status is also
      // compared with a default one to show that no member was set.
      if (c.chatToken->empty()) {
        EXPECT_EQ(status, GetLiveVideoStreamStatusResponse{}) << c.name;
      }
    } catch (const murmel::http::RequestError& error) {
      // Passes only for the case that expects a failure. Another type of exception is not caught
      // here and fails the test.
      EXPECT_FALSE(c.chatToken) << c.name << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace tarvix
