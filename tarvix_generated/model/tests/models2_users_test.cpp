// Replies that carry users, the session record and lists: what decodes, what fails and with which
// chain, and what is written back.

#include <gtest/gtest.h>

#include "model_test_support.h"

namespace tarvix::test {
namespace {

// Decodes small hand-written replies and checks the members read, the keys written back and the
// text of failures. A failure text is a chain: "Deserializing to" stands for a level that was
// present and being read, "Tried to build class" for one whose nested level had to be built from
// nothing, so the change from one to the other shows how deep the reply reached. The user replies
// share the sample user below, while the session tests start from a complete object made by
// session() and change single members of it.
constexpr const char* kUser = R"({"__typename":"User","id":"VXNlcjox","rest_id":"1","legacy":{"name":"Ann","screen_name":"ann"}})";

TEST(UserReplies, AUserByScreenNameDecodesDownToTheUser) {
  const auto reply = decodeOk<UserResponse>(std::string(R"({"data":{"user":{"result":)") + kUser + "}}}");
  // The reference points into the tree that reply holds, so reply has to stay a named local.
  const User& user = *reply.data->user->result;
  EXPECT_EQ(user.restId, "1");
  EXPECT_EQ(user.legacy->screenName, "ann");

  // Without a user the reply fails: the chain names every level that was built from nothing.
  const std::string noUser =
      "Tried to build class \"UserResults\" but nested builder for field \"result\" threw: Tried to construct class "
      "\"User\" with null for non-nullable field \"typename\".";
  // Each longer text wraps the shorter one, in the order in which the nested builds fail.
  const std::string noUserData = "Tried to build class \"UserResponseData\" but nested builder for field \"user\" threw: " + noUser;
  // With {} the chain starts building at the root. With {"data":{}} the data level was read, so a
  // second "Deserializing to" appears and building starts one level lower. The errors key is
  // unknown to this root and changes nothing. The last reply has its ids but a type name other
  // than "User", and that alone makes it fail.
  const std::vector<std::pair<const char*, std::string>> failures = {
      {"{}", "Deserializing to 'UserResponse' failed due to: Tried to build class \"UserResponse\" but nested builder "
             "for field \"data\" threw: " + noUserData},
      {R"({"errors":[{"code":50,"message":"User not found."}]})",
       "Deserializing to 'UserResponse' failed due to: Tried to build class \"UserResponse\" but nested builder for "
       "field \"data\" threw: " + noUserData},
      {R"({"data":{}})", "Deserializing to 'UserResponse' failed due to: Deserializing to 'UserResponseData' failed "
                         "due to: " + noUserData},
      {R"({"data":{"user":{"result":{"__typename":"Person","id":"i","rest_id":"1"}}}})", ""},
  };
  for (const auto& [json, text] : failures) {
    const std::string failure = decodeFailure<UserResponse>(json);
    // An empty expected text asks just for some failure, without pinning its wording.
    if (text.empty())
      EXPECT_NE(failure, "") << json;
    else
      EXPECT_EQ(failure, text) << json;
  }
}

TEST(UserReplies, UsersByIdsKeepTheirOrderAndAReplyWithoutUsersIsAnEmptyList) {
  // The second user has no legacy object, which the checks on its counters and name rely on.
  const std::string two = std::string(R"({"data":{"users":[{"result":)") + kUser +
                          R"(},{"result":{"__typename":"User","id":"VXNlcjoy","rest_id":"2"}}]}})";
  const auto reply = decodeOk<UsersResponse>(two);
  // ASSERT, because the lines below index both elements.
  ASSERT_EQ(reply.data->users.size(), 2u);
  EXPECT_EQ(reply.data->users[0].result->restId, "1");
  EXPECT_EQ(reply.data->users[1].result->restId, "2");
  // A user without "legacy" has the default legacy record: flags false, counters 0, no names.
  EXPECT_EQ(reply.data->users[1].result->legacy->followersCount, 0);
  // The name is absent, not an empty text.
  EXPECT_FALSE(reply.data->users[1].result->legacy->name);

  // A missing data level, a missing list and an empty list give the same result.
  for (const char* empty : {"{}", R"({"data":{}})", R"({"data":{"users":[]}})"})
    EXPECT_TRUE(decodeOk<UsersResponse>(empty).data->users.empty()) << empty;
  // A reply that carries only errors is empty too (the wrapper reads the errors from the reply).
  const auto refused = decodeOk<UsersResponse>(R"({"errors":[{"code":88,"message":"Rate limit exceeded"}]})");
  // The same kind of reply fails as a UserResponse. Here it decodes, so the result alone cannot
  // tell a refusal from a request that found nobody.
  EXPECT_TRUE(refused.data->users.empty());

  // A user that cannot be read (an unavailable one, or a broken one) is left out; the others stay.
  EXPECT_EQ(decodeOk<UsersResponse>(std::string(R"({"data":{"users":[{"result":)") + kUser + "},{}]}}").data->users.size(),
            1u);
  // The levels built from nothing are written out, down to the empty list.
  EXPECT_EQ(encode(decodeOk<UsersResponse>("{}")), R"({"data":{"users":[]}})");
}

TEST(UserReplies, TheProfileRootRequiresItsModulesAndEveryLevel) {
  // The line break inside the raw string is plain JSON whitespace between two members.
  const char* full = R"({"data":{"user_result_by_screen_name":{"id":"x","result":{"__typename":"User","id":"i",
      "profilemodules":{"v1":[]},"rest_id":"1","legacy":{"protected":true}}}}})";
  const auto profile = decodeOk<ProfileResponse>(full);
  const auto& result = *profile.data->userResultByScreenName->result;
  // The modules are kept as JSON text, not as a typed model.
  EXPECT_EQ(result.profilemodules.text(), R"({"v1":[]})");
  // Legacy members that were not in the reply are not written back either.
  EXPECT_EQ(encode(*result.legacy), R"({"protected":true})");

  // An object, a list, a text and a number all pass, since just the presence of the modules is
  // required. The text keeps its quotes in the stored JSON.
  for (const char* modules : {"{}", "[]", R"("text")", "3"}) {
    const std::string json = std::string(R"({"__typename":"User","id":"i","rest_id":"1","profilemodules":)") + modules + "}";
    const auto decoded = decodeOk<UserResultByScreenNameResult>(json);
    EXPECT_EQ(decoded.profilemodules.text(), modules);
    // An absent legacy level is an empty one, written back as an empty object.
    EXPECT_EQ(keysOf(encode(decoded)), (std::vector<std::string>{"__typename", "id", "legacy", "profilemodules", "rest_id"}));
  }
  // Null counts as missing, and unlike the legacy level the modules have no empty form to fall
  // back on.
  EXPECT_EQ(decodeFailure<UserResultByScreenNameResult>(R"({"__typename":"User","id":"i","rest_id":"1","profilemodules":null})"),
            "Deserializing to 'UserResultByScreenNameResult' failed due to: Tried to construct class "
            "\"UserResultByScreenNameResult\" with null for non-nullable field \"profilemodules\".");
  // A missing result would have to be built from nothing, which fails for want of its required
  // members.
  EXPECT_NE(decodeFailure<ProfileResponse>(R"({"data":{"user_result_by_screen_name":{"id":"x"}}})"), "");
}

// The session object of the initial state, with some members replaced (nullopt drops the member).
std::string session(const std::vector<std::pair<std::string, std::optional<std::string>>>& changes = {}) {
  // A complete session. The values are raw JSON, so texts bring their own quotes: R"("DE")"
  // becomes "DE" in the object, while false and 0 stand bare.
  std::vector<std::pair<std::string, std::string>> members = {
      {"communitiesActions", R"({"create":true})"},
      {"country", R"("DE")"},
      {"guestId", R"("v1%3A1")"},
      {"hasCommunityMemberships", "false"},
      {"isActiveCreator", "false"},
      {"isRestrictedSession", "false"},
      {"isSuperFollowSubscriber", "false"},
      {"language", R"("de")"},
      {"superFollowersCount", "0"},
      {"superFollowsApplicationStatus", R"("NotStarted")"},
      {"userFeatures", R"({"mediatool_studio_library":false,"other":1})"},
      {"user_id", R"("12")"},
  };
  for (const auto& change : changes) {
    // clang 14 (the sanitizer build) cannot capture a structured binding in a lambda.
    const auto& [key, value] = change;
    // Erasing comes first, so a replaced key does not appear twice. The new value goes to the end,
    // which moves the member; a key not in the list is simply added, and nullopt stops after the
    // erasing.
    std::erase_if(members, [&change](const auto& m) { return m.first == change.first; });
    if (value) members.emplace_back(key, *value);
  }
  std::string json = "{";
  // The text holds just the opening brace, size 1, before the first member, which therefore gets
  // no comma; later members do.
  for (const auto& [key, value] : members) json += (json.size() > 1 ? ",\"" : "\"") + key + "\":" + value;
  return json + "}";
}

TEST(SessionRecord, DecodesFromTheInitialStateAndFailsOnAnyMissingFact) {
  const auto decoded = decodeOk<Session>(session());
  EXPECT_EQ(decoded.userId, "12");
  // The tokens may be missing, unlike the other members, and then no key is written for them.
  EXPECT_FALSE(decoded.ssoInitTokens);
  EXPECT_EQ(keysOf(encode(decoded)),
            (std::vector<std::string>{"communitiesActions", "country", "guestId", "hasCommunityMemberships",
                                      "isActiveCreator", "isRestrictedSession", "isSuperFollowSubscriber", "language",
                                      "superFollowersCount", "superFollowsApplicationStatus", "userFeatures", "user_id"}));
  // Writing and reading again loses nothing.
  EXPECT_EQ(decodeOk<Session>(encode(decoded)), decoded);

  const auto tokens = decodeOk<Session>(session({{"SsoInitTokens", R"([1,{"a":null}])"}}));
  EXPECT_EQ(tokens.ssoInitTokens->text(), R"([1,{"a":null}])");
  // session() appended this key last, yet it is written first: the order of the output comes from
  // the model, not from the input.
  EXPECT_EQ(keysOf(encode(tokens)).front(), "SsoInitTokens");
  EXPECT_FALSE(decodeOk<Session>(session({{"SsoInitTokens", "null"}})).ssoInitTokens);

  // Each second text is a piece of the failure to look for. In {} the country is missing too, but
  // nested builders run before the scalars are checked, so communitiesActions is named. The JSON
  // key is user_id while the message uses the member name userId, and a key spelled userId does
  // not fill it. Absent userFeatures fail while being built, an empty object while being read. A
  // count must be a JSON integer: neither "0" nor 1.0 will do.
  const std::vector<std::pair<std::string, std::string>> failures = {
      {"{}", "Tried to build class \"Session\" but nested builder for field \"communitiesActions\" threw: Tried to "
             "construct class \"CommunitiesActions\" with null for non-nullable field \"create\"."},
      {session({{"guestId", std::nullopt}}), "Tried to construct class \"Session\" with null for non-nullable field \"guestId\"."},
      {session({{"user_id", std::nullopt}, {"userId", R"("12")"}}),
       "Tried to construct class \"Session\" with null for non-nullable field \"userId\"."},
      {session({{"userFeatures", std::nullopt}}),
       "Tried to build class \"Session\" but nested builder for field \"userFeatures\" threw: Tried to construct class "
       "\"UserFeatures\" with null for non-nullable field \"mediatoolStudioLibrary\"."},
      {session({{"userFeatures", "{}"}}),
       "Deserializing to 'UserFeatures' failed due to: Tried to construct class \"UserFeatures\" with null for "
       "non-nullable field \"mediatoolStudioLibrary\"."},
      {session({{"superFollowersCount", R"("0")"}}), "Deserializing to 'int64'"},
      {session({{"superFollowersCount", "1.0"}}), "Deserializing to 'int64'"},
      {session({{"communitiesActions", "true"}}), "Deserializing to 'CommunitiesActions'"},
  };
  for (const auto& [json, inner] : failures) {
    const std::string failure = decodeFailure<Session>(json);
    // A search instead of an equality, because the piece stands behind the prefixes of the outer
    // levels.
    EXPECT_NE(failure.find(inner), std::string::npos) << json << "\n" << failure;
  }
}

TEST(SessionRecord, TheOtherRootReadsOnlyTheCapitalisedKey) {
  // The lower-case key is an unknown one: the reply decodes, but without a session.
  EXPECT_FALSE(decodeOk<OtherResponse>(R"({"session":)" + session() + "}").session);
  const auto other = decodeOk<OtherResponse>(R"({"Session":)" + session() + "}");
  ASSERT_TRUE(other.session);
  EXPECT_EQ(keysOf(encode(other)), std::vector<std::string>{"Session"});
}

TEST(ListItems, BannersAndOwnersDecodeAsTheListRecordReadsThem) {
  // A list as JSON with what should be read from it: the two banner addresses, nullopt where there
  // is none, and whether an owner is present.
  struct Case {
    const char* list;
    std::optional<std::string> customBanner;
    std::optional<std::string> defaultBanner;
    bool owner;
  };
  // The third case has a negative left and a zero width, which are both accepted. The fourth has
  // media info without an address, and a palette of mixed kinds that does not fail the item. The
  // last has user_results without a result, which counts as no owner.
  const std::vector<Case> cases = {
      {R"({"name":"L","id_str":"9","mode":"Private","created_at":1700000000000,"member_count":3})", {}, {}, false},
      {R"({"default_banner_media":{"media_info":{"original_img_url":"https://d"}}})", {}, "https://d", false},
      {R"({"custom_banner_media":{"media_info":{"original_img_url":"https://c","salient_rect":{"left":-5,"width":0}}},
          "default_banner_media":{"media_info":{"original_img_url":"https://d"}}})", "https://c", "https://d", false},
      {R"({"custom_banner_media":{"media_info":{"color_info":{"palette":[{"rgb":1},2,"x",null]}}}})", {}, {}, false},
      {R"({"user_results":{"result":{"__typename":"User","id":"i","rest_id":"4"}}})", {}, {}, true},
      {R"({"user_results":{}})", {}, {}, false},
  };
  for (const auto& c : cases) {
    const std::string item = std::string(R"({"__typename":"TimelineTwitterList","itemType":"TimelineTwitterList","list":)") + c.list + "}";
    const auto decoded = decodeOk<TimelineTwitterList>(item);
    const auto& list = *decoded.list;
    // The media and its info may each be missing, so both are checked before the address is read;
    // the address itself may be absent too.
    auto bannerOf = [](const Ref<TimelineTwitterListListCustomBannerMedia>& media) -> std::optional<std::string> {
      if (!media || !media->mediaInfo) return std::nullopt;
      return media->mediaInfo->originalImgUrl;
    };
    EXPECT_EQ(bannerOf(list.customBannerMedia), c.customBanner) << c.list;
    EXPECT_EQ(bannerOf(list.defaultBannerMedia), c.defaultBanner) << c.list;
    // The left side guards the right one: without user_results there is nothing to look into.
    EXPECT_EQ(list.userResults && list.userResults->result, c.owner) << c.list;
    EXPECT_EQ(decodeOk<TimelineTwitterList>(encode(decoded)), decoded) << c.list;
  }
  // An owner that is present but lacks its ids fails the whole item, whereas the users reply
  // leaves such a user out of its list.
  EXPECT_NE(decodeFailure<TimelineTwitterList>(
                R"({"__typename":"x","itemType":"y","list":{"user_results":{"result":{"__typename":"User"}}}})"),
            "");
  // The rectangle takes whole numbers; a fraction is refused, not rounded.
  EXPECT_NE(decodeFailure<TimelineTwitterListMediaInfoSalientRect>(R"({"top":12.5})"), "");
  // Keys match by case, so "Name" is ignored and the name stays absent.
  EXPECT_FALSE(decodeOk<TimelineTwitterListList>(R"({"Name":"x"})").name);
}

}  // namespace
}  // namespace tarvix::test
