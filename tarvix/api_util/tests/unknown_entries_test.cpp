// Pages that hold entries, items, instructions or users this client does not know (a new kind, or a
// known kind in an unknown shape): each is left out with one log line naming its entry id and type
// names (never its content), and the rest of the page stands.

#include <gtest/gtest.h>

#include "murmel/log/logger.h"
#include "page_json.h"
#include "record_text.h"
#include "tarvix/api_util/api_util.h"
#include "tarvix/serializers/standard_serializers.h"

namespace tarvix {
namespace {

using namespace testjson;

// Planted as content in most of the unknown payloads below. The checks search the log lines for
// it, so a line that quoted a payload's text would fail the test.
const std::string kSecret = "private words of a post";

// A user result of a kind other than an available user. It serves both as a timeline user item and
// as one result of the lookup by id.
const std::string kUnavailable = R"({"__typename":"UserUnavailable","reason":"Suspended","message":"User is suspended"})";

// Each case takes one page through the whole path: decode to a Timeline, flatten its instructions
// to entries, convert those to tweet records and compare their text forms. The log is compared
// with the same page, so a case fails both when a good neighbour is lost and when an omission goes
// unreported.
TEST(UnknownEntries, EachIsLeftOutAndNamedWhileTheRestOfThePageStands) {
  struct Case {
    const char* name;
    std::string page;
    std::vector<std::string> records;
    // One fragment per expected line; the number of lines must match too, so an extra line fails
    // the case.
    std::vector<std::string> logged;  // fragments of the log lines, in order
  };
  // A tweet shows up in the expected records as its two arguments joined by "@", here "1@10".
  const std::string t1 = tweet("1", "10");
  const std::string t2 = tweet("2", "20");
  // A type in the expected fragments is the path of type names from the outer wrapper inwards,
  // joined by "/", down to the one that is not known. In the conversation case the unknown item is
  // the second of three and is named conversationthread-1-1, while tweet 2 still becomes a reply
  // of tweet 1. An unknown quoted tweet costs only the quote: tweet 1 stays.
  const std::vector<Case> cases = {
      {"unknown entry kind",
       timeline({addEntries({tweetEntry("tweet-1", t1),
                             entry("spaces-1", R"({"__typename":"TimelineSpacesShelf","text":")" + kSecret + R"("})"),
                             tweetEntry("tweet-2", t2)})}),
       {"1@10", "2@20"},
       {"entry spaces-1, type TimelineSpacesShelf"}},
      {"unknown item kind",
       timeline({addEntries({itemEntry("community-1", R"({"__typename":"TimelineCommunity","name":")" + kSecret + R"("})"),
                             tweetEntry("tweet-2", t2)})}),
       {"2@20"},
       {"entry community-1, type TimelineTimelineItem/TimelineCommunity"}},
      {"known item kind in an unknown shape",
       timeline({addEntries({tweetEntry("tweet-1", t1), itemEntry("user-5", userItem(kUnavailable))})}),
       {"1@10"},
       {"entry user-5, type TimelineTimelineItem/TimelineUser/UserUnavailable"}},
      {"unknown item inside a conversation module",
       timeline({addEntries({moduleEntry("conversationthread-1",
                                         {tweetItem(t1), R"({"__typename":"TimelineNote","note":")" + kSecret + R"("})",
                                          tweetItem(t2)})})}),
       {"1@10 replies[2@20]"},
       {"entry conversationthread-1-1, type TimelineNote"}},
      {"quoted tweet of an unknown kind",
       timeline({addEntries({tweetEntry("tweet-1", tweet("1", "10", R"({"__typename":"TweetUnavailable","reason":"Suspended"})")),
                             tweetEntry("tweet-2", t2)})}),
       {"1@10", "2@20"},
       {"type TweetUnavailable"}},
      {"tweet of an unknown kind",
       timeline({addEntries({tweetEntry("tweet-3", R"({"__typename":"TweetUnavailable","text":")" + kSecret + R"("})"),
                             tweetEntry("tweet-2", t2)})}),
       {"2@20"},
       {"type TweetUnavailable"}},
      {"unknown instruction",
       timeline({R"({"type":"TimelineShowCover","cover":{"text":")" + kSecret + R"("}})",
                 addEntries({tweetEntry("tweet-1", t1)})}),
       {"1@10"},
       {"type TimelineShowCover"}},
  };
  for (const auto& c : cases) {
    // Made anew for each case and before the decode, so lines of an earlier case are not counted.
    murmel::log::Capture log("tarvix.codec");
    auto decoded = standardSerializers().decode<Timeline>(c.page);
    // Stops the test here, since the next line dereferences the decoded value.
    ASSERT_TRUE(decoded) << c.name << ": " << decoded.error().text();
    EXPECT_EQ(describeAll(tweetEntriesConverter(instructionToEntry(decoded->instructions))), c.records) << c.name;
    const auto lines = log.messages();
    // Must stop on a mismatch: the loop below indexes the expected fragments by the position of
    // the line.
    ASSERT_EQ(lines.size(), c.logged.size()) << c.name;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_NE(lines[i].find(c.logged[i]), std::string::npos) << c.name << ": " << lines[i];
      EXPECT_EQ(lines[i].find(kSecret), std::string::npos) << c.name << ": " << lines[i];
    }
  }
}

// The unavailable user sits between two good ones, so the test shows that reading goes on after it
// and that the order is kept.
TEST(UnknownEntries, UsersLookedUpByIdKeepTheAvailableOnes) {
  murmel::log::Capture log("tarvix.codec");
  auto reply = standardSerializers().decode<UsersResponse>(R"({"data":{"users":[{"result":)" + user("1") +
                                                           R"(},{"result":)" + kUnavailable + R"(},{"result":)" +
                                                           user("3") + "}]}}");
  ASSERT_TRUE(reply) << reply.error().text();
  std::vector<std::string> ids;
  // Reads through each result without a check, which relies on the unavailable user being dropped
  // as a whole element.
  for (const auto& u : reply->data->users) ids.push_back(u.result->restId);
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "3"}));
  ASSERT_EQ(log.messages().size(), 1u);
  EXPECT_NE(log.messages()[0].find("type UserUnavailable"), std::string::npos) << log.messages()[0];
}

}  // namespace
}  // namespace tarvix
