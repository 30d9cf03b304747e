// The replies of the tweet mutations and of the media upload: success, "already done" answers, and
// answers that carry only errors.

#include <gtest/gtest.h>

#include "model_test_support.h"
#include "tarvix/operations/replies.h"

namespace tarvix::test {
namespace {

// The retweet that is spliced into the replies below. Later tests read its rest_id "2" back, and
// its full_text is needed because a retweet's legacy part cannot be built without one.
constexpr const char* kRetweet = R"({"rest_id":"2","legacy":{"full_text":"RT @a: hi","lang":"en"},"other":1})";

// What the client makes of one reply body of one operation.
enum class Outcome { done, refused, undecodable };

// Decodes first and asks the predicate only about a reply that decoded, so a refusal means
// readable but without success. Naming Reply explicitly fixes the type of done, which lets
// &hasResult and &isDone be passed by name for several reply types.
template <class Reply>
Outcome outcomeOf(std::string_view body, bool (*done)(const Reply&)) {
  auto reply = standardSerializers().decode<Reply>(body);
  if (!reply) return Outcome::undecodable;
  return done(*reply) ? Outcome::done : Outcome::refused;
}

// The predicate for replies whose decoding is already the proof of success. With it outcomeOf can
// give done or undecodable, but not refused.
template <class Reply>
bool decoded(const Reply&) {
  return true;
}

TEST(MutationReplies, EachOperationTellsSuccessFromErrorsOnlyAnswers) {
  // The two bodies differ in their data: here it is missing, in the next one it is present but
  // empty. Both must lead to the same outcome for a given operation.
  const std::string errorsOnly = R"({"errors":[{"code":144,"message":"No status found with that ID."}]})";
  const std::string emptyData = R"({"data":{},"errors":[{"code":139,"message":"You have already favorited this status."}]})";
  struct Case {
    const char* operation;
    std::string success;
    // A plain function pointer, so that one table can hold operations with different reply types.
    // The lambdas below capture nothing and therefore convert to it.
    Outcome (*outcome)(std::string_view);
    bool decodesWithoutResult;  // the deletions; every other reply needs its result to decode
  };
  // The bookmark cases use both "Done" and "DONE", so isDone has to accept either spelling. The
  // undo of a retweet is tried here with the create_retweet shape.
  const std::vector<Case> cases = {
      {"DeleteTweet", R"({"data":{"delete_retweet":{"tweet_results":{}}}})",
       [](std::string_view b) { return outcomeOf<DeleteTweetResponse>(b, &hasResult); }, true},
      {"DeleteRetweet", std::string(R"({"data":{"create_retweet":{"retweet_results":{"result":)") + kRetweet + "}}}}",
       [](std::string_view b) { return outcomeOf<DeleteRetweetResponse>(b, &hasResult); }, true},
      {"CreateBookmark", R"({"data":{"tweet_bookmark_put":"Done"}})",
       [](std::string_view b) { return outcomeOf<CreateBookmarkResponse>(b, &isDone); }, false},
      {"DeleteBookmark", R"({"data":{"tweet_bookmark_delete":"DONE"}})",
       [](std::string_view b) { return outcomeOf<DeleteBookmarkResponse>(b, &isDone); }, false},
      {"FavoriteTweet", R"({"data":{"favorite_tweet":"Done"}})",
       [](std::string_view b) { return outcomeOf<FavoriteTweetResponseData>(b, &decoded<FavoriteTweetResponseData>); }, false},
      {"UnfavoriteTweet", R"({"data":{"unfavorite_tweet":"Done"}})",
       [](std::string_view b) { return outcomeOf<UnfavoriteTweetResponseData>(b, &decoded<UnfavoriteTweetResponseData>); }, false},
      {"CreateRetweet", std::string(R"({"data":{"create_retweet":{"retweet_results":{"result":)") + kRetweet + "}}}}",
       [](std::string_view b) { return outcomeOf<CreateRetweetResponse>(b, &decoded<CreateRetweetResponse>); }, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.outcome(c.success), Outcome::done) << c.operation;
    // Deletions decode an answer without result; everything else fails to decode it. Either way it is
    // never taken for success.
    const Outcome refused = c.decodesWithoutResult ? Outcome::refused : Outcome::undecodable;
    // With code 144 and no data, a deletion gives refused, while a bookmark reply gives
    // undecodable because its required result is missing.
    EXPECT_EQ(c.outcome(errorsOnly), refused) << c.operation;
    EXPECT_EQ(c.outcome(emptyData), refused) << c.operation;
    EXPECT_EQ(c.outcome("{}"), refused) << c.operation;
    // The "already done" codes stay readable from the raw body in both cases.
    EXPECT_EQ(replyErrors(errorsOnly).front().code, 144) << c.operation;
    // The codes are read from the body text and not from a decoded reply, so they are available
    // even when the outcome is undecodable.
    EXPECT_EQ(replyErrors(emptyData).front().code, 139) << c.operation;
  }
  // A different word is still a string, so the reply decodes and isDone turns it down. The number
  // in the next check has the wrong type and does not get as far as isDone.
  EXPECT_EQ(outcomeOf<CreateBookmarkResponse>(R"({"data":{"tweet_bookmark_put":"queued"}})", &isDone), Outcome::refused);
  EXPECT_EQ(outcomeOf<CreateBookmarkResponse>(R"({"data":{"tweet_bookmark_put":5}})", &isDone), Outcome::undecodable);
  // The word in a favorite reply is not compared with anything here, but it must still be a
  // string.
  EXPECT_EQ(outcomeOf<FavoriteTweetResponseData>(R"({"data":{"favorite_tweet":5}})", &decoded<FavoriteTweetResponseData>),
            Outcome::undecodable);
  // A body that is not JSON and one without errors both give an empty list. Callers must check for
  // that before they use front(), as the loop above can do only because its bodies carry errors.
  EXPECT_TRUE(replyErrors("not json").empty());
  EXPECT_TRUE(replyErrors(R"({"data":{}})").empty());
}

TEST(MutationReplies, TheErrorCodesOfARefusalAreKeptInOrder) {
  // The middle error has no code and the last has extra members but no message. The first is
  // skipped and the second is kept, which gives 327, 34 from three errors.
  const auto refused = decodeOk<DeleteTweetResponse>(
      R"({"errors":[{"code":327,"message":"already"},{"message":"no code"},{"code":34,"kind":"NonFatal","path":["a",0]}]})");
  EXPECT_FALSE(hasResult(refused));
  EXPECT_EQ(errorCodes(refused.errors), (std::vector<std::int64_t>{327, 34}));
  // A reply without an errors member can be passed on as it is: an unset list yields no codes.
  EXPECT_TRUE(errorCodes(std::nullopt).empty());
  // Writing a refusal back keeps the empty data object and the errors.
  EXPECT_EQ(keysOf(encode(refused)), (std::vector<std::string>{"data", "errors"}));
  EXPECT_EQ(encode(*refused.data), "{}");
}

// The service's "errors" beside a result are passed over where nothing reads them: the reply reads and
// writes back as its own members alone. Only the deletions, which decode without their result, keep them.
TEST(MutationReplies, ErrorsBesideAResultAreKeptOnlyByTheDeletions) {
  // The fragment ends in a comma because it is placed in front of a reply's first member.
  const std::string errors = R"("errors":[{"code":139,"message":"already"}],)";
  struct Case {
    const char* model;
    std::string reply;  // the reply without its errors
    // Decodes a body as the model of this row and writes it back, so the test compares text and
    // needs no common reply type.
    std::string (*written)(std::string_view);
    // The top-level keys expected in the written text, in this order. A last key of "errors" also
    // tells the loop that this model keeps them.
    std::vector<std::string> keys;
  };
  // The pointer argument just carries the type: it is null and is not dereferenced. The plus sign
  // turns the inner lambda into a plain function pointer, which is what the table stores.
  const auto via = []<class Reply>(Reply*) {
    return +[](std::string_view body) { return encode(decodeOk<Reply>(body)); };
  };
  const std::string retweet = std::string(R"({"data":{"create_retweet":{"retweet_results":{"result":)") + kRetweet + "}}}}";
  const std::string tweet =
      R"({"data":{"create_tweet":{"tweet_results":{"result":)" + readFile(fixtureDir() / "tweet_result.json") + "}}}}";
  // The plain replies, the two timelines and the media upload expect their own members alone. The
  // two deletions at the end expect "errors" after "data", although the errors come first in the
  // body.
  const std::vector<Case> cases = {
      {"CreateTweet", tweet, via(static_cast<CreateTweetResponse*>(nullptr)), {"data"}},
      {"CreateRetweet", retweet, via(static_cast<CreateRetweetResponse*>(nullptr)), {"data"}},
      {"FavoriteTweet", R"({"data":{"favorite_tweet":"Done"}})", via(static_cast<FavoriteTweetResponseData*>(nullptr)),
       {"data"}},
      {"UnfavoriteTweet", R"({"data":{"unfavorite_tweet":"Done"}})",
       via(static_cast<UnfavoriteTweetResponseData*>(nullptr)), {"data"}},
      {"CreateBookmark", R"({"data":{"tweet_bookmark_put":"Done"}})", via(static_cast<CreateBookmarkResponse*>(nullptr)),
       {"data"}},
      {"DeleteBookmark", R"({"data":{"tweet_bookmark_delete":"Done"}})",
       via(static_cast<DeleteBookmarkResponse*>(nullptr)), {"data"}},
      {"Mentions", R"({"globalObjects":{},"timeline":{"id":"t","instructions":[]}})",
       via(static_cast<GetMentionsResponse*>(nullptr)), {"globalObjects", "timeline"}},
      {"Guide", R"({"timeline":{"instructions":[]}})", via(static_cast<GuideResponse*>(nullptr)), {"timeline"}},
      {"MediaUpload", R"({"expires_after_secs":1,"media_id":2,"media_id_string":"2","media_key":"k"})",
       via(static_cast<MediaUploadResponse*>(nullptr)),
       {"expires_after_secs", "media_id", "media_id_string", "media_key"}},
      {"DeleteTweet", R"({"data":{"delete_retweet":{"tweet_results":{}}}})", via(static_cast<DeleteTweetResponse*>(nullptr)),
       {"data", "errors"}},
      {"DeleteRetweet", retweet, via(static_cast<DeleteRetweetResponse*>(nullptr)), {"data", "errors"}},
  };
  for (const auto& c : cases) {
    // Drops the reply's opening brace and puts the errors in front: {"data":1} would become
    // {"errors":[...],"data":1}. Each reply in the table therefore has to start with a brace and
    // hold at least one member.
    const std::string withErrors = "{" + errors + c.reply.substr(1);
    EXPECT_EQ(keysOf(c.written(withErrors)), c.keys) << c.model;
    // For the deletions the two texts must differ by the errors, so the comparison is made only
    // for the models that drop them.
    if (c.keys.back() != "errors") {
      EXPECT_EQ(c.written(withErrors), c.written(c.reply)) << c.model;
    }
  }
}

TEST(MutationReplies, FailuresNameEveryLevelBuiltFromNothing) {
  // The wording shows how far the JSON reached. The first case has three "Deserializing to"
  // levels, because data and delete_retweet were sent. The last starts from "{}" and goes through
  // five nested builders, from the reply down to the retweet, before the missing fullText stops
  // it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {decodeFailure<DeleteTweetResponse>(R"({"data":{"delete_retweet":{}}})"),
       "Deserializing to 'DeleteTweetResponse' failed due to: Deserializing to 'DeleteTweetResponseData' failed due to: "
       "Deserializing to 'DeleteTweetResponseResult' failed due to: Tried to construct class \"DeleteTweetResponseResult\" "
       "with null for non-nullable field \"tweetResults\"."},
      {decodeFailure<FavoriteTweetResponseData>("{}"),
       "Deserializing to 'FavoriteTweetResponseData' failed due to: Tried to build class \"FavoriteTweetResponseData\" but "
       "nested builder for field \"data\" threw: Tried to construct class \"FavoriteTweet\" with null for non-nullable "
       "field \"favoriteTweet\"."},
      {decodeFailure<CreateBookmarkResponse>(R"({"data":{}})"),
       "Deserializing to 'CreateBookmarkResponse' failed due to: Deserializing to 'CreateBookmarkResponseData' failed due "
       "to: Tried to construct class \"CreateBookmarkResponseData\" with null for non-nullable field \"tweetBookmarkPut\"."},
      {decodeFailure<CreateRetweetResponse>("{}"),
       "Deserializing to 'CreateRetweetResponse' failed due to: Tried to build class \"CreateRetweetResponse\" but nested "
       "builder for field \"data\" threw: Tried to build class \"CreateRetweetResponseData\" but nested builder for field "
       "\"createRetweet\" threw: Tried to build class \"CreateRetweetResponseResult\" but nested builder for field "
       "\"retweetResults\" threw: Tried to build class \"CreateRetweet\" but nested builder for field \"result\" threw: "
       "Tried to build class \"Retweet\" but nested builder for field \"legacy\" threw: Tried to construct class "
       "\"RetweetLegacy\" with null for non-nullable field \"fullText\"."},
  };
  for (const auto& [failure, expected] : cases) EXPECT_EQ(failure, expected);
  // The tweet has a longer chain of its own below this point, so the check covers just the step
  // where the missing result is built from nothing.
  const std::string createTweet = decodeFailure<CreateTweetResponse>(R"({"data":{"create_tweet":{"tweet_results":{}}}})");
  EXPECT_NE(createTweet.find("Tried to build class \"CreateTweet\" but nested builder for field \"result\" threw: "),
            std::string::npos)
      << createTweet;
}

TEST(MutationReplies, ThePostedTweetAndTheRawDeletionResultAreKept) {
  const std::string tweet = readFile(fixtureDir() / "tweet_result.json");
  const auto posted = decodeOk<CreateTweetResponse>(R"({"data":{"create_tweet":{"tweet_results":{"result":)" + tweet + "}}}}");
  // The id depends on the fixture file, so the test asks for a non-empty one and leaves the value
  // open. The round trip that follows compares the whole reply.
  EXPECT_FALSE(posted.data->createTweet->tweetResults->result->restId.empty());
  EXPECT_EQ(decodeOk<CreateTweetResponse>(encode(posted)), posted);

  // What counts as a deletion result is that a value is there, not what it looks like: an empty
  // object, a number, a string and an array all pass and come back as the same text.
  for (const char* raw : {"{}", "5", R"("x")", "[1,null]"}) {
    const auto deleted = decodeOk<DeleteTweetResponse>(std::string(R"({"data":{"delete_retweet":{"tweet_results":)") + raw + "}}}");
    EXPECT_TRUE(hasResult(deleted));
    EXPECT_EQ(deleted.data->deleteRetweet->tweetResults.text(), raw);
  }
  // The names the service uses today ("delete_tweet", "unretweet") hold results too; other keys do not.
  EXPECT_TRUE(hasResult(decodeOk<DeleteTweetResponse>(R"({"data":{"delete_tweet":{"tweet_results":{}}}})")));
  // An unfamiliar key does not break decoding. The reply reads as one without a result, just as an
  // answer with errors alone would.
  EXPECT_FALSE(hasResult(decodeOk<DeleteTweetResponse>(R"({"data":{"deleted":{"tweet_results":{}}}})")));
  // Here the key is familiar but its content is incomplete, so the reply fails to decode instead
  // of reading as a refusal.
  EXPECT_NE(decodeFailure<DeleteRetweetResponse>(R"({"data":{"unretweet":{}}})"), "");
  // Missing data and empty data give equal replies, so callers need not tell them apart.
  EXPECT_EQ(decodeOk<DeleteRetweetResponse>("{}"), decodeOk<DeleteRetweetResponse>(R"({"data":{}})"));
}

// The undo reply names its tweet under "source_tweet_results" (or the create-retweet shape); a create-retweet
// reply has its retweet under "retweet_results" only, and without it fails on the empty retweet.
TEST(MutationReplies, OnlyTheUndoReplyReadsTheSourceTweetKey) {
  // The same retweet as elsewhere, under the other key, so that the key is the one thing that
  // changes between the checks below.
  const std::string source = std::string(R"({"source_tweet_results":{"result":)") + kRetweet + "}}";
  const auto undone = decodeOk<DeleteRetweetResponse>(R"({"data":{"unretweet":)" + source + "}}");
  EXPECT_TRUE(hasResult(undone));
  // Although the body said "unretweet" and "source_tweet_results", the value is found under
  // createRetweet and retweetResults. Readers of an undo reply need just this one path.
  EXPECT_EQ(undone.data->createRetweet->retweetResults->result->restId, "2");
  EXPECT_TRUE(hasResult(decodeOk<DeleteRetweetResponse>(R"({"data":{"create_retweet":)" + source + "}}")));
  // The body that the undo reply accepted just above. This model does not read the source key, so
  // retweetResults counts as missing and is built from nothing, which fails.
  const std::string created = decodeFailure<CreateRetweetResponse>(R"({"data":{"create_retweet":)" + source + "}}");
  EXPECT_NE(created.find("nested builder for field \"retweetResults\" threw"), std::string::npos) << created;
  EXPECT_EQ(decodeOk<CreateRetweetResponse>(std::string(R"({"data":{"create_retweet":{"retweet_results":{"result":)") +
                                            kRetweet + "}}}}")
                .data->createRetweet->retweetResults->result->restId,
            "2");
}

TEST(MediaUploadReply, KeepsIdsExactAndTellsHowProcessingStands) {
  // An id of this size is above 2 to the power of 53, where a double can no longer hold each whole
  // number. If it passed through one, the last digits would change and the comparison with
  // media_id_string would fail.
  const auto init = decodeOk<MediaUploadResponse>(
      R"({"media_id":1790000000000000123,"media_id_string":"1790000000000000123","media_key":"7_1","expires_after_secs":86399,"size":5})");
  EXPECT_EQ(init.mediaId, 1790000000000000123);
  EXPECT_EQ(std::to_string(init.mediaId), init.mediaIdString);
  EXPECT_EQ(processingOf(init), MediaProcessing::none);
  // The "size" member is not part of the written reply, and the absent processing_info is left out
  // as well.
  EXPECT_EQ(encode(init), R"({"expires_after_secs":86399,"media_id":1790000000000000123,"media_id_string":"1790000000000000123","media_key":"7_1"})");

  // Makes a complete reply around one processing_info value, so the cases below differ in nothing
  // else.
  auto finalize = [](const std::string& info) {
    return decodeOk<MediaUploadResponse>(
        R"({"media_id":1,"media_id_string":"1","media_key":"7_1","expires_after_secs":1,"processing_info":)" + info + "}");
  };
  // An unfamiliar state such as "exploded" gives unknown and does not fail the reply. An empty
  // processing_info gives none, the same answer as when it is absent.
  const std::vector<std::pair<std::string, MediaProcessing>> states = {
      {R"({"state":"pending"})", MediaProcessing::pending},
      {R"({"state":"in_progress","check_after_secs":5,"progress_percent":40})", MediaProcessing::inProgress},
      {R"({"state":"succeeded","progress_percent":100})", MediaProcessing::succeeded},
      {R"({"state":"failed","error":{"code":1,"name":"InvalidMedia","message":"Unsupported video format"}})", MediaProcessing::failed},
      {R"({"state":"exploded"})", MediaProcessing::unknown},
      {"{}", MediaProcessing::none},
  };
  for (const auto& [info, state] : states) EXPECT_EQ(processingOf(finalize(info)), state) << info;
  // The wait time is optional and has no default, so code that polls must handle a pending state
  // without one.
  EXPECT_FALSE(finalize(R"({"state":"pending"})").processingInfo->checkAfterSecs);
  // The error is kept as raw JSON, so one without a code or a name is accepted and comes back
  // unchanged.
  EXPECT_EQ(finalize(R"({"state":"failed","error":{"message":"Unsupported video format"}})").processingInfo->error->text(),
            R"({"message":"Unsupported video format"})");
  EXPECT_EQ(encode(*finalize("{}").processingInfo), "{}");
  // Equality reaches into processing_info, and equal replies must share a hash code or they could
  // not serve as keys in a hashed container.
  EXPECT_NE(finalize(R"({"state":"pending"})"), finalize(R"({"state":"succeeded"})"));
  EXPECT_EQ(finalize(R"({"state":"pending"})").hashCode(), finalize(R"({"state":"pending"})").hashCode());

  EXPECT_EQ(decodeFailure<MediaUploadResponse>(R"({"media_id":1,"media_id_string":"1","media_key":"k"})"),
            "Deserializing to 'MediaUploadResponse' failed due to: Tried to construct class \"MediaUploadResponse\" with "
            "null for non-nullable field \"expiresAfterSecs\".");
  // media_key is missing too, but the message names mediaId, which is checked earlier.
  EXPECT_NE(decodeFailure<MediaUploadResponse>(R"({"expires_after_secs":1,"media_id_string":"1"})").find("\"mediaId\"."),
            std::string::npos);
  // Numbers and strings are not converted into each other, and 1.0 is refused where an integer is
  // required even though its value is whole. The last case shows that the rule also holds inside
  // processing_info.
  for (const char* bad : {R"({"expires_after_secs":1,"media_id":"1","media_id_string":"1","media_key":"k"})",
                          R"({"expires_after_secs":1.0,"media_id":1,"media_id_string":"1","media_key":"k"})",
                          R"({"expires_after_secs":1,"media_id":1,"media_id_string":1,"media_key":"k"})",
                          R"({"expires_after_secs":1,"media_id":1,"media_id_string":"1","media_key":"k","processing_info":{"check_after_secs":1.5}})"})
    EXPECT_NE(decodeFailure<MediaUploadResponse>(bad), "") << bad;
}

}  // namespace
}  // namespace tarvix::test
