// The conversion over the real captured replies of the service (testing/fixtures/real): every capture
// is converted with the operation that returned it,
// and each page must yield the number of records read off the file once (tweets of a tweet timeline,
// users of a user list). A drop shows a conversion or decoding regression on real data.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "tarvix/api_util/api_util.h"
#include "tarvix/serializers/standard_serializers.h"

namespace tarvix {
namespace {

std::filesystem::path capturesDir() {
  const char* source = std::getenv("MURMEL_SOURCE_DIR");
  return std::filesystem::path(source ? source : MURMEL_TEST_SOURCE_DIR) / "testing" / "fixtures" / "real";
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Yield {
  std::size_t records = 0;  // tweet records of a tweet timeline, users of a user list
  std::size_t replies = 0;  // replies held by conversation records
  std::size_t quotedOrRetweeted = 0;
};

using Convert = std::function<Yield(const std::string&)>;

template <class Root>
Convert tweets(const Timeline* (*pick)(const Root&)) {
  return [pick](const std::string& json) {
    auto decoded = standardSerializers().decode<Root>(json);
    if (!decoded) throw std::runtime_error(decoded.error().text());
    Yield y;
    for (const auto& r : tweetEntriesConverter(instructionToEntry(pick(*decoded)->instructions))) {
      if (!r.tweet) continue;
      ++y.records;
      y.replies += r.replies().size();
      y.quotedOrRetweeted += (r.quoted ? 1 : 0) + (r.retweeted ? 1 : 0);
    }
    return y;
  };
}

template <class Root>
Convert users(const Timeline* (*pick)(const Root&)) {
  return [pick](const std::string& json) {
    auto decoded = standardSerializers().decode<Root>(json);
    if (!decoded) throw std::runtime_error(decoded.error().text());
    const Timeline* timeline = pick(*decoded);
    Yield y;
    if (timeline) y.records = userEntriesConverter(instructionToEntry(timeline->instructions)).size();
    return y;
  };
}

// The expected yields were counted from the files with a separate script following the same rules.
// The 2026 user-timeline pages (tweets, replies, media) carry "timeline" in place of "timeline_v2"; the
// media page is one grid module, hence one record holding the other tweets as its replies.
struct Capture {
  const char* file;
  Convert convert;
  Yield expected;
};

std::vector<Capture> captures() {
  const auto detail = tweets<TweetDetailResponse>(
      [](const TweetDetailResponse& r) { return r.data->threadedConversationWithInjectionsV2.get(); });
  const auto userTweets =
      tweets<UserTweetsResponse>([](const UserTweetsResponse& r) { return r.data->user->result->timelineV2->timeline.get(); });
  const auto search = tweets<SearchTimelineResponse>(
      [](const SearchTimelineResponse& r) { return r.data->searchByRawQuery->searchTimeline->timeline.get(); });
  const auto listTweets = tweets<ListLatestTweetsTimelineResponse>(
      [](const ListLatestTweetsTimelineResponse& r) { return r.data->list->tweetsTimeline->timeline.get(); });
  const auto follow = users<FollowResponse>([](const FollowResponse& r) -> const Timeline* {
    return r.data->user->result ? r.data->user->result->timeline->timeline.get() : nullptr;
  });
  const auto members =
      users<ListMembersResponse>([](const ListMembersResponse& r) { return r.data->list->membersTimeline->timeline.get(); });
  const auto retweeters = users<TweetRetweetersResponse>(
      [](const TweetRetweetersResponse& r) { return r.data->retweetersTimeline->timeline.get(); });
  return {
      {"twscrape/raw_tweet_details.json", detail, {35, 2, 0}},
      {"twscrape/raw_tweet_replies.json", detail, {35, 2, 0}},
      {"twscrape/raw_tweet_thread.json", detail, {35, 2, 0}},
      {"twscrape/_issue_28_1.json", detail, {2, 0, 2}},
      {"twscrape/_issue_28_2.json", detail, {2, 0, 2}},
      {"twscrape/_issue_42_regr.json", detail, {2, 0, 1}},
      {"twscrape/_issue_56.json", detail, {6, 5, 0}},
      {"twscrape/card_audiospace.json", detail, {1, 0, 1}},
      {"twscrape/card_broadcast.json", detail, {4, 0, 0}},
      {"twscrape/card_poll.json", detail, {5, 23, 1}},
      {"twscrape/card_summary.json", detail, {5, 0, 0}},
      {"twscrape/manual_tweet_with_video_1.json", detail, {10, 1, 0}},
      {"twscrape/manual_tweet_with_video_2.json", detail, {12, 0, 0}},
      {"twscrape/raw_likes.json", userTweets, {40, 0, 13}},
      {"twscrape/raw_user_tweets.json", userTweets, {19, 1, 16}},
      {"twscrape/raw_user_tweets_and_replies.json", userTweets, {19, 8, 15}},
      {"twscrape/raw_user_media.json", userTweets, {1, 36, 0}},
      {"twscrape/raw_search.json", search, {20, 0, 5}},
      {"twscrape/raw_list_timeline.json", listTweets, {95, 3, 71}},
      {"twscrape/raw_followers.json", follow, {69, 0, 0}},
      {"twscrape/raw_following.json", follow, {60, 0, 0}},
      {"twscrape/raw_verified_followers.json", follow, {20, 0, 0}},
      {"twscrape/raw_subscriptions.json", follow, {12, 0, 0}},
      {"twscrape/raw_list_members.json", members, {20, 0, 0}},
      // 19 users and one "UserUnavailable", which is left out.
      {"twscrape/raw_retweeters.json", retweeters, {19, 0, 0}},
      {"fxtwitter/TweetDetail/20.json", detail, {1, 0, 0}},
      {"fxtwitter/TweetDetail/1841206275088290279.json", detail, {1, 0, 0}},
      {"fxtwitter/TweetDetail/1848831595014459513.json", detail, {1, 0, 0}},
      {"fxtwitter/TweetDetail/1899954694652309701.json", detail, {1, 0, 0}},
      {"fxtwitter/TweetDetail/1902059299591090335.json", detail, {1, 0, 1}},
  };
}

TEST(RealCaptures, EveryPageYieldsItsRecords) {
  for (const auto& capture : captures()) {
    const auto path = capturesDir() / capture.file;
    if (!std::filesystem::exists(path)) {
      ADD_FAILURE() << capture.file << " is missing from the captures";
      continue;
    }
    Yield got;
    try {
      got = capture.convert(readFile(path));
    } catch (const std::exception& error) {
      ADD_FAILURE() << capture.file << ": " << error.what();
      continue;
    }
    EXPECT_EQ(got.records, capture.expected.records) << capture.file;
    EXPECT_EQ(got.replies, capture.expected.replies) << capture.file;
    EXPECT_EQ(got.quotedOrRetweeted, capture.expected.quotedOrRetweeted) << capture.file;
  }
}

// One broken character (a text cut inside a surrogate pair, a byte that is no UTF-8 in a name, half a pair
// in a member nothing reads) fails only its own string: the page yields every record it yields whole, and
// the broken string reads with U+FFFD in place of what is broken.
TEST(RealCaptures, APageWithOneBrokenStringYieldsAllItsRecords) {
  const std::string page = readFile(capturesDir() / "twscrape/raw_user_tweets.json");
  // The capture with the first `from` past `past` replaced by `to`.
  const auto changed = [&page](std::string_view from, std::string_view to, std::string_view past = "") {
    std::string text = page;
    const auto at = text.find(from, text.find(past));
    if (at == std::string::npos) throw std::runtime_error(std::string(from) + " is not in the capture");
    return text.replace(at, from.size(), to);
  };
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string reply;
    std::string tweetText;  // a part of a tweet's text as read
    std::string userName;   // a user's name as read
  };
  const std::vector<Case> cases = {
      {"a text cut inside a pair", changed(R"(Overhauled the \ud835\udd4f De)", R"(Overhauled the \ud835 De)"),
       "Overhauled the " + r + " De", "Benji Taylor"},
      {"half a pair in a member nothing reads",
       changed(R"("__typename": "User",)", R"("__typename": "User", "x": "\udd4f",)"),
       "Overhauled the \xF0\x9D\x95\x8F De", "Benji Taylor"},
      {"a byte that is no UTF-8 in a name",
       changed(R"("name": "Benji Taylor")", "\"name\": \"Benji\xFF Taylor\"",
               R"("created_at": "Sun Jul 06 00:44:21 +0000 2014")"),
       "Overhauled the \xF0\x9D\x95\x8F De", "Benji" + r + " Taylor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = standardSerializers().decode<UserTweetsResponse>(c.reply);
    ASSERT_TRUE(decoded) << decoded.error().text();
    const auto records = tweetEntriesConverter(
        instructionToEntry(decoded->data->user->result->timelineV2->timeline->instructions));
    std::size_t tweets = 0;
    bool textRead = false;
    bool nameRead = false;
    const auto look = [&](const TweetApiUtils& record) {
      if (record.tweet && record.tweet->legacy) {
        textRead = textRead || record.tweet->legacy->fullText.find(c.tweetText) != std::string::npos;
      }
      nameRead = nameRead || (record.user && record.user->legacy && record.user->legacy->name == c.userName);
    };
    for (const auto& record : records) {
      if (!record.tweet) continue;
      ++tweets;
      look(record);
      if (record.retweeted) look(*record.retweeted);
      if (record.quoted) look(*record.quoted);
    }
    EXPECT_EQ(tweets, 19u);
    EXPECT_TRUE(textRead);
    EXPECT_TRUE(nameRead);
  }
}

}  // namespace
}  // namespace tarvix
