// The user records that tweets and timelines hold: defaults, key order, and users built by hand.

#include <gtest/gtest.h>

#include "model_test_support.h"

namespace tarvix::test {
namespace {

TEST(UserModels, AUserWithOnlyItsRequiredTextsWritesItsDefaults) {
  const User user = decodeOk<User>(R"({"__typename":"User","id":"i","rest_id":"r"})");
  const std::string text = encode(user);
  // The input has no "legacy", yet the key is written: decoding fills an absent legacy with a
  // default record, which the next check dereferences without a test.
  EXPECT_EQ(keysOf(text), (std::vector<std::string>{"__typename", "has_nft_avatar", "id", "is_blue_verified", "legacy",
                                                    "rest_id", "super_follow_eligible", "super_followed_by",
                                                    "super_following"}));
  // Flags, counts and entities have defaults and reach the wire; optional members without one,
  // such as the name or "verified", stay off it.
  EXPECT_EQ(keysOf(encode(*user.legacy)),
            (std::vector<std::string>{"blocked_by", "blocking", "can_dm", "can_media_tag", "default_profile",
                                      "default_profile_image", "entities", "favourites_count", "follow_request_sent",
                                      "followed_by", "followers_count", "following", "friends_count",
                                      "has_custom_timelines", "is_translator", "listed_count", "media_count", "muting",
                                      "normal_followers_count", "notifications", "possibly_sensitive", "protected",
                                      "statuses_count", "want_retweets"}));
  // Writing the defaults out must not change the value when it is read back.
  EXPECT_EQ(decodeOk<User>(text), user);

  // Each input adds one required field, so the failure moves on to the next: typename, id, restId.
  // The message names the model's field (restId), not the wire key (rest_id).
  EXPECT_TRUE(decodeFailure<User>("{}").ends_with("non-nullable field \"typename\"."));
  EXPECT_TRUE(decodeFailure<User>(R"({"__typename":"User"})").ends_with("non-nullable field \"id\"."));
  EXPECT_TRUE(decodeFailure<User>(R"({"__typename":"User","id":"i"})").ends_with("non-nullable field \"restId\"."));
  EXPECT_EQ(decodeOk<User>(R"({"__typename":"user","id":"i","rest_id":"r","is_blue_verified":null})").typename_, TypeName::user);
  // A user's type name is not held to "User": another known one decodes and is kept.
  EXPECT_EQ(decodeOk<User>(R"({"__typename":"Tweet","id":"i","rest_id":"r"})").typename_, TypeName::tweet);
  // A number sent as text is refused, not converted; a null count falls back to its default, 0.
  EXPECT_FALSE(decodeFailure<UserLegacy>(R"({"id":"12"})").empty());
  EXPECT_EQ(decodeOk<UserLegacy>(R"({"id":12,"followers_count":null,"verified":null})").followersCount, 0);
}

TEST(UserModels, TheAuthorOfATweetCanBeBuiltByHand) {
  UserBuilder user;
  user.typename_ = TypeName::user;
  // An empty text counts as set, so it satisfies a required field.
  user.id = "";
  user.restId = "";
  (void)user.legacy.get();  // the default legacy record, as a conversion does when it finds no user
  UserResultsBuilder results;
  results.result = std::move(user);
  UserResultCoreBuilder core;
  core.userResults = std::move(results);
  // One build() on the outermost builder builds the nested results and user too.
  const UserResultCore built = core.build();
  EXPECT_EQ(built.userResults->result->isBlueVerified, false);
  EXPECT_EQ(built.userResults->result->legacy->followersCount, 0);
  EXPECT_EQ(decodeOk<UserResultCore>(encode(built)), built);

  EXPECT_THROW((void)UserResultCoreBuilder().build(), CodecError);
  TweetBuilder tweet;
  // The builder is still filled after build(), so it can be used again here.
  tweet.core = core;
  tweet.restId = "1";
  try {
    (void)tweet.build();
    // Reached only when build() returns; without it, a build that no longer throws would pass.
    FAIL();
  } catch (const CodecError& e) {
    // The outer error wraps the inner one, so the text leads from Tweet through "legacy" to the
    // missing field.
    EXPECT_EQ(e.text(), "Tried to build class \"Tweet\" but nested builder for field \"legacy\" threw: Tried to construct "
                        "class \"TweetLegacy\" with null for non-nullable field \"conversationIdStr\".");
  }
}

TEST(UserModels, ACursorBuiltWithoutItsTypeNameFails) {
  TimelineTimelineCursorBuilder cursor;
  cursor.cursorType = "Bottom";
  cursor.value = "v";
  EXPECT_THROW((void)cursor.build(), CodecError);
  // A failed build leaves the builder usable: setting the missing field is enough.
  cursor.typename_ = TypeName::timelineTimelineCursor;
  const TimelineTimelineCursor built = cursor.build();
  // The new builder holds its own values, so changing "v" to "w" there leaves the built cursor
  // alone.
  TimelineTimelineCursorBuilder copy = built.toBuilder();
  copy.value = "w";
  EXPECT_EQ(copy.build().value, "w");
  EXPECT_EQ(built.value, "v");
}

TEST(UserModels, AListItemTakesAnyTypeNameAndBuildsAnAbsentList) {
  const auto item = decodeOk<TimelineTwitterList>(R"({"__typename":"Whatever","itemType":"TimelineTwitterList"})");
  EXPECT_EQ(encode(item), R"({"__typename":"Whatever","itemType":"TimelineTwitterList","list":{}})");
  EXPECT_FALSE(decodeFailure<TimelineTwitterListList>(R"({"created_at":"1700"})").empty());
  // A fractional 12.5 fails the decode instead of being rounded.
  EXPECT_FALSE(decodeFailure<TimelineTwitterListMediaInfoSalientRect>(R"({"top":12.5})").empty());
  // Palette entries are kept as they came, whatever their kind: object, null and text all survive
  // the round trip.
  const auto palette = decodeOk<TimelineTwitterListMediaInfoColorInfo>(R"({"palette":[{"rgb":1},null,"x"]})");
  EXPECT_EQ(encode(palette), R"({"palette":[{"rgb":1},null,"x"]})");
}

}  // namespace
}  // namespace tarvix::test
