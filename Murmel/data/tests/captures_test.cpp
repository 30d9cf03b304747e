// Every tweet of every real capture page converts, with its author's name and handle.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "murmel/data/legacy_tweet_data.h"
#include "murmel/data_test/captures.h"

namespace murmel::data {
namespace {

TEST(CapturesTest, EveryTweetOfEveryPageConvertsWithItsAuthor) {
  std::size_t total = 0;
  for (const auto& capture : data_test::tweetCaptures()) {
    SCOPED_TRACE(capture.name);
    const auto records = data_test::captureRecords(capture);
    for (const auto& record : records) {
      if (!record.tweet) continue;  // list and user carriers
      LegacyTweetData t;
      ASSERT_NO_THROW(t = LegacyTweetData::fromV3(*record.tweet)) << record.tweet->restId;
      EXPECT_FALSE(t.user->name.empty()) << t.id;
      EXPECT_FALSE(t.user->screenName.empty()) << t.id;
      if (t.retweeter) {
        EXPECT_FALSE(t.retweeter->screenName.empty()) << t.originalId;
      }
      if (t.quote) {
        EXPECT_FALSE(t.quote->user->screenName.empty()) << t.quote->id;
      }
      ++total;
    }
  }
  EXPECT_GT(total, 300U);
}

// The pages the program shows are decoded for their records alone, passing over the members no record
// reads: every capture gives the same records both ways (a member a record reads that is passed over
// shows here), replies of conversations and quoted and retweeted tweets included.
TEST(CapturesTest, PagesDecodedForTheirRecordsGiveTheRecordsOfTheWholeDecode) {
  std::size_t compared = 0;
  for (const auto& capture : data_test::tweetCaptures()) {
    SCOPED_TRACE(capture.name);
    const auto whole = data_test::captureRecords(capture);
    const auto forRecords = data_test::captureRecords(capture, data_test::Decoding::forRecords);
    ASSERT_EQ(whole.size(), forRecords.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
      const auto& a = whole[i];
      const auto& b = forRecords[i];
      ASSERT_EQ(a.tweet == nullptr, b.tweet == nullptr) << i;
      EXPECT_EQ(a.promotedMetadata.has_value(), b.promotedMetadata.has_value()) << i;
      if (!a.tweet) continue;
      const auto one = LegacyTweetData::fromV3(*a.tweet);
      const auto other = LegacyTweetData::fromV3(*b.tweet);
      EXPECT_EQ(one, other) << boost::json::serialize(one.toJson()) << "\n" << boost::json::serialize(other.toJson());
      ASSERT_EQ(a.replies().size(), b.replies().size()) << one.id;
      for (std::size_t r = 0; r < a.replies().size(); ++r) {
        if (!a.replies()[r].tweet) continue;
        EXPECT_EQ(LegacyTweetData::fromV3(*a.replies()[r].tweet), LegacyTweetData::fromV3(*b.replies()[r].tweet)) << one.id;
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 300U);
}

// A benchmark run by hand has no MURMEL_SOURCE_DIR: the captures are found in the tree it was built from.
TEST(CapturesTest, AreFoundWithoutTheSourceFolderInTheEnvironment) {
  const char* set = std::getenv("MURMEL_SOURCE_DIR");
  const std::string saved = set != nullptr ? set : "";
  unsetenv("MURMEL_SOURCE_DIR");
  EXPECT_NO_THROW(EXPECT_FALSE(data_test::readCapture("twscrape/raw_list_timeline.json").empty()));
  if (set != nullptr) setenv("MURMEL_SOURCE_DIR", saved.c_str(), 1);
}

}  // namespace
}  // namespace murmel::data
