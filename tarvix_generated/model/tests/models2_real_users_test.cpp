// The service's real captured replies that carry users (testing/fixtures/real): the user lookups decode
// as their operation's root with the profile in place whichever shape the reply has, and every
// available user inside the user-list pages decodes as UserResults with its names.

#include <gtest/gtest.h>
#include <simdjson.h>

#include <map>

#include "model_test_support.h"

namespace tarvix::test {
namespace {

// Every object under a "user_results" key, as its own JSON text.
void collectUserResults(simdjson::dom::element e, std::vector<std::string>& out) {
  if (e.is_object()) {
    for (auto field : simdjson::dom::object(e)) {
      if (field.key == "user_results" && field.value.is_object()) out.push_back(simdjson::minify(field.value));
      collectUserResults(field.value, out);
    }
  } else if (e.is_array()) {
    for (auto item : simdjson::dom::array(e)) collectUserResults(item, out);
  }
}

std::string typeNameOf(const std::string& userResults) {
  simdjson::dom::parser parser;
  std::string_view name;
  if (parser.parse(userResults).at_pointer("/result/__typename").get(name)) return "?";
  return std::string(name);
}

TEST(RealUsers, LookupsCarryTheProfileWhicheverShapeTheyHave) {
  struct Lookup {
    const char* file;
    const char* restId;
    const char* name;
    const char* screenName;
    const char* createdAt;
    const char* location;
    std::int64_t followers;
  };
  // raw_user_by_login is a 2026 user without "legacy"; x.json a 2025 one with it.
  for (const Lookup& l : {Lookup{"twscrape/raw_user_by_login.json", "2244994945", "Developers", "XDevelopers",
                                 "Sat Dec 14 04:35:55 +0000 2013", "127.0.0.1", 695695},
                          Lookup{"fxtwitter/UserByScreenName/x.json", "783214", "X", "X", "Tue Feb 20 14:35:54 +0000 2007",
                                 "everywhere", 68941492}}) {
    auto reply = standardSerializers().decode<UserResponse>(readFile(realCapturesDir() / l.file));
    ASSERT_TRUE(reply) << l.file << ": " << reply.error().text();
    const User& user = *reply->data->user->result;
    EXPECT_EQ(user.restId, l.restId) << l.file;
    EXPECT_EQ(user.legacy->name, l.name) << l.file;
    EXPECT_EQ(user.legacy->screenName, l.screenName) << l.file;
    EXPECT_EQ(user.legacy->createdAt, l.createdAt) << l.file;
    EXPECT_EQ(user.legacy->location, l.location) << l.file;
    EXPECT_EQ(user.legacy->followersCount, l.followers) << l.file;
    EXPECT_TRUE(user.legacy->profileImageUrlHttps && user.legacy->profileImageUrlHttps->starts_with("https://pbs.twimg.com/"))
        << l.file;
    EXPECT_FALSE(user.legacy->protected_) << l.file;
    // Written and read back, the user is the same (saved tweets keep their authors this way).
    EXPECT_EQ(decodeOk<User>(standardSerializers().encode(user)), user) << l.file;
  }
}

TEST(RealUsers, TheAboutCaptureYieldsItsUserButNoProfileReply) {
  const std::string about = readFile(realCapturesDir() / "twscrape/raw_user_about.json");
  // The registered ProfileResponse requires "profilemodules", which the 2026 reply no longer sends.
  EXPECT_NE(decodeFailure<ProfileResponse>(about).find("\"profilemodules\""), std::string::npos)
      << decodeFailure<ProfileResponse>(about);
  simdjson::dom::parser parser;
  simdjson::dom::element result;
  ASSERT_FALSE(parser.parse(about).at_pointer("/data/user_result_by_screen_name/result").get(result));
  const User user = decodeOk<User>(simdjson::minify(result));
  EXPECT_EQ(user.restId, "2244994945");
  EXPECT_EQ(user.legacy->name, "Developers");
  EXPECT_EQ(user.legacy->screenName, "XDevelopers");
  EXPECT_EQ(user.legacy->verified, false);
  EXPECT_TRUE(user.isBlueVerified);
}

TEST(RealUsers, EveryAvailableUserOfTheUserListPagesDecodes) {
  const auto dir = realCapturesDir();
  for (const char* file : {"twscrape/raw_followers.json", "twscrape/raw_following.json", "twscrape/raw_verified_followers.json",
                           "twscrape/raw_subscriptions.json", "twscrape/raw_retweeters.json", "twscrape/raw_list_members.json",
                           "twscrape/raw_user_tweets.json", "twscrape/raw_search.json"}) {
    const auto path = dir / file;
    simdjson::dom::parser parser;
    const std::string json = readFile(path);
    simdjson::dom::element root;
    ASSERT_FALSE(parser.parse(json).get(root)) << file;
    std::vector<std::string> users;
    collectUserResults(root, users);
    int decoded = 0;
    int withLegacyNames = 0;
    std::map<std::string, int> failedByType;
    for (const auto& user : users) {
      auto result = standardSerializers().decode<UserResults>(user);
      if (result) {
        ++decoded;
        if (result->result->legacy->screenName) ++withLegacyNames;
        continue;
      }
      ++failedByType[typeNameOf(user)];
      // Only results that are no user at all may fail.
      EXPECT_NE(typeNameOf(user), "User") << file << ": " << result.error().text();
    }
    // Every user has its names, whichever shape the page has.
    EXPECT_GT(decoded, 0) << file;
    EXPECT_EQ(withLegacyNames, decoded) << file;
    for (const auto& [type, count] : failedByType) EXPECT_EQ(type, "UserUnavailable") << file;
  }
}

}  // namespace
}  // namespace tarvix::test
