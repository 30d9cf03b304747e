// Replies of the service as it really answers: errors in place of the result (with an empty or partial
// "data"), errors beside a result, users of the 2026 shape.

#include <gtest/gtest.h>

#include <functional>

#include "api_test_support.h"
#include "tarvix/operations/replies.h"

namespace tarvix {
namespace {

namespace async = murmel::async;
namespace http = murmel::http;
using murmel::testing::Reply;
using namespace testjson;
using testing::ApiSession;

// The page holds a single tweet entry, which is where the expected size of 1 in the later tests
// comes from.
const std::string kPage = timeline({addEntries({tweetEntry("tweet-1", tweet("1", "10"))})});
const std::string kUserPage = timeline({addEntries({itemEntry("user-5", userItem(user("5")))})});
// This is only the array, so each body can splice it in after its own "errors" key. The tests look
// for its message followed by "(37)" in the exception text, and for the code 37 in the raw reply.
const std::string kErrors = R"([{"message":"Authorization: Denied by access control","code":37}])";

// One read and how to call it; the call yields the number of records it got.
struct Read {
  const char* operation;
  const char* method;
  // The client is taken by value and the outcome is reduced to a count, so reads with different
  // page types fit into one table.
  std::function<async::Task<std::size_t>(TarvixClient)> call;
};

// Wraps a typed read into the common signature. The lambda below is a coroutine, and its captured
// send lives in the closure rather than in the coroutine frame. The std::function that holds it
// must therefore outlive the task. The loops keep to this by finishing session.run while the row
// is still alive.
template <class Send>
std::function<async::Task<std::size_t>(TarvixClient)> counted(Send send) {
  // The client is a parameter, so it moves into the coroutine frame and stays valid across the
  // co_await, unlike a capture.
  return [send](TarvixClient client) -> async::Task<std::size_t> {
    auto sending = send(std::move(client));
    auto page = co_await std::move(sending);
    co_return page.data->size();
  };
}

// Builds the rows afresh on each call. The arguments are placeholders, because the tests that use
// this table give every read the same fallback body. HomeTimeline is the one row sent as a POST.
std::vector<Read> reads() {
  return {
      {"UserTweets", "GET", counted([](TarvixClient c) { return c.getTweetApi().getUserTweets("7", std::nullopt); })},
      {"SearchTimeline", "GET",
       counted([](TarvixClient c) { return c.getTweetApi().getSearchTimeline("x", std::nullopt, std::nullopt); })},
      {"TweetDetail", "GET", counted([](TarvixClient c) { return c.getTweetApi().getTweetDetail("1"); })},
      {"Followers", "GET", counted([](TarvixClient c) { return c.getUserListApi().getFollowers("7", std::nullopt); })},
      {"ListMembers", "GET", counted([](TarvixClient c) { return c.getUserListApi().getListMembers("7", std::nullopt); })},
      {"UsersByRestIds", "GET", counted([](TarvixClient c) { return c.getUserApi().getUsersByRestIds({"1"}); })},
      {"HomeTimeline", "POST", counted([](TarvixClient c) { return c.getPostApi().postHomeTimeline("", {}); })},
  };
}

// Runs seven reads against three bodies, 21 combinations in all. Each must throw a RequestError
// instead of handing back an empty page, which a caller could mistake for the end of a list. The
// third body is a well-formed page with no instructions, so here it is the errors beside it that
// turn it into a refusal.
TEST(ServiceReplies, AnEmptyOrResultlessDataWithErrorsIsTheServicesRefusal) {
  // The "data" the service sends with its errors: empty, or holding the levels above the result only.
  const std::vector<std::pair<const char*, std::string>> bodies = {
      {"empty data", R"({"data":{},"errors":)" + kErrors + "}"},
      {"data without result", R"({"data":{"user":{}},"errors":)" + kErrors + "}"},
      {"empty page and errors", R"({"data":{"user":{"result":{"__typename":"User","timeline":{"timeline":{"instructions":[]}}}}},"errors":)" +
                                    kErrors + "}"},
  };
  for (const auto& read : reads()) {
    for (const auto& [shape, body] : bodies) {
      // Each combination gets its own session, so no fallback or recorded request carries over
      // from the one before.
      ApiSession session;
      // The fallback names no method or path, so the same body answers whichever operation the row
      // calls.
      session.service.setFallback(Reply::json(body));
      try {
        // The read is expected to throw here. The next line is reached only if the reply was
        // accepted, and then it reports how many records came through.
        const std::size_t records = session.run(read.call(session.client));
        ADD_FAILURE() << read.operation << " / " << shape << ": passed as a page of " << records;
      } catch (const http::RequestError& error) {
        // The reply arrived and was readable JSON, yet the refusal is classed as unknown, so
        // callers have to tell refusals apart by the message or the codes.
        EXPECT_EQ(error.kind(), http::ErrorKind::unknown) << read.operation << " / " << shape;
        // The text joins the service's message with its code in brackets, here "Authorization:
        // Denied by access control (37)".
        EXPECT_NE(std::string(error.what()).find("Authorization: Denied by access control (37)"), std::string::npos)
            << read.operation << " / " << shape << ": " << error.what();
        // Guards the dereference on the next line. A failed ASSERT returns from the whole test
        // body, so the remaining combinations would not run.
        ASSERT_TRUE(error.response()) << read.operation;
        // The exception keeps the raw reply, so the codes can be parsed out of its body again. One
        // error with code 37 gives exactly {37}.
        EXPECT_EQ(errorCodes(replyErrors(error.response()->body)), std::vector<std::int64_t>{37}) << read.operation;
      }
    }
  }
}

// The space lookup is checked apart from the table because it yields a single object and not a
// count. A "data" that is empty, missing or holds a null space is a refusal when errors come with
// it.
TEST(ServiceReplies, ASpaceReplyWithoutItsSpaceIsTheServicesRefusal) {
  // Each element is a std::string concatenation, so the list is one of strings and lives until the
  // loop ends.
  for (const std::string& body : {R"({"data":{},"errors":)" + kErrors + "}", R"({"errors":)" + kErrors + "}",
                                 R"({"data":{"audioSpace":null},"errors":)" + kErrors + "}"}) {
    ApiSession session;
    session.service.on("GET", "/i/api/graphql/qAudioSpaceById/AudioSpaceById", Reply::json(body));
    try {
      (void)session.run(session.client.getSpaceApi().getAudioSpaceById("1"));
      ADD_FAILURE() << body << ": passed";
    } catch (const http::RequestError& error) {
      EXPECT_NE(std::string(error.what()).find("(37)"), std::string::npos) << error.what();
    }
  }
  // The counterpart: the same errors beside a space that is present do not cause a throw, so the
  // presence of the result decides and not the presence of errors.
  ApiSession session;
  session.service.on("GET", "/i/api/graphql/qAudioSpaceById/AudioSpaceById",
                     Reply::json(R"({"data":{"audioSpace":{"metadata":{"rest_id":"1","state":"Running","title":"Talk"}}},"errors":)" + kErrors + "}"));
  const auto space = session.run(session.client.getSpaceApi().getAudioSpaceById("1"));
  EXPECT_TRUE(space.data && space.data->audioSpace);
}

// Without errors there is no message to quote, so only the exception type is checked. The user
// lookup by screen name treats this same body differently: there it means that the user was not
// found.
TEST(ServiceReplies, AnEmptyDataWithoutErrorsIsNoPageEither) {
  for (const auto& read : reads()) {
    ApiSession session;
    session.service.setFallback(Reply::json(R"({"data":{}})"));
    EXPECT_THROW((void)session.run(read.call(session.client)), http::RequestError) << read.operation;
  }
}

// Errors beside a result are the service's note on a partial answer: the result stands.
TEST(ServiceReplies, AResultWithErrorsKeepsTheResult) {
  // Starts with a comma because it is spliced in behind the last member of an existing object.
  const std::string partial = R"(,"errors":[{"message":"Some parts failed","code":0,"path":["x"]}])";
  // Cuts the last character, which must be the reply's outer closing brace, then adds the errors
  // and a new brace. For example {"data":{}} becomes {"data":{},"errors":[...]}. A reply with
  // trailing white space would turn into broken JSON.
  auto withErrors = [&](const std::string& reply) { return reply.substr(0, reply.size() - 1) + partial + "}"; };
  // One session serves all five reads here, so each reply is registered under its own method and
  // path instead of as a fallback.
  ApiSession session;
  session.service.on("GET", "/i/api/graphql/qUserTweets/UserTweets", Reply::json(withErrors(testing::envelope::userTweets(kPage))));
  session.service.on("GET", "/i/api/graphql/qFollowers/Followers", Reply::json(withErrors(testing::envelope::follow(kUserPage))));
  session.service.on("GET", "/i/api/graphql/qUserByScreenName/UserByScreenName",
                     Reply::json(withErrors(R"({"data":{"user":{"result":)" + user("5") + "}}}")));
  session.service.on("GET", "/i/api/graphql/qUsersByRestIds/UsersByRestIds",
                     Reply::json(withErrors(R"({"data":{"users":[{"result":)" + user("5") + "}]}}")));
  session.service.on("POST", "/i/api/graphql/qHomeTimeline/HomeTimeline", Reply::json(withErrors(testing::envelope::home(kPage))));

  EXPECT_EQ(session.run(session.client.getTweetApi().getUserTweets("7", std::nullopt)).tweets().size(), 1u);
  EXPECT_EQ(session.run(session.client.getPostApi().postHomeTimeline("", {})).tweets().size(), 1u);
  EXPECT_EQ(session.run(session.client.getUserListApi().getFollowers("7", std::nullopt)).users().size(), 1u);
  EXPECT_EQ(session.run(session.client.getUserApi().getUserByScreenName("x")).data->restId, "5");
  EXPECT_EQ(session.run(session.client.getUserApi().getUsersByRestIds({"5"})).data->size(), 1u);
}

// A lookup by screen name has three outcomes that are not exceptions: found, unavailable and
// notFound. The last two come back without data, and only the unavailable case can carry a reason.
TEST(ServiceReplies, UnavailableAndUnknownUsersAreAnswersNotFailures) {
  struct Case {
    const char* name;
    std::string body;
    UserLookup lookup;
    // Stays empty both when the service gave no reason and when the user was not found, so lookup
    // has to be read to tell these apart.
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"suspended", R"({"data":{"user":{"result":{"__typename":"UserUnavailable","reason":"Suspended","message":"User is suspended"}}}})",
       UserLookup::unavailable, "Suspended"},
      {"unavailable without reason", R"({"data":{"user":{"result":{"__typename":"UserUnavailable"}}}})",
       UserLookup::unavailable, ""},
      {"empty user", R"({"data":{"user":{}}})", UserLookup::notFound, ""},
      {"empty data", R"({"data":{}})", UserLookup::notFound, ""},
  };
  for (const auto& c : cases) {
    ApiSession session;
    session.service.on("GET", "/i/api/graphql/qUserByScreenName/UserByScreenName", Reply::json(c.body));
    const auto reply = session.run(session.client.getUserApi().getUserByScreenName("someone"));
    EXPECT_EQ(reply.lookup, c.lookup) << c.name;
    EXPECT_EQ(reply.unavailableReason, c.reason) << c.name;
    EXPECT_FALSE(reply.data) << c.name;
    // The body holds no such number; it comes from the fake reply's headers. This checks that the
    // header values are filled in even when there is no user to return.
    EXPECT_EQ(reply.header.rateLimitRemaining, 149) << c.name;
  }
  // The same shapes with the service's errors, or a result that is neither, stay failures.
  for (const char* body : {R"({"data":{"user":{}},"errors":[{"message":"Denied","code":37}]})",
                           R"({"data":{"user":{"result":{"__typename":"Tweet"}}}})", R"({"data":null})", "{}"}) {
    ApiSession session;
    session.service.on("GET", "/i/api/graphql/qUserByScreenName/UserByScreenName", Reply::json(body));
    EXPECT_THROW((void)session.run(session.client.getUserApi().getUserByScreenName("someone")), http::RequestError) << body;
  }
}

// Missing diagnostic headers must not fail a read that has its result. All four reads use the same
// check, so a change in how one of them fills its header shows up here.
TEST(ServiceReplies, RepliesWithoutDiagnosticHeadersSucceedWithThoseValuesAbsent) {
  // Builds a normal JSON reply and turns off the headers the fake otherwise adds, so the body
  // stays the same as in the passing cases.
  auto bare = [](std::string body) {
    Reply reply = Reply::json(std::move(body));
    reply.diagnosticHeaders = false;
    return reply;
  };
  ApiSession session;
  session.service.on("GET", "/i/api/graphql/qUserTweets/UserTweets", bare(testing::envelope::userTweets(kPage)));
  session.service.on("GET", "/i/api/graphql/qFollowers/Followers", bare(testing::envelope::follow(kUserPage)));
  session.service.on("GET", "/i/api/graphql/qUserByScreenName/UserByScreenName",
                     bare(R"({"data":{"user":{"result":)" + user("5") + "}}}"));
  session.service.on("GET", "/i/api/graphql/qUsersByRestIds/UsersByRestIds",
                     bare(R"({"data":{"users":[{"result":)" + user("5") + "}]}}"));
  // Absence looks different by type: the hash and the transaction id are empty, while the three
  // rate limit numbers read 0.
  auto expectAbsent = [](const ApiUtilsHeader& header, const char* what) {
    EXPECT_FALSE(header.connectionHash) << what;
    EXPECT_FALSE(header.transactionId) << what;
    EXPECT_EQ(header.rateLimitLimit, 0) << what;
    EXPECT_EQ(header.rateLimitRemaining, 0) << what;
    EXPECT_EQ(header.rateLimitReset, 0) << what;
  };
  const auto tweets = session.run(session.client.getTweetApi().getUserTweets("7", std::nullopt));
  EXPECT_EQ(tweets.tweets().size(), 1u);
  // The tweet page holds its header behind something that can be empty, so this is checked before
  // the dereference. The other replies hold theirs directly.
  ASSERT_TRUE(tweets.header);
  expectAbsent(*tweets.header, "UserTweets");
  const auto followers = session.run(session.client.getUserListApi().getFollowers("7", std::nullopt));
  EXPECT_EQ(followers.users().size(), 1u);
  expectAbsent(followers.header, "Followers");
  // The reply is a temporary that lives until the end of this full expression, so the reference to
  // its header stays valid throughout the check.
  expectAbsent(session.run(session.client.getUserApi().getUserByScreenName("x")).header, "UserByScreenName");
  expectAbsent(session.run(session.client.getUserApi().getUsersByRestIds({"5"})).header, "UsersByRestIds");

  // One header missing leaves only that value absent.
  ApiSession partial;
  // The header is in fact present but holds the text "many". A value that is no number counts as
  // absent and reads 0, and the reply still succeeds with its limit of 150 and its hash untouched.
  partial.service.on("GET", "/i/api/graphql/qUserTweets/UserTweets",
                     Reply::json(testing::envelope::userTweets(kPage)).withHeader("x-rate-limit-remaining", "many"));
  const auto page = partial.run(partial.client.getTweetApi().getUserTweets("7", std::nullopt));
  EXPECT_EQ(page.header->rateLimitRemaining, 0);
  EXPECT_EQ(page.header->rateLimitLimit, 150);
  EXPECT_TRUE(page.header->connectionHash);
}

// Each deletion is accepted under two names in "data". Dropping either name would turn a deletion
// that went through into an error for the caller.
TEST(ServiceReplies, DeletionRepliesAreReadUnderTheirRealNames) {
  struct Case {
    const char* name;
    const char* operation;
    std::string body;
    bool succeeds;
  };
  // For DeleteTweet an empty "tweet_results" already counts as success, since there is no tweet
  // left to return. The refused rows have an empty "data" with errors instead.
  const std::vector<Case> cases = {
      {"delete tweet", "DeleteTweet", R"({"data":{"delete_tweet":{"tweet_results":{}}}})", true},
      {"delete tweet, older name", "DeleteTweet", R"({"data":{"delete_retweet":{"tweet_results":{}}}})", true},
      {"delete tweet refused", "DeleteTweet", R"({"data":{},"errors":[{"message":"No status found with that ID.","code":144}]})",
       false},
      {"unretweet", "DeleteRetweet",
       R"({"data":{"unretweet":{"source_tweet_results":{"result":{"rest_id":"5","legacy":{"full_text":"hello"}}}}}})", true},
      {"unretweet, older name", "DeleteRetweet",
       R"({"data":{"create_retweet":{"retweet_results":{"result":{"rest_id":"5","legacy":{"full_text":"hello"}}}}}})", true},
      {"unretweet refused", "DeleteRetweet", R"({"data":{},"errors":[{"message":"You have not retweeted this.","code":327}]})",
       false},
  };
  for (const auto& c : cases) {
    ApiSession session;
    // Yields paths such as /i/api/graphql/qDeleteTweet/DeleteTweet, where the "q" plus the
    // operation name takes the place of the query id.
    session.service.on("POST", "/i/api/graphql/q" + std::string(c.operation) + "/" + c.operation, Reply::json(c.body));
    auto posts = session.client.getPostApi();
    try {
      if (std::string(c.operation) == "DeleteTweet") {
        auto reply = session.run(posts.postDeleteTweet("5"));
        EXPECT_TRUE(reply.data && hasResult(*reply.data)) << c.name;
      } else {
        auto reply = session.run(posts.postDeleteRetweet("5"));
        // An ASSERT is needed because the next line follows several pointers. If it fails, the
        // whole test ends and not just this row.
        ASSERT_TRUE(reply.data && hasResult(*reply.data)) << c.name;
        // Both reply names end up in the same member. Even "unretweet" with its
        // "source_tweet_results" is read through createRetweet and retweetResults, so callers need
        // only one way to the id.
        EXPECT_EQ(reply.data->data->createRetweet->retweetResults->result->restId, "5") << c.name;
      }
      // Reached only when nothing was thrown, so it fails for the rows that expect a refusal.
      EXPECT_TRUE(c.succeeds) << c.name << ": passed";
    } catch (const http::RequestError& error) {
      EXPECT_FALSE(c.succeeds) << c.name << ": " << error.what();
      // The message has to name the refused operation, for example "refused DeleteTweet", so that
      // a log line tells which write failed.
      EXPECT_NE(std::string(error.what()).find("refused " + std::string(c.operation)), std::string::npos) << error.what();
    }
  }
}

// The reply has no "legacy" object. Names and date sit under "core", and the picture, privacy and
// verification in objects of their own, yet all are expected in the legacy fields, so code reading
// those works with this shape as well.
TEST(ServiceReplies, A2026UserLookupHasItsNamesAndAvatar) {
  ApiSession session;
  session.service.on("GET", "/i/api/graphql/qUserByScreenName/UserByScreenName", Reply::json(R"({"data":{"user":{"result":{
    "__typename":"User","id":"VXNlcjo1","rest_id":"5","core":{"name":"Developers","screen_name":"XDevelopers",
    "created_at":"Sat Dec 14 04:35:55 +0000 2013"},"avatar":{"image_url":"https://pbs.twimg.com/a.jpg"},
    "privacy":{"protected":true},"verification":{"verified":true}}}}})"));
  const auto reply = session.run(session.client.getUserApi().getUserByScreenName("XDevelopers"));
  // A reference into reply, which is a named local so that it outlives the checks below.
  const UserLegacy& legacy = *reply.data->legacy;
  EXPECT_EQ(legacy.name, "Developers");
  EXPECT_EQ(legacy.screenName, "XDevelopers");
  EXPECT_EQ(legacy.createdAt, "Sat Dec 14 04:35:55 +0000 2013");
  EXPECT_EQ(legacy.profileImageUrlHttps, "https://pbs.twimg.com/a.jpg");
  // Filled from "privacy"."protected". The underscore is there because protected is a C++ keyword.
  EXPECT_TRUE(legacy.protected_);
  EXPECT_EQ(legacy.verified, true);
}

}  // namespace
}  // namespace tarvix
