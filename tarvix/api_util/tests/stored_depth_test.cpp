// The stored form of a tweet follows quoted and retweeted records only a few levels deep: each level
// embeds the rest of the chain again in its texts, so a crafted chain of hundreds of quotes made stored
// forms of gigabytes. Real replies nest at most two deep, and keep their stored form.

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "page_json.h"
#include "tarvix/api_util/api_util.h"
#include "tarvix/serializers/standard_serializers.h"

namespace tarvix {
namespace {

using namespace testjson;

// A tweet quoting a tweet quoting … `levels` tweets in all.
std::string quoteChain(int levels) {
  std::string chain = tweet(std::to_string(levels), "10");
  for (int i = levels - 1; i >= 1; --i) chain = tweet(std::to_string(i), "10", chain);
  return chain;
}

TweetApiUtils recordOf(const std::string& tweetResult) {
  auto result = standardSerializers().decode<ItemResult>(R"({"result":)" + tweetResult + "}");
  if (!result) throw std::runtime_error(result.error().text());
  auto record = buildTweetApiUtils(Ref<ItemResult>(std::move(result).value()));
  if (!record) throw std::runtime_error("no record");
  return *record;
}

int quotedLevels(const boost::json::object& stored) {
  int levels = 0;
  const boost::json::object* at = &stored;
  while (at->at("quoted").is_object()) {
    at = &at->at("quoted").as_object();
    ++levels;
  }
  return levels;
}

int quotedLevels(const TweetApiUtils& record) {
  int levels = 0;
  for (const TweetApiUtils* at = &record; at->quoted; at = at->quoted.get()) ++levels;
  return levels;
}

TEST(StoredTweetDepth, ALongQuoteChainIsStoredThreeRecordsDeepAndGrowsLinearly) {
  const std::string chain = quoteChain(300);
  const TweetApiUtils record = recordOf(chain);
  ASSERT_EQ(quotedLevels(record), 299);  // the conversion keeps the whole chain

  const boost::json::object stored = record.toJson();
  EXPECT_EQ(quotedLevels(stored), 3);
  const std::string text = boost::json::serialize(stored);
  // Every stored level holds the chain's rest twice (raw and tweet): the size doubles with the chain's
  // length (it grew four-fold when every level was stored).
  const std::string half = boost::json::serialize(recordOf(quoteChain(150)).toJson());
  EXPECT_LT(static_cast<double>(text.size()) / static_cast<double>(half.size()), 2.2)
      << text.size() << " bytes for 300 levels, " << half.size() << " for 150";

  // Read back: the same tweet with its full model, three nested records below it.
  const auto back = TweetApiUtils::fromJson(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->tweet, record.tweet);
  EXPECT_EQ(quotedLevels(*back), 3);
}

TEST(StoredTweetDepth, ShallowRecordsAreStoredAsBefore) {
  // A retweet of a quote: two levels below the top, all written out.
  const TweetApiUtils record = recordOf(tweet("1", "10", "", tweet("2", "20", tweet("3", "30"))));
  const boost::json::object stored = record.toJson();
  ASSERT_TRUE(stored.at("retweeted").is_object());
  ASSERT_TRUE(stored.at("retweeted").as_object().at("quoted").is_object());
  const auto back = TweetApiUtils::fromJson(boost::json::serialize(stored));
  ASSERT_TRUE(back && back->retweeted && back->retweeted->quoted);
  EXPECT_EQ(back->retweeted->quoted->tweet->restId, "3");
  EXPECT_EQ(boost::json::serialize(back->toJson()), boost::json::serialize(stored));
}

TEST(StoredTweetDepth, ACraftedDeepStoredFormReadsOnlyTheKeptLevels) {
  const boost::json::object plain = recordOf(tweet("1", "10")).toJson();
  boost::json::object crafted = plain;
  for (int i = 0; i < 400; ++i) {
    boost::json::object outer = plain;
    outer["quoted"] = std::move(crafted);
    crafted = std::move(outer);
  }
  const auto back = TweetApiUtils::fromJson(boost::json::serialize(crafted));
  ASSERT_TRUE(back);
  EXPECT_EQ(quotedLevels(*back), 3);
}

}  // namespace
}  // namespace tarvix
