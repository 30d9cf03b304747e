// Every write of the wrapper against the fake service, one row per operation: path, body (the model's
// defaults with the call's values, the default queryId beside the table's in the path) and result; then
// the friendship form posts.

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

using Call = std::function<async::Task<std::string>(TarvixClient)>;

// The result of each call is turned into text, so writes that return a page, a typed reply or a
// plain flag can share one table and one comparison.
struct WriteRow {
  const char* operation;
  std::string body;  // expected JSON body (compared as JSON)
  std::string reply;
  Call call;
  std::string result;
};

// The reply's status and whether it decoded.
template <class T>
Call sent(std::function<async::Task<TypedResponse<T>>(TarvixClient)> send) {
  // The captured send belongs to this closure and not to the coroutine frame, so the row holding
  // the Call must stay alive until the task has finished.
  return [send](TarvixClient client) -> async::Task<std::string> {
    auto sending = send(std::move(client));
    TypedResponse<T> reply = co_await std::move(sending);
    // Gives "200 decoded" or "200 empty", which separates a reply that merely arrived from one
    // whose body was understood.
    co_return std::to_string(reply.response.statusCode) + (reply.data ? " decoded" : " empty");
  };
}

// For the writes that return only whether they took effect; the row then expects "true" or
// "false".
Call flag(std::function<async::Task<bool>(TarvixClient)> send) {
  return [send](TarvixClient client) -> async::Task<std::string> {
    auto sending = send(std::move(client));
    const bool done = co_await std::move(sending);
    co_return done ? "true" : "false";
  };
}

// Turns the page into one line of text. In "1@10; 2@20 replies[3@30]" the second tweet is the
// first of its conversation module and the third is listed as its reply.
Call home(std::function<async::Task<TweetListApiUtilsResponse>(TarvixClient)> load) {
  return [load](TarvixClient client) -> async::Task<std::string> {
    auto loading = load(std::move(client));
    TweetListApiUtilsResponse page = co_await std::move(loading);
    co_return testing::summary(page);
  };
}

const std::string kHomeFeatures = R"("features":{"responsive_web_graphql_exclude_directive_enabled":true)";

// The expected bodies leave out "features", which the test removes before comparing. The two
// HomeTimeline rows show that an empty cursor and an empty list of seen tweets are sent rather
// than dropped, and that seen ids keep the caller's order. DeleteRetweet names its target
// "source_tweet_id", where the other writes on an existing tweet use "tweet_id".
std::vector<WriteRow> writeRows() {
  const std::string page = timeline({addEntries({tweetEntry("tweet-1", tweet("1", "10")),
                                                 moduleEntry("home-conversation-2", {tweetItem(tweet("2", "20")), tweetItem(tweet("3", "30"))}),
                                                 cursorEntry("cursor-top", "Top", "HT"), cursorEntry("cursor-bottom", "Bottom", "HB")})});
  // Shared by both CreateTweet rows. The four closing braces match the four objects opened before
  // the tweet.
  const std::string created = R"({"data":{"create_tweet":{"tweet_results":{"result":)" + tweet("99", "10") + "}}}}";
  return {
      {"HomeTimeline",
       R"({"queryId":"HCosKfLNW1AcOo3la3mMgg","variables":{"count":20,"cursor":"","includePromotedContent":true,)"
       R"("latestControlAvailable":true,"requestContext":"launch","seenTweetIds":[],"withCommunity":true}})",
       testing::envelope::home(page),
       home([](TarvixClient c) { return c.getPostApi().postHomeTimeline("", {}); }),
       "1@10; 2@20 replies[3@30] | top=HT bottom=HB | rl=149"},
      {"HomeTimeline",
       R"({"queryId":"HCosKfLNW1AcOo3la3mMgg","variables":{"count":20,"cursor":"HB","includePromotedContent":true,)"
       R"("latestControlAvailable":true,"requestContext":"launch","seenTweetIds":["2","1"],"withCommunity":true}})",
       testing::envelope::home(page),
       home([](TarvixClient c) { return c.getPostApi().postHomeTimeline("HB", {"2", "1"}); }),
       "1@10; 2@20 replies[3@30] | top=HT bottom=HB | rl=149"},
      {"HomeLatestTimeline",
       R"({"queryId":"zhX91JE87mWvfprhYE97xA","variables":{"count":20,"cursor":"L1","includePromotedContent":true,)"
       R"("latestControlAvailable":true,"requestContext":"launch","seenTweetIds":[]}})",
       testing::envelope::home(page), home([](TarvixClient c) { return c.getPostApi().postHomeLatestTimeline("L1"); }),
       "1@10; 2@20 replies[3@30] | top=HT bottom=HB | rl=149"},
      {"CreateTweet",
       R"({"queryId":"q88fRuxEq8t_M95MIQ53vw","variables":{"tweet_text":"hello","semantic_annotation_ids":[],"dark_request":false}})",
       created, sent<CreateTweetResponse>([](TarvixClient c) { return c.getPostApi().postCreateTweet("", "", {}, "hello"); }),
       "200 decoded"},
      {"CreateTweet",
       R"({"queryId":"q88fRuxEq8t_M95MIQ53vw","variables":{"tweet_text":"re","attachment_url":"https://x.com/a/status/5",)"
       R"("semantic_annotation_ids":[],"dark_request":false,"reply":{"in_reply_to_tweet_id":"7","exclude_reply_user_ids":[]},)"
       R"("media":{"media_entities":[{"media_id":"m2","tagged_users":[]},{"media_id":"m1","tagged_users":[]}],"possibly_sensitive":false}}})",
       created,
       sent<CreateTweetResponse>([](TarvixClient c) {
         // The order of the arguments is attachment, replied-to tweet, media ids, then text. The
         // row before passes the first three empty, and its body then has no "attachment_url",
         // "reply" or "media" at all. The media ids are sent in the order given, m2 before m1.
         return c.getPostApi().postCreateTweet("https://x.com/a/status/5", "7", {"m2", "m1"}, "re");
       }),
       "200 decoded"},
      {"DeleteTweet", R"({"queryId":"VaenaVgh5q5ih7kvyVjgtg","variables":{"dark_request":false,"tweet_id":"5"}})",
       R"({"data":{"delete_retweet":{"tweet_results":{}}}})",
       sent<DeleteTweetResponse>([](TarvixClient c) { return c.getPostApi().postDeleteTweet("5"); }), "200 decoded"},
      {"CreateRetweet", R"({"queryId":"ojPdsZsimiJrUGLR1sjUtA","variables":{"dark_request":false,"tweet_id":"5"}})",
       R"({"data":{"create_retweet":{"retweet_results":{"result":{"rest_id":"77","legacy":{"full_text":"RT"}}}}}})",
       sent<CreateRetweetResponse>([](TarvixClient c) { return c.getPostApi().postCreateRetweet("5"); }), "200 decoded"},
      {"DeleteRetweet", R"({"queryId":"iQtK4dl5hBmXewYZuEOKVw","variables":{"dark_request":false,"source_tweet_id":"5"}})",
       R"({"data":{"create_retweet":{"retweet_results":{"result":{"rest_id":"77","legacy":{"full_text":"RT"}}}}}})",
       sent<DeleteRetweetResponse>([](TarvixClient c) { return c.getPostApi().postDeleteRetweet("5"); }), "200 decoded"},
      {"FavoriteTweet", R"({"queryId":"lI07N6Otwv1PhnEgXILM7A","variables":{"dark_request":false,"tweet_id":"5"}})",
       R"({"data":{"favorite_tweet":"Done"}})",
       sent<FavoriteTweetResponseData>([](TarvixClient c) { return c.getPostApi().postFavoriteTweet("5"); }), "200 decoded"},
      {"UnfavoriteTweet", R"({"queryId":"ZYKSe-w7KEslx3JhSIk5LA","variables":{"dark_request":false,"tweet_id":"5"}})",
       R"({"data":{"unfavorite_tweet":"Done"}})",
       sent<UnfavoriteTweetResponseData>([](TarvixClient c) { return c.getPostApi().postUnfavoriteTweet("5"); }),
       "200 decoded"},
      {"CreateBookmark", R"({"queryId":"aoDbu3RHznuiSkQ9aNM67Q","variables":{"tweet_id":"5"}})",
       R"({"data":{"tweet_bookmark_put":"Done"}})", flag([](TarvixClient c) { return c.getPostApi().createBookMark("5"); }),
       "true"},
      {"DeleteBookmark", R"({"queryId":"Wlmlj2-xzyS1GN3a6cj-mQ","variables":{"tweet_id":"5"}})",
       R"({"data":{"tweet_bookmark_delete":"DONE"}})",
       flag([](TarvixClient c) { return c.getPostApi().deleteBookMark("5"); }), "true"},
  };
}

// Each row is checked in both directions: what the service received and what the caller got back.
TEST(WriteOperations, EachPostsItsBodyAndReturnsItsResult) {
  for (const auto& row : writeRows()) {
    ApiSession session;
    const std::string path = "/i/api/graphql/q" + std::string(row.operation) + "/" + row.operation;
    // Registered for this method and path only, so a write sent elsewhere would not get the row's
    // reply.
    session.service.on("POST", path, Reply::json(row.reply));
    const auto result = testing::runRow(session, row.call, row.operation);
    // A row without a result is passed over, so one broken operation does not hide the state of
    // the others.
    if (!result) continue;
    EXPECT_EQ(*result, row.result) << row.operation;
    // Exactly one request, so a write that was silently repeated would show up here. Being an
    // ASSERT, it also makes sure that there is a last request to read.
    ASSERT_EQ(session.service.requestCount(), 1u) << row.operation;
    const auto request = session.service.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, path) << row.operation;
    // These writes carry everything in the body, and the query stays empty.
    EXPECT_TRUE(request.queryParameters.empty()) << row.operation;
    EXPECT_EQ(request.header("content-type"), "application/json") << row.operation;
    EXPECT_EQ(request.header("authorization"), "Bearer " + session.settings.bearerToken) << row.operation;
    // The body: the expected members exactly; features are the model's defaults where it has them.
    auto body = json(request.body).as_object();
    // erase returns how many members it removed, so this one call both notes whether "features"
    // was there and takes it out of the comparison below.
    const bool hasFeatures = body.erase("features") == 1;
    // The operation is a plain character pointer, so one side is made a std::string to compare the
    // text and not the addresses.
    EXPECT_EQ(hasFeatures, row.operation == std::string("HomeTimeline") || row.operation == std::string("HomeLatestTimeline") ||
                               row.operation == std::string("CreateTweet"))
        << row.operation;
    // Equality of JSON objects ignores the order of members, while the order inside arrays counts.
    // That is why the order of the variables has a test of its own.
    EXPECT_EQ(boost::json::value(body), json(row.body)) << row.operation << ": " << request.body;
  }
}

// Reads the keys in the order they were sent. The list is compared in full, so it also shows that
// the unset optional variables are missing rather than sent as null.
TEST(WriteOperations, CreateTweetVariablesKeepTheirOrder) {
  ApiSession session;
  session.service.on("POST", "/i/api/graphql/qCreateTweet/CreateTweet",
                     Reply::json(R"({"data":{"create_tweet":{"tweet_results":{"result":)" + tweet("99", "10") + "}}}}"));
  (void)session.run(session.client.getPostApi().postCreateTweet("", "", {}, "only text"));
  std::vector<std::string> keys;
  // Kept in a local because the loop below walks through a reference into it.
  const auto body = json(session.service.lastRequest().body);
  for (const auto& [key, value] : body.at("variables").as_object()) keys.emplace_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"tweet_text", "semantic_annotation_ids", "dark_request"}));
}

// The whole word must match apart from its case, so "Done!" is false. An empty reply also gives
// false and does not throw.
TEST(WriteOperations, BookmarkFlagIsDoneInAnyLetterCase) {
  struct Case {
    Reply reply;
    bool done;
  };
  const std::vector<Case> cases = {
      {Reply::json(R"({"data":{"tweet_bookmark_put":"Done"}})"), true},
      {Reply::json(R"({"data":{"tweet_bookmark_put":"DONE"}})"), true},
      {Reply::json(R"({"data":{"tweet_bookmark_put":"done"}})"), true},
      {Reply::json(R"({"data":{"tweet_bookmark_put":"Done!"}})"), false},
      {Reply::empty(), false},
  };
  // The rows have no names, so the index identifies a failing one.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ApiSession session;
    session.service.on("POST", "/i/api/graphql/qCreateBookmark/CreateBookmark", cases[i].reply);
    EXPECT_EQ(session.run(session.client.getPostApi().createBookMark("5")), cases[i].done) << i;
  }
}

// Following and unfollowing differ only in their path; both send the same form, and both return
// the plain reply with its status.
TEST(WriteOperations, FriendshipsAreFormPostsOfFourteenFields) {
  for (const bool follow : {true, false}) {
    ApiSession session;
    const std::string path = follow ? "/i/api/1.1/friendships/create.json" : "/i/api/1.1/friendships/destroy.json";
    session.service.on("POST", path, Reply::json(R"({"id_str":"7"})"));
    auto v11 = session.client.getV11PostApi();
    // Only the chosen branch is evaluated, so a single request is sent in each round.
    auto reply = session.run(follow ? v11.postCreateFriendships("7") : v11.postDestroyFriendships("7"));
    EXPECT_EQ(reply.statusCode, 200);
    const auto request = session.service.lastRequest();
    EXPECT_EQ(request.path, path);
    EXPECT_EQ(request.header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.header("authorization"), "Bearer " + session.settings.bearerToken);
    // Compared as plain text, so the order of the fields is fixed too: they are sorted by name,
    // with twelve include flags, then skip_status, then the user's id.
    EXPECT_EQ(request.body,
              "include_blocked_by=1&include_blocking=1&include_can_dm=1&include_can_media_tag=1&"
              "include_ext_has_nft_avatar=1&include_ext_is_blue_verified=1&include_ext_profile_image_shape=1&"
              "include_ext_verified_type=1&include_followed_by=1&include_mute_edge=1&"
              "include_profile_interstitial_type=1&include_want_retweets=1&skip_status=1&user_id=7");
  }
}

}  // namespace
}  // namespace tarvix
