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
      EXPECT_FALSE(t.user.name.empty()) << t.id;
      EXPECT_FALSE(t.user.screenName.empty()) << t.id;
      if (t.retweeter) {
        EXPECT_FALSE(t.retweeter->screenName.empty()) << t.originalId;
      }
      if (t.quote) {
        EXPECT_FALSE(t.quote->user.screenName.empty()) << t.quote->id;
      }
      ++total;
    }
  }
  EXPECT_GT(total, 300U);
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
