// Decodes the real captured replies of the service (testing/fixtures/real) with the root model of the
// operation that returned each; every one must decode.

#include <gtest/gtest.h>
#include <simdjson.h>

#include <functional>
#include <map>

#include "model_test_support.h"

namespace tarvix::test {
namespace {

// Result of decoding one capture, a failure unless a decoder sets `decoded`. The test streams
// `detail` into its assertion message, so the text shows up only for a capture that did not
// decode.
struct Outcome {
  bool decoded = false;
  std::string detail;  // entry count, or the failure chain
};

using Decode = std::function<Outcome(const std::string&)>;

// Decodes a page as Root and reports how many entries the timeline at `path` holds.
template <class Root>
Decode page(const Timeline* (*path)(const Root&)) {
  // The closure holds nothing but the function pointer, so it stays valid after page() returns.
  // Callers name Root explicitly because it cannot be deduced from a lambda.
  return [path](const std::string& json) -> Outcome {
    auto result = standardSerializers().decode<Root>(json);
    if (!result) return {false, result.error().text()};
    // `path` may run only on a decoded value, hence the check above. The pointer it returns leads
    // into `result`, so the counts are taken here, before `result` is destroyed.
    const Timeline* timeline = path(*result);
    // A null timeline still counts as success: what is tested is that the reply decodes, not that
    // it has content.
    if (!timeline) return {true, "decoded"};
    // The two numbers differ because instructions other than add-entries and replace-entry hold no
    // counted entries. Three instructions, one of them adding 20 entries, read "decoded, 3
    // instructions, 20 entries".
    return {true, "decoded, " + std::to_string(timeline->instructions.size()) + " instructions, " +
                      std::to_string(entriesOf(*timeline).size()) + " entries"};
  };
}

// The member at a JSON pointer, as its own document (for captures that wrap the model deeper).
std::string subDocument(const std::string& json, const char* pointer) {
  // The parser owns the memory behind `root` and `inner`, so it must live until minify has copied
  // the member out as text.
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  // Text that does not parse is handed on unchanged, which leaves it to the model decoder to
  // report the failure.
  if (parser.parse(json).get(root)) return json;
  simdjson::dom::element inner;
  // A pointer that leads nowhere becomes an empty object, so the decoder still gets a valid
  // document to judge.
  if (root.at_pointer(pointer).get(inner)) return "{}";
  return simdjson::minify(inner);
}

// Picks the model by its run-time name, for captures tested against a nested model instead of a
// reply root. An empty pointer selects the whole document. `pointer` is kept as a raw pointer, so
// pass a string literal or something that lives as long.
Decode byName(std::string typeName, const char* pointer) {
  return [typeName, pointer](const std::string& json) {
    auto result = standardSerializers().decode(typeName, subDocument(json, pointer));
    return result ? Outcome{true, "decoded as " + typeName} : Outcome{false, result.error().text()};
  };
}

// One table row; `file` is relative to realCapturesDir().
struct Capture {
  const char* file;
  Decode decode;
};

// The accessors below follow the outer levels without null checks, so a new row must use a capture
// in which those levels are present. Only the last step may give null.
std::vector<Capture> captures() {
  const Decode tweetDetail = page<TweetDetailResponse>(
      [](const TweetDetailResponse& r) { return r.data->threadedConversationWithInjectionsV2.get(); });
  const Decode userTweets =
      page<UserTweetsResponse>([](const UserTweetsResponse& r) { return r.data->user->result->timelineV2->timeline.get(); });
  // The one accessor that tests a level on the way: a reply without a user result gives nullptr
  // and is reported as plain "decoded".
  const Decode follow = page<FollowResponse>([](const FollowResponse& r) -> const Timeline* {
    return r.data->user->result ? r.data->user->result->timeline->timeline.get() : nullptr;
  });
  const Decode search = page<SearchTimelineResponse>(
      [](const SearchTimelineResponse& r) { return r.data->searchByRawQuery->searchTimeline->timeline.get(); });
  const Decode listTweets = page<ListLatestTweetsTimelineResponse>(
      [](const ListLatestTweetsTimelineResponse& r) { return r.data->list->tweetsTimeline->timeline.get(); });
  const Decode listMembers = page<ListMembersResponse>(
      [](const ListMembersResponse& r) { return r.data->list->membersTimeline->timeline.get(); });
  const Decode retweeters = page<TweetRetweetersResponse>(
      [](const TweetRetweetersResponse& r) { return r.data->retweetersTimeline->timeline.get(); });
  // Only the files named here are checked, so a capture added to the folder needs its own row.
  return {
      {"twscrape/raw_tweet_details.json", tweetDetail},
      {"twscrape/raw_tweet_replies.json", tweetDetail},
      {"twscrape/raw_tweet_thread.json", tweetDetail},
      {"twscrape/_issue_28_1.json", tweetDetail},
      {"twscrape/_issue_28_2.json", tweetDetail},
      {"twscrape/_issue_42_regr.json", tweetDetail},
      {"twscrape/_issue_56.json", tweetDetail},
      {"twscrape/card_audiospace.json", tweetDetail},
      {"twscrape/card_broadcast.json", tweetDetail},
      {"twscrape/card_poll.json", tweetDetail},
      {"twscrape/card_summary.json", tweetDetail},
      {"twscrape/manual_tweet_with_video_1.json", tweetDetail},
      {"twscrape/manual_tweet_with_video_2.json", tweetDetail},
      {"twscrape/_issue_42.json", byName("TimelineAddEntry", "")},
      {"twscrape/raw_likes.json", userTweets},
      {"twscrape/raw_search.json", search},
      {"twscrape/raw_user_tweets.json", userTweets},
      {"twscrape/raw_user_tweets_and_replies.json", userTweets},
      {"twscrape/raw_user_media.json", userTweets},
      {"twscrape/raw_followers.json", follow},
      {"twscrape/raw_following.json", follow},
      {"twscrape/raw_verified_followers.json", follow},
      {"twscrape/raw_subscriptions.json", follow},
      {"twscrape/raw_retweeters.json", retweeters},
      {"twscrape/raw_list_timeline.json", listTweets},
      {"twscrape/raw_list_members.json", listMembers},
      {"twscrape/raw_user_by_login.json", byName("User", "/data/user/result")},
      {"fxtwitter/TweetDetail/20.json", tweetDetail},
      {"fxtwitter/TweetDetail/1841206275088290279.json", tweetDetail},
      {"fxtwitter/TweetDetail/1848831595014459513.json", tweetDetail},
      {"fxtwitter/TweetDetail/1899954694652309701.json", tweetDetail},
      {"fxtwitter/TweetDetail/1902059299591090335.json", tweetDetail},
      {"fxtwitter/TweetResultByRestId/20.json", byName("ItemResult", "/data/tweetResult")},
      {"fxtwitter/TweetResultByRestId/1841206275088290279.json", byName("ItemResult", "/data/tweetResult")},
      {"fxtwitter/TweetResultByRestId/1848831595014459513.json", byName("ItemResult", "/data/tweetResult")},
      {"fxtwitter/TweetResultByRestId/1899954694652309701.json", byName("ItemResult", "/data/tweetResult")},
      {"fxtwitter/TweetResultByRestId/1902059299591090335.json", byName("ItemResult", "/data/tweetResult")},
      {"fxtwitter/UserByScreenName/x.json", byName("User", "/data/user/result")},
  };
}

TEST(RealCaptures, DecodeWithTheirOperationsRootModel) {
  for (const auto& capture : captures()) {
    const auto path = realCapturesDir() / capture.file;
    if (!std::filesystem::exists(path)) {
      // Non-fatal, and followed by `continue` because readFile would throw on the absent file and
      // end the loop before the other captures were tried.
      ADD_FAILURE() << capture.file << " is missing from testing/fixtures/real";
      continue;
    }
    // Every capture decodes, 2023 to 2026 shapes alike; entries of unknown kinds are left out.
    const Outcome outcome = capture.decode(readFile(path));
    // EXPECT and not ASSERT, so one run lists every capture that fails.
    EXPECT_TRUE(outcome.decoded) << capture.file << ": " << outcome.detail;
  }
}

}  // namespace
}  // namespace tarvix::test
