// The service's real captured replies that carry users (../shared/fixtures/real, when present): the
// user lookups decode as their operation's root, and every user result inside the user-list pages
// decodes as UserResults. Prints one line per file with what decoded and what did not, and why.

#include <gtest/gtest.h>
#include <simdjson.h>

#include <iostream>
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

TEST(RealUsers, LookupsDecodeAsTheirOperationsRoot) {
  const auto dir = realCapturesDir();
  if (!dir) GTEST_SKIP() << "no real captures beside the repository";
  for (const char* file : {"twscrape/raw_user_by_login.json", "fxtwitter/UserByScreenName/x.json"}) {
    if (!std::filesystem::exists(*dir / file)) continue;
    auto reply = standardSerializers().decode<UserResponse>(readFile(*dir / file));
    ASSERT_TRUE(reply) << file << ": " << reply.error().text();
    const User& user = *reply->data->user->result;
    std::cout << file << ": UserResponse decoded, rest_id " << user.restId << ", legacy "
              << (user.legacy->screenName ? "with screen name @" + *user.legacy->screenName : std::string("without names"))
              << "\n";
    EXPECT_FALSE(user.restId.empty()) << file;
    // Written and read back, the user is the same (saved tweets keep their authors this way).
    EXPECT_EQ(decodeOk<User>(standardSerializers().encode(user)), user) << file;
  }
  const auto about = *dir / "twscrape/raw_user_about.json";
  if (std::filesystem::exists(about)) {
    auto profile = standardSerializers().decode<ProfileResponse>(readFile(about));
    std::cout << "twscrape/raw_user_about.json: ProfileResponse "
              << (profile ? std::string("decoded") : "failed: " + profile.error().text()) << "\n";
  }
}

TEST(RealUsers, EveryAvailableUserOfTheUserListPagesDecodes) {
  const auto dir = realCapturesDir();
  if (!dir) GTEST_SKIP() << "no real captures beside the repository";
  for (const char* file : {"twscrape/raw_followers.json", "twscrape/raw_following.json", "twscrape/raw_verified_followers.json",
                           "twscrape/raw_subscriptions.json", "twscrape/raw_retweeters.json", "twscrape/raw_list_members.json",
                           "twscrape/raw_user_tweets.json", "twscrape/raw_search.json"}) {
    const auto path = *dir / file;
    if (!std::filesystem::exists(path)) continue;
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
    std::cout << file << ": " << decoded << " of " << users.size() << " user results decoded, " << withLegacyNames
              << " with legacy names";
    for (const auto& [type, count] : failedByType) std::cout << "; " << count << " failed (__typename " << type << ")";
    std::cout << "\n";
  }
}

}  // namespace
}  // namespace tarvix::test
