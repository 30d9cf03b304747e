// Conversation modules on a page (a profile's replies tab, testing/fixtures/real/cuts/
// user_replies_conversations.json): every tweet of a module is shown, in order, marked as one thread;
// a tweet that already stands higher on the page is not shown again.

#include <gtest/gtest.h>

#include <algorithm>

#include "murmel/data_test/captures.h"
#include "murmel/timeline/handle_tweets.h"
#include "murmel/timeline/page_tweets.h"

namespace murmel::timeline {
namespace {

std::vector<tarvix::TweetApiUtils> repliesPage() {
  return data_test::captureRecords({"cuts/user_replies_conversations.json", data_test::PageKind::user});
}

// (id, thread) of each tweet shown, "" for none.
std::vector<std::pair<std::string, std::string>> shown(const std::vector<data::LegacyTweetData>& tweets) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& t : tweets) out.emplace_back(t.originalId, t.threadId.value_or(""));
  return out;
}

using Shown = std::vector<std::pair<std::string, std::string>>;

TEST(ConversationPage, EveryTweetOfAModuleIsShownInOrderAsOneThread) {
  const auto page = repliesPage();
  ASSERT_EQ(page.size(), 4U);  // two retweets and two modules, as the wrapper gives them
  const auto handled = filterAndConvert(page, std::nullopt, {}, {});
  // The first module answers the tweet retweeted right above it: that tweet is not shown twice, and the
  // owner's reply joins the retweet as its thread.
  EXPECT_EQ(shown(handled.tweets), (Shown{
                                       {"2083305234688803178", "2083289084567724316"},  // retweet of the tweet answered
                                       {"2083305191776924151", "2083289084567724316"},  // the owner's reply
                                       {"2082669627528601817", ""},                     // retweet of another tweet
                                       {"2082643515624800613", "2082643515624800613"},  // a tweet of the owner's
                                       {"2082644401822548386", "2082643515624800613"},  // and the owner's reply to it
                                   }));
  EXPECT_EQ(handled.tweets[0].id, "2083289084567724316");
  EXPECT_EQ(handled.tweets[1].parentTweetId, "2083289084567724316");
  EXPECT_EQ(handled.tweets[4].parentTweetId, "2082643515624800613");
  EXPECT_TRUE(handled.dropped.empty());
}

TEST(ConversationPage, ATweetAlreadyOnThePageIsNotShownAgain) {
  const auto page = repliesPage();
  const tarvix::TweetApiUtils& module = page[1];
  tarvix::TweetApiUtilsBuilder alone;  // the module's first tweet on its own
  alone.raw = module.raw;
  alone.tweet = module.tweet;
  alone.user = module.user;
  const tarvix::TweetApiUtils root = alone.build();
  // Right above the module, the tweet it begins with takes the module's thread; the module, the tweet
  // and a retweet of it once more below show nothing again.
  EXPECT_EQ(shown(filterAndConvert({root, module, page[0], module}, std::nullopt, {}, {}).tweets),
            (Shown{{"2083289084567724316", "2083289084567724316"}, {"2083305191776924151", "2083289084567724316"}}));
  // Further up the page, it stays alone there, and the thread begins where the module shows.
  EXPECT_EQ(shown(filterAndConvert({root, page[2], module}, std::nullopt, {}, {}).tweets),
            (Shown{{"2083289084567724316", ""},
                   {"2082669627528601817", ""},
                   {"2083305191776924151", "2083305191776924151"}}));
}

TEST(ConversationPage, EachTweetOfAModuleMeetsTheBlockLists) {
  const auto page = repliesPage();
  const tarvix::TweetApiUtils& reply = page[1].reply->at(0);
  ASSERT_TRUE(reply.user);
  // The owner's reply is by a blocked author: the tweet it answers stays.
  auto handled = filterAndConvert({page[1]}, std::nullopt, {reply.user->id}, {});
  std::vector<std::string> ids;
  for (const auto& t : handled.tweets) ids.push_back(t.originalId);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "2083289084567724316"), 1);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "2083305191776924151"), 0);

  // Every tweet the page shows is one the block-list check sees.
  EXPECT_EQ(pageTweets(page).size(), 5U);
}

}  // namespace
}  // namespace murmel::timeline
