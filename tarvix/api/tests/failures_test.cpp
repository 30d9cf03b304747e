// What the wrapper does beyond passing the HTTP client's failures on: each call works on its own copy of
// the operation's variables; replies that carry the service's errors in place of the result asked for are
// failures; the operation table is checked before anything is sent.

#include <gtest/gtest.h>

#include "api_test_support.h"
#include "tarvix/operations/replies.h"

namespace tarvix {
namespace {

namespace async = murmel::async;
namespace http = murmel::http;
using murmel::testing::Reply;
using namespace testjson;
using testing::ApiSession;
using testing::json;

// A timeline with one tweet entry, put into whichever envelope a test needs. Its instructions are
// not empty, so `requireTimeline` accepts it without asking `requireData`.
const std::string kPage = timeline({addEntries({tweetEntry("tweet-1", tweet("1", "10"))})});

// Starts `task` now; its outcome lands in the returned slot.
template <class T>
std::shared_ptr<std::optional<async::Outcome<T>>> launch(async::Task<T> task) {
  // The callback shares the slot, so it stays valid even if the test leaves early at a failed
  // ASSERT. It is empty until the call ends, which makes `has_value` the sign that it is done, and
  // a failure lands in it as an outcome too.
  auto slot = std::make_shared<std::optional<async::Outcome<T>>>();
  async::start(std::move(task), std::function<void(async::Outcome<T>)>([slot](async::Outcome<T> o) { slot->emplace(std::move(o)); }));
  return slot;
}

// Two searches are open at the same time to show that each merges into its own copy. If they wrote
// to the table's variables, the second request could carry the first one's product and cursor.
TEST(VariableMerge, OverlappingCallsEachSendOnlyTheirOwnVariables) {
  ApiSession session;
  // Taken before any call, so the last check can show that the calls left it as it was.
  const std::string tableBefore = boost::json::serialize(*session.client.placeholder());
  session.service.on("GET", "/i/api/graphql/qSearchTimeline/SearchTimeline", Reply::held(Reply::json(testing::envelope::search(kPage))));
  auto tweets = session.client.getTweetApi();
  auto first = launch(tweets.getSearchTimeline("cats", "Latest", "C1"));
  auto second = launch(tweets.getSearchTimeline("dogs", std::nullopt, std::nullopt));
  // Both requests must have arrived before either is answered; otherwise the calls might run one
  // after the other and the test would say nothing about overlap.
  ASSERT_TRUE(murmel::testing::runUntil([&] { return session.service.heldCount() == 2; }));
  session.service.releaseHeld();
  ASSERT_TRUE(murmel::testing::runUntil([&] { return first->has_value() && second->has_value(); }));
  EXPECT_TRUE((*first)->ok());
  EXPECT_TRUE((*second)->ok());

  const auto requests = session.service.requests();
  ASSERT_EQ(requests.size(), 2u);
  // `count` and `fromTable` come from the table and the rest from the call; search has no count of
  // its own, so 20 stays.
  EXPECT_EQ(json(*requests[0].queryValue("variables")),
            json(R"({"count":20,"fromTable":true,"rawQuery":"cats","product":"Latest","cursor":"C1"})"));
  // The absent product and cursor are missing keys here, not nulls.
  EXPECT_EQ(json(*requests[1].queryValue("variables")), json(R"({"count":20,"fromTable":true,"rawQuery":"dogs"})"));
  EXPECT_EQ(boost::json::serialize(*session.client.placeholder()), tableBefore);
}

// Each call with a cursor is followed by a first page of the same operation, whose request must
// not show that cursor.
TEST(VariableMerge, AFirstPageAfterPagingSendsNoCursor) {
  ApiSession session;
  session.service.on("GET", "/i/api/graphql/qTweetDetail/TweetDetail", Reply::json(testing::envelope::detail(kPage)));
  session.service.on("GET", "/i/api/graphql/qListMembers/ListMembers",
                     Reply::json(testing::envelope::members(timeline({}))));
  (void)session.run(session.client.getTweetApi().getTweetDetail("1", "C9"));
  (void)session.run(session.client.getTweetApi().getTweetDetail("2"));
  // A member list whose timeline has no instructions is an empty page, not a failure.
  (void)session.run(session.client.getUserListApi().getListMembers("8", "C8"));
  auto members = session.run(session.client.getUserListApi().getListMembers("9", std::nullopt));
  EXPECT_TRUE(members.users().empty());
  EXPECT_FALSE(members.cursor.top || members.cursor.bottom);
  const auto requests = session.service.requests();
  ASSERT_EQ(requests.size(), 4u);
  // Requests 1 and 3, counted from zero, are the two calls without a cursor.
  EXPECT_EQ(json(*requests[1].queryValue("variables")), json(R"({"count":20,"fromTable":true,"focalTweetId":"2"})"));
  // The call's own count of 200 has replaced the table's 20, while `fromTable` is kept.
  EXPECT_EQ(json(*requests[3].queryValue("variables")), json(R"({"count":200,"fromTable":true,"listId":"9"})"));
}

// With no ids, `userIds` must still be sent, as []. The empty `users` that comes back is an answer
// and not a failure, because the reply holds its data.
TEST(VariableMerge, AnEmptyIdListIsSentAsAnEmptyArray) {
  ApiSession session;
  session.service.on("GET", "/i/api/graphql/qUsersByRestIds/UsersByRestIds", Reply::json(R"({"data":{"users":[]}})"));
  auto users = session.run(session.client.getUserApi().getUsersByRestIds({}));
  EXPECT_TRUE(users.data->empty());
  EXPECT_EQ(json(*session.service.lastRequest().queryValue("variables")).at("userIds"), boost::json::array());
}

// Runs `call` and expects the wrapper's reply failure: kind unknown, the reply attached, the service's
// message in the text.
template <class T>
void expectRefused(ApiSession& session, async::Task<T> call, const std::string& message, const char* what) {
  try {
    (void)session.run(std::move(call));
    // Reached only when nothing was thrown. An exception of another type is not caught here and
    // fails the test by itself.
    ADD_FAILURE() << what << ": succeeded";
  } catch (const http::RequestError& error) {
    EXPECT_EQ(error.kind(), http::ErrorKind::unknown) << what;
    // ASSERT, because the next lines dereference the response. It ends only this helper, so the
    // calling test goes on with its next check.
    ASSERT_TRUE(error.response()) << what;
    // Status 200 shows that the refusal was found in the body and not in the HTTP status.
    EXPECT_EQ(error.response()->statusCode, 200) << what;
    EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << what << ": " << error.what();
  }
}

// The same errors-only body goes to tweet pages, a user page, both user lookups and a call sent by
// POST, since each of these reaches its check by a different route.
TEST(ErrorOnlyReplies, ReadsThatCarryOnlyErrorsFail) {
  const std::string errors = R"({"errors":[{"message":"Rate limit exceeded","code":88}]})";
  ApiSession session;
  for (const char* operation : {"UserTweets", "Followers", "UserByScreenName", "UsersByRestIds", "SearchTimeline"}) {
    session.service.on("GET", "/i/api/graphql/q" + std::string(operation) + "/" + operation, Reply::json(errors));
  }
  // Registered apart from the loop because the home timeline is requested with POST.
  session.service.on("POST", "/i/api/graphql/qHomeTimeline/HomeTimeline", Reply::json(errors));
  // This check also pins the code, which follows the message in brackets; the ones below look for
  // the message alone.
  expectRefused(session, session.client.getTweetApi().getUserTweets("7", std::nullopt), "Rate limit exceeded (88)", "UserTweets");
  expectRefused(session, session.client.getTweetApi().getSearchTimeline("x", std::nullopt, std::nullopt), "Rate limit exceeded", "SearchTimeline");
  expectRefused(session, session.client.getUserListApi().getFollowers("7", std::nullopt), "Rate limit exceeded", "Followers");
  // This must not come back as an unknown name: `userMissing` gives none for a reply with service
  // errors, so the failure is passed on.
  expectRefused(session, session.client.getUserApi().getUserByScreenName("x"), "Rate limit exceeded", "UserByScreenName");
  expectRefused(session, session.client.getUserApi().getUsersByRestIds({"1"}), "Rate limit exceeded", "UsersByRestIds");
  expectRefused(session, session.client.getPostApi().postHomeTimeline("", {}), "Rate limit exceeded", "HomeTimeline");
}

TEST(ErrorOnlyReplies, WritesRefusedByTheServiceFailWithTheirCodes) {
  struct Case {
    const char* operation;
    std::string reply;
    std::function<async::Task<std::string>(TarvixClient)> call;
    std::int64_t code;
  };
  // Gives calls with different reply types the one signature the table needs. The text they return
  // is used only to report a call that succeeded when it should not have.
  auto status = [](auto send) {
    // `c` is a parameter and is copied into the coroutine's frame, but `send` is a capture and
    // stays in the lambda object. That object must outlive the task; here it is held by `cases`,
    // which lasts until the test ends.
    return [send](TarvixClient c) -> async::Task<std::string> {
      auto sending = send(std::move(c));
      auto reply = co_await std::move(sending);
      co_return std::to_string(reply.response.statusCode);
    };
  };
  // The replies leave out the result in three ways: `data` as an empty object, as null, or not
  // there at all. Each must count as a refusal, so the mere presence of `data` is not enough to
  // pass.
  const std::vector<Case> cases = {
      {"DeleteTweet", R"({"data":{},"errors":[{"message":"No status found with that ID.","code":144}]})",
       status([](TarvixClient c) { return c.getPostApi().postDeleteTweet("5"); }), 144},
      {"DeleteRetweet", R"({"errors":[{"message":"You have not retweeted this.","code":327}]})",
       status([](TarvixClient c) { return c.getPostApi().postDeleteRetweet("5"); }), 327},
      {"CreateRetweet", R"({"errors":[{"message":"You have already retweeted this Tweet.","code":327}]})",
       status([](TarvixClient c) { return c.getPostApi().postCreateRetweet("5"); }), 327},
      {"FavoriteTweet", R"({"errors":[{"message":"Already liked","code":139}]})",
       status([](TarvixClient c) { return c.getPostApi().postFavoriteTweet("5"); }), 139},
      {"CreateBookmark", R"({"errors":[{"message":"Bookmark failed","code":144}]})",
       [](TarvixClient c) -> async::Task<std::string> {
         // The bookmark calls give a bool and no reply, so `status` does not fit them.
         auto sending = c.getPostApi().createBookMark("5");
         const bool done = co_await std::move(sending);
         co_return done ? "true" : "false";
       },
       144},
      {"DeleteBookmark", R"({"data":null,"errors":[{"message":"Not bookmarked","code":144}]})",
       [](TarvixClient c) -> async::Task<std::string> {
         auto sending = c.getPostApi().deleteBookMark("5");
         const bool done = co_await std::move(sending);
         co_return done ? "true" : "false";
       },
       144},
  };
  for (const auto& c : cases) {
    // A new session for each row keeps its registered reply and requests apart from the other
    // rows.
    ApiSession session;
    session.service.on("POST", "/i/api/graphql/q" + std::string(c.operation) + "/" + c.operation, Reply::json(c.reply));
    try {
      const std::string result = session.run(c.call(session.client));
      ADD_FAILURE() << c.operation << ": succeeded with " << result;
    } catch (const http::RequestError& error) {
      EXPECT_EQ(error.kind(), http::ErrorKind::unknown) << c.operation;
      ASSERT_TRUE(error.response()) << c.operation;
      // The failure must name the operation, as in "refused DeleteTweet", so its text alone tells
      // which call failed.
      EXPECT_NE(std::string(error.what()).find("refused " + std::string(c.operation)), std::string::npos) << error.what();
      // The codes the per-tweet actions look for ("already done") stay readable from the reply.
      EXPECT_EQ(errorCodes(replyErrors(error.response()->body)), std::vector<std::int64_t>{c.code}) << c.operation;
    }
  }
}

// Errors next to a result are no refusal. The reply has `delete_retweet` under `data`, so the call
// returns and `hasResult` finds it, whereas the DeleteTweet row above has an empty `data` and
// fails.
TEST(ErrorOnlyReplies, ADeletionThatSucceededIsNoFailure) {
  ApiSession session;
  session.service.on("POST", "/i/api/graphql/qDeleteTweet/DeleteTweet",
                     Reply::json(R"({"data":{"delete_retweet":{"tweet_results":{}}},"errors":[{"message":"partial","code":0}]})"));
  auto reply = session.run(session.client.getPostApi().postDeleteTweet("5"));
  EXPECT_TRUE(reply.data && hasResult(*reply.data));
}

// Three replies with status 200 that hold no answer. No bytes and a JSON null both end in
// `requireBody`; a user without a result gets past it and fails in `requireTimeline`, after
// `followTimeline` gave null.
TEST(ReplyChecks, RepliesWithoutBodyOrUserFail) {
  ApiSession session;
  session.service.on("GET", "/i/api/graphql/qUserTweets/UserTweets", Reply::empty());
  session.service.on("GET", "/i/api/graphql/qAudioSpaceById/AudioSpaceById", Reply::json("null"));
  session.service.on("GET", "/i/api/graphql/qFollowing/Following", Reply::json(R"({"data":{"user":{}}})"));
  expectRefused(session, session.client.getTweetApi().getUserTweets("7", std::nullopt), "no body", "empty body");
  expectRefused(session, session.client.getSpaceApi().getAudioSpaceById("1"), "no body", "null body");
  expectRefused(session, session.client.getUserListApi().getFollowing("7", std::nullopt), "no timeline", "no user");
}

TEST(OperationTableChecks, ProblemsOfTheTableFailBeforeAnythingIsSent) {
  // The entries are unusable for reads in four ways: no queryId, a number as queryId, an array as
  // variables, and no variables. For writes the queryId is missing or null. FavoriteTweet has a
  // good queryId and bad values for the rest.
  const std::string table = R"({
    "UserTweets": {"variables": {}},
    "Likes": {"queryId": 12, "variables": {}},
    "UserMedia": {"queryId": "qUserMedia", "variables": [1]},
    "Following": {"queryId": "qFollowing", "features": {}},
    "CreateRetweet": {"variables": {}},
    "DeleteRetweet": {"queryId": null},
    "FavoriteTweet": {"queryId": "qFavoriteTweet", "variables": [1], "features": 5}
  })";
  ApiSession session(table);
  // With a fallback, a request sent by mistake would get a reply and be counted, so the count of 0
  // below shows that the table was checked first.
  session.service.setFallback(Reply::json("{}"));
  auto tweets = session.client.getTweetApi();
  auto posts = session.client.getPostApi();
  EXPECT_THROW(session.run(tweets.getUserTweets("7", std::nullopt)), OperationTableError);
  EXPECT_THROW(session.run(tweets.getLikes("7", std::nullopt)), OperationTableError);
  EXPECT_THROW(session.run(tweets.getUserMedia("7", std::nullopt)), OperationTableError);
  EXPECT_THROW(session.run(tweets.getBookmarks(std::nullopt)), OperationTableError);  // not in the table
  // A read sends a copy of the table's variables: an entry without them cannot be sent.
  EXPECT_THROW(session.run(session.client.getUserListApi().getFollowing("7", std::nullopt)), OperationTableError);
  EXPECT_THROW(session.run(posts.postCreateRetweet("5")), OperationTableError);
  EXPECT_THROW(session.run(posts.postDeleteRetweet("5")), OperationTableError);
  // None of the seven calls above got as far as sending.
  EXPECT_EQ(session.service.requestCount(), 0u);
  // A write reads only the queryId: whatever else its entry holds does not stop it.
  session.service.on("POST", "/i/api/graphql/qFavoriteTweet/FavoriteTweet", Reply::json(R"({"data":{"favorite_tweet":"Done"}})"));
  EXPECT_EQ(session.run(posts.postFavoriteTweet("5")).data->data->favoriteTweet, "Done");
  // The one request is the favourite call, so the seven refused calls have still sent nothing.
  EXPECT_EQ(session.service.requestCount(), 1u);
}

// Features may be absent where a read's variables may not: the parameter is still sent, with null
// as its value.
TEST(OperationTableChecks, ATableWithoutFeaturesSendsNull) {
  ApiSession session(R"({"UserTweets": {"queryId": "qUserTweets", "variables": {"count": 1}}})");
  session.service.on("GET", "/i/api/graphql/qUserTweets/UserTweets", Reply::json(testing::envelope::userTweets(kPage)));
  (void)session.run(session.client.getTweetApi().getUserTweets("7", std::nullopt));
  // `queryValue` gives the text of the parameter, so this is the word null and not a missing
  // parameter.
  EXPECT_EQ(session.service.lastRequest().queryValue("features"), "null");
}

}  // namespace
}  // namespace tarvix
