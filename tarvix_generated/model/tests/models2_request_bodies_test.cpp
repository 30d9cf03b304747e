// The GraphQL POST bodies: exact bytes on the wire for every body the client sends, their defaults,
// and how the registered decoders read bodies back.

#include <gtest/gtest.h>

#include "model_test_support.h"
#include "tarvix/operations/request_bodies.h"

namespace tarvix::test {
namespace {

// Encodes bodies made by the body functions and compares the JSON with fixture files or literals
// byte for byte, so key order, spacing and escaping count as much as the values. Other tests use
// the builders directly to look at defaults and at the text of a failed build, which
// buildFailure() returns instead of letting it escape. Decoded bodies are compared with built
// ones, which ties reading and writing together. Line ends at the end of a fixture are dropped,
// since the encoded bodies have none.
std::string golden(const std::string& name) {
  std::string text = readFile(fixtureDir() / "bodies" / name);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Ids are sent as JSON text. This one lies above 2^53 (9007199254740992), so a detour through a
// double would change its last digits and break the fixtures.
constexpr const char* kTweet = "1790000000000000042";

// The failure text of building `builder` ("" when it builds).
std::string buildFailure(const auto& builder) {
  // Just CodecError becomes text; another exception leaves the helper and fails the test. An empty
  // result means the build worked, so a match with a message also proves that build() threw.
  try {
    (void)builder.build();
    return "";
  } catch (const CodecError& e) {
    return e.text();
  }
}

TEST(RequestBodies, EveryBodyTheClientSendsHasItsExactBytes) {
  // The first-page cases pass an empty cursor, the next-page cases a real one, and the home page
  // also the ids already seen. The reply text holds quotes, an umlaut and a heart so that its
  // fixture pins how the encoder writes escapes and non-ASCII characters.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"home_first_page.json", encode(homeTimelineBody("", {}))},
      {"home_next_page.json", encode(homeTimelineBody("DAABCgABGRnext", {"1790000000000000002", "1790000000000000001"}))},
      {"following_first_page.json", encode(homeLatestTimelineBody(""))},
      {"following_next_page.json", encode(homeLatestTimelineBody("DAABCgABGRnext"))},
      {"create_retweet.json", encode(createRetweetBody(kTweet))},
      {"delete_retweet.json", encode(deleteRetweetBody(kTweet))},
      {"delete_tweet.json", encode(deleteTweetBody(kTweet))},
      {"favorite_tweet.json", encode(favoriteTweetBody(kTweet))},
      {"unfavorite_tweet.json", encode(unfavoriteTweetBody(kTweet))},
      {"create_bookmark.json", encode(createBookmarkBody(kTweet))},
      {"delete_bookmark.json", encode(deleteBookmarkBody(kTweet))},
      {"create_tweet_reply_media.json",
       encode(createTweetBody({.text = "Zwei Bilder für \"dich\" \u2764",
                               .inReplyToTweetId = "1790000000000000007",
                               .mediaIds = {"1790000000000000100", "1790000000000000101"}}))},
      {"create_tweet_quote.json",
       encode(createTweetBody({.text = "Look", .attachmentUrl = "https://x.com/someone/status/1790000000000000009"}))},
  };
  // EXPECT rather than ASSERT, so one differing body does not hide the others.
  for (const auto& [file, bytes] : cases) EXPECT_EQ(bytes, golden(file)) << file;
}

TEST(RequestBodies, APlainPostCarriesOnlyItsTextAndTheFixedKeys) {
  // Unset reply, media and attachment members leave no key behind, not even a null one.
  EXPECT_EQ(createTweetVariables({.text = "hi"}).text(),
            R"({"tweet_text":"hi","semantic_annotation_ids":[],"dark_request":false})");
  // The variables are written back exactly as made, key order included.
  const auto body = createTweetBody({.text = "hi", .mediaIds = {"7"}});
  // The media key comes after the three fixed ones; sorting the keys on the way would put it
  // second.
  EXPECT_EQ(keysOf(body.variables.text()),
            (std::vector<std::string>{"tweet_text", "semantic_annotation_ids", "dark_request", "media"}));
  EXPECT_EQ(decodeOk<PostCreateTweetRequest>(encode(body)), body);
}

TEST(RequestBodies, DefaultsFillEveryMemberButTheCreateTweetVariables) {
  // A fresh builder is the default body; its cursor is the example cursor that no caller sends.
  const auto home = PostHomeTimelineRequestBuilder().build();
  EXPECT_EQ(home.queryId, "HCosKfLNW1AcOo3la3mMgg");
  // Just the length of the example cursor is pinned, not its text.
  EXPECT_EQ(home.variables->cursor.size(), 46u);
  EXPECT_TRUE(home.variables->seenTweetIds.empty());
  EXPECT_EQ(home.variables->count, 20);
  EXPECT_EQ(PostHomeLatestTimelineRequestBuilder().build().queryId, "zhX91JE87mWvfprhYE97xA");
  // These ids have a default as well, so a builder whose id was never set still builds. Callers
  // must set the id themselves; no failure reminds them.
  EXPECT_EQ(CreateBookmarkRequestVariablesBuilder().build().tweetId.size(), 19u);
  EXPECT_EQ(PostDeleteRetweetRequestVariablesBuilder().build().sourceTweetId.size(), 19u);

  // The two flag models differ in two shared keys.
  const auto homeFlags = PostHomeLatestTimelineRequestFeaturesBuilder().build();
  const auto postFlags = PostCreateTweetRequestFeaturesBuilder().build();
  EXPECT_FALSE(homeFlags.freedomOfSpeechNotReachFetchEnabled);
  EXPECT_TRUE(postFlags.freedomOfSpeechNotReachFetchEnabled);
  EXPECT_FALSE(homeFlags.tweetWithVisibilityResultsPreferGqlLimitedActionsPolicyEnabled);
  EXPECT_TRUE(postFlags.tweetWithVisibilityResultsPreferGqlLimitedActionsPolicyEnabled);
  // Counting the written keys catches a flag that is added to or dropped from one of the models.
  EXPECT_EQ(keysOf(encode(homeFlags)).size(), 19u);
  EXPECT_EQ(keysOf(encode(postFlags)).size(), 18u);

  // The variables of a new post are the one member here without a default, so a fresh builder
  // cannot build.
  EXPECT_EQ(buildFailure(PostCreateTweetRequestBuilder()),
            "Tried to construct class \"PostCreateTweetRequest\" with null for non-nullable field \"variables\".");
}

TEST(RequestBodies, ClearingARequiredMemberFailsTheBuildNamingIt) {
  PostHomeTimelineRequestBuilder home;
  // The nested builder starts with its default cursor, so it takes a reset to make the member
  // missing. The inner failure is then wrapped in a sentence naming the outer class and its field.
  home.variables->cursor.reset();
  EXPECT_EQ(buildFailure(home),
            "Tried to build class \"PostHomeTimelineRequest\" but nested builder for field \"variables\" threw: Tried to "
            "construct class \"PostHomeTimelineRequestVariables\" with null for non-nullable field \"cursor\".");
  PostCreateRetweetRequestBuilder retweet;
  // Two members are missing at once, one in the outer builder and one in the nested one, to show
  // which of them is reported.
  retweet.queryId.reset();
  retweet.variables->tweetId.reset();
  // The nested failure wins over the missing scalar.
  EXPECT_EQ(buildFailure(retweet),
            "Tried to build class \"PostCreateRetweetRequest\" but nested builder for field \"variables\" threw: Tried to "
            "construct class \"PostCreateRetweetRequestVariables\" with null for non-nullable field \"tweetId\".");
  // With the nested id set, the variables build and the missing queryId comes to light, this time
  // without the nested-builder wrapping.
  retweet.variables->tweetId = "1";
  EXPECT_EQ(buildFailure(retweet),
            "Tried to construct class \"PostCreateRetweetRequest\" with null for non-nullable field \"queryId\".");
  // An empty id is an id: it builds and is sent as is.
  EXPECT_EQ(encode(favoriteTweetBody("")), R"({"queryId":"lI07N6Otwv1PhnEgXILM7A","variables":{"dark_request":false,"tweet_id":""}})");
}

TEST(RequestBodies, DecodersStartFromTheDefaults) {
  EXPECT_EQ(decodeOk<PostHomeTimelineRequest>("{}"), PostHomeTimelineRequestBuilder().build());
  // An explicit null counts as an absent key and keeps the default.
  EXPECT_EQ(decodeOk<PostHomeLatestTimelineRequest>(R"({"queryId":null})"), PostHomeLatestTimelineRequestBuilder().build());
  // A partial object is laid over the defaults: the named flag turns false while its neighbours
  // stay true.
  const auto oneFlag = decodeOk<PostHomeTimelineRequest>(R"({"features":{"vibe_api_enabled":false}})");
  EXPECT_FALSE(oneFlag.features->vibeApiEnabled);
  EXPECT_TRUE(oneFlag.features->viewCountsEverywhereApiEnabled);
  EXPECT_TRUE(oneFlag.features->blueBusinessProfileImageShapeEnabled);
  // Numbers are not read from text, so "20" fails where 20 would do.
  EXPECT_NE(decodeFailure<PostHomeTimelineRequest>(R"({"variables":{"count":"20"}})"), "");

  // The unknown key is ignored and the absent queryId comes from the default, which makes the
  // result equal to a body built for the same tweet.
  const auto retweet = decodeOk<PostCreateRetweetRequest>(R"({"variables":{"tweet_id":"5"},"extra":1})");
  EXPECT_EQ(retweet, createRetweetBody("5"));
  EXPECT_EQ(decodeOk<CreateBookmarkRequest>("{}").variables->tweetId, CreateBookmarkRequestVariablesBuilder().build().tweetId);
  // The strictness holds the other way too: a number is no id, and a text is no variables object.
  EXPECT_NE(decodeFailure<DeleteBookmarkRequest>(R"({"variables":{"tweet_id":5}})"), "");
  EXPECT_NE(decodeFailure<DeleteBookmarkRequest>(R"({"variables":"5"})"), "");

  EXPECT_EQ(decodeOk<PostCreateTweetRequest>(R"({"variables":{"b":1,"a":null}})").features,
            PostCreateTweetRequestBuilder().features->build());
  // The variables are kept as JSON text. Sorting the keys or dropping nulls would turn this into
  // another string.
  EXPECT_EQ(decodeOk<PostCreateTweetRequest>(R"({"variables":{"b":1,"a":null}})").variables.text(), R"({"b":1,"a":null})");
  // An empty features object is accepted, so the failure names the variables alone. The decoder
  // puts its own prefix before the build failure.
  EXPECT_EQ(decodeFailure<PostCreateTweetRequest>(R"({"features":{}})"),
            "Deserializing to 'PostCreateTweetRequest' failed due to: Tried to construct class \"PostCreateTweetRequest\" "
            "with null for non-nullable field \"variables\".");
}

TEST(RequestBodies, EqualBodiesAreEqualAndHashAlike) {
  EXPECT_EQ(homeTimelineBody("c", {"1", "2"}), homeTimelineBody("c", {"1", "2"}));
  EXPECT_EQ(homeTimelineBody("c", {"1", "2"}).hashCode(), homeTimelineBody("c", {"1", "2"}).hashCode());
  // The order of the seen ids is part of the value.
  EXPECT_NE(homeTimelineBody("c", {"1", "2"}), homeTimelineBody("c", {"2", "1"}));
  const auto body = homeTimelineBody("c", {"1"});
  EXPECT_EQ(body.toBuilder().build(), body);
  // A retweet and a deletion of the same tweet share their variables but not their id.
  EXPECT_EQ(createRetweetBody("9").variables, deleteTweetBody("9").variables);
  EXPECT_NE(createRetweetBody("9").queryId, deleteTweetBody("9").queryId);
}

}  // namespace
}  // namespace tarvix::test
