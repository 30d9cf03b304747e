// The wrapper's result records: what their builders require, which fields compare by identity, and that
// their text forms leave the reply's headers out.

#include <gtest/gtest.h>

#include "tarvix/records/tweet.h"
#include "tarvix/records/user.h"
#include "tarvix/records/user_list.h"
#include "tarvix/runtime/errors.h"

namespace tarvix {
namespace {

namespace http = murmel::http;

// Each call makes a new Response, so two calls give replies that are equal in content but distinct
// by identity. The cookie is a marker that the text test searches for.
std::shared_ptr<const http::Response> reply(std::string cookie = "ct0=secretvalue") {
  auto response = std::make_shared<http::Response>();
  response->statusCode = 200;
  response->headers = std::make_shared<const http::Headers>(http::Headers{
      {"x-connection-hash", "h"},
      {"x-content-type-options", "nosniff"},
      {"x-frame-options", "DENY"},
      {"x-transaction-id", "t"},
      {"x-twitter-response-tags", "tags"},
      {"set-cookie", std::move(cookie)},
  });
  return response;
}

// Expects `build` to fail with the builder error that names `record` and `field`.
template <class Build>
void expectFieldFailure(Build build, const std::string& record, const std::string& field) {
  // A CodecError is the only failure accepted here; an exception of another type leaves the
  // function and fails the test.
  try {
    (void)build();
    // ADD_FAILURE records the failure without throwing, so the catch below does not see it.
    ADD_FAILURE() << record << " built";
  } catch (const CodecError& error) {
    // The quotes are part of the search, so "ApiUtilsRaw" is not satisfied by an error that names
    // "UserApiUtilsRaw".
    EXPECT_NE(error.text().find("\"" + record + "\""), std::string::npos) << error.text();
    EXPECT_NE(error.text().find("field \"" + field + "\""), std::string::npos) << error.text();
  }
}

TimelineTimelineCursor cursor(std::string type, std::string value) {
  TimelineTimelineCursor c;
  c.cursorType = std::move(type);
  c.value = std::move(value);
  return c;
}

TEST(ResultRecordBuilders, RequiredFieldsAreNamedWhenMissing) {
  // An empty page of tweets fails on data, because its raw and header are optional.
  expectFieldFailure([] { return TweetListApiUtilsResponseBuilder{}.build(); }, "TweetListApiUtilsResponse", "data");
  expectFieldFailure([] { return ApiUtilsRawBuilder{}.build(); }, "ApiUtilsRaw", "response");
  expectFieldFailure([] { return UserApiUtilsRawBuilder{}.build(); }, "UserApiUtilsRaw", "response");
  expectFieldFailure(
      [] {
        UserApiUtilsBuilder b;
        b.user = Ref<User>(User{});
        return b.build();
      },
      "UserApiUtils", "raw");
  // The list is set but the nested raw builder has no response. The error must name the outer
  // record and its field raw, not just the inner response.
  expectFieldFailure(
      [] {
        UserListApiUtilsResponseBuilder b;
        b.data = std::make_shared<const std::vector<UserApiUtils>>();
        return b.build();
      },
      "UserListApiUtilsResponse", "raw");
  // With a response in place raw builds, so the failure moves on to the untouched header builder.
  expectFieldFailure(
      [] {
        UsersApiUtilsResponseBuilder b;
        b.raw.response = reply();
        b.data = std::make_shared<const std::vector<User>>();
        return b.build();
      },
      "UsersApiUtilsResponse", "header");
}

TEST(ResultRecordBuilders, OptionalPartsStartEmpty) {
  // Only data is set, the one part a page of tweets needs; raw and header stay absent, whereas the
  // user responses require both.
  TweetListApiUtilsResponseBuilder page;
  page.data = std::make_shared<const std::vector<TweetApiUtils>>();
  const auto built = page.build();
  EXPECT_FALSE(built.raw);
  EXPECT_FALSE(built.header);
  EXPECT_FALSE(built.cursor.top);
  EXPECT_FALSE(built.cursor.bottom);

  const ApiUtilsRaw raw = ApiUtilsRawBuilder{reply(), {}, {}}.build();
  EXPECT_TRUE(raw.instruction.empty());
  EXPECT_TRUE(raw.entry.empty());

  const TweetApiUtils carrier = TweetApiUtilsBuilder{}.build();
  // The builder's reply was never set, yet the built record holds an empty list and not null.
  // ASSERT stops the test here on null, before the next line dereferences it.
  ASSERT_TRUE(carrier.reply);
  EXPECT_TRUE(carrier.reply->empty());
  // Building again without a change gives an equal record.
  EXPECT_EQ(built.toBuilder().build(), built);
}

TEST(ResultRecordEquality, ListsAndRepliesCompareByIdentityModelsByValue) {
  // One response shared by the pages built below; a new one for each page would make them unequal
  // whatever their lists hold.
  const auto response = reply();
  const auto records = std::make_shared<const std::vector<TweetApiUtils>>(1, TweetApiUtilsBuilder{}.build());
  // Copies the vector, so the elements are equal but the list is a different object.
  const auto sameRecords = std::make_shared<const std::vector<TweetApiUtils>>(*records);
  auto page = [&](std::shared_ptr<const std::vector<TweetApiUtils>> data) {
    TweetListApiUtilsResponseBuilder b;
    b.raw = ApiUtilsRawBuilder{response, {}, {}}.build();
    b.cursor.bottom = cursor("Bottom", "B");
    b.data = std::move(data);
    return b.build();
  };
  EXPECT_EQ(page(records), page(records));
  EXPECT_EQ(page(records).hashCode(), page(records).hashCode());
  EXPECT_NE(page(records), page(sameRecords));

  // Another reply object with the same content is another reply.
  TweetListApiUtilsResponseBuilder other = page(records).toBuilder();
  // Only the response object changes, since toBuilder() keeps the list pointer and the cursor.
  other.raw = ApiUtilsRawBuilder{reply(), {}, {}}.build();
  EXPECT_NE(other.build(), page(records));

  // Tweet records: the models by value, the reply lists by identity.
  Tweet tweet;
  tweet.restId = "1";
  TweetApiUtilsBuilder a;
  a.tweet = Ref<Tweet>(tweet);
  a.reply = std::make_shared<const std::vector<TweetApiUtils>>();
  // Copying the builder shares a's reply list, so the tweet object is the only difference in the
  // first comparison.
  TweetApiUtilsBuilder b = a;
  b.tweet = Ref<Tweet>(tweet);  // another object, equal value
  EXPECT_EQ(a.build(), b.build());
  // Both lists are empty, but they are separate objects, so the records are no longer equal.
  b.reply = std::make_shared<const std::vector<TweetApiUtils>>();
  EXPECT_NE(a.build(), b.build());
  // Nested records compare by value.
  a.quoted = std::make_shared<const TweetApiUtils>(a.build());
  TweetApiUtilsBuilder c = a;
  // The copied record has a new address but still shares its reply list with the original, so the
  // nested records are equal by value.
  c.quoted = std::make_shared<const TweetApiUtils>(*a.quoted);
  EXPECT_EQ(a.build(), c.build());
}

TEST(ResultRecordText, NamesTheRecordAndLeavesTheReplyHeadersOut) {
  TweetListApiUtilsResponseBuilder page;
  page.raw = ApiUtilsRawBuilder{reply("auth_token=topsecret"), {}, {}}.build();
  page.cursor.top = cursor("Top", "T1");
  page.data = std::make_shared<const std::vector<TweetApiUtils>>();
  const std::string text = page.build().toString();
  // rfind with position 0 can match only at the start, so this checks the prefix.
  EXPECT_EQ(text.rfind("TweetListApiUtilsResponse {", 0), 0u) << text;
  EXPECT_NE(text.find("T1"), std::string::npos);
  EXPECT_EQ(text.find("topsecret"), std::string::npos) << text;

  UserApiUtilsResponseBuilder user;
  user.raw.response = reply("auth_token=topsecret");
  // The header points at the same headers that hold the cookie, so the marker would show up if
  // either raw or header printed them.
  user.header.raw = user.raw.response->headers;
  // The header fields are filled by hand because an untouched header builder does not build.
  user.header.connectionHash = user.header.contentTypeOptions = user.header.frameOptions = "x";
  user.header.transactionId = user.header.twitterResponseTags = "x";
  user.header.rateLimitLimit = user.header.rateLimitRemaining = user.header.rateLimitReset = 0;
  user.header.responseTime = user.header.xssProtection = 0;
  user.header.tfePreserveBody = false;
  User someone;
  someone.restId = "42";
  // lookup keeps its default; build() accepts a user only when that is found.
  user.data = Ref<User>(someone);
  const std::string userText = user.build().toString();
  // The user's own id must be in the text: a single user is printed through its model, not as a
  // count like the lists.
  EXPECT_NE(userText.find("42"), std::string::npos);
  EXPECT_EQ(userText.find("topsecret"), std::string::npos) << userText;
}

}  // namespace
}  // namespace tarvix
