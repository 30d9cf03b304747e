// The weighted tweet length: links, emoji runs, small scripts and the rest.

#include <gtest/gtest.h>

#include "murmel/data/tweet_text_count.h"

namespace murmel::data {
namespace {

// Counts follow characters and runs, not bytes: "caf\xC3\xA9" is five bytes but counts 4.
TEST(TweetTextCountTest, Table) {
  struct Case {
    const char* name;
    const char* text;
    std::int64_t count;
  };
  // A link counts 23 whatever its length, so two links and a space make 47. Three emoji side by
  // side count 2 each, 6 in all, while the family of three held together by joiners counts 2 as a
  // whole. The heart counts 4, more than a single emoji, because of the selector after it.
  const std::vector<Case> cases = {
      {"empty", "", 0},
      {"ascii", "hello world", 11},
      {"one long link", "https://example.org/a/very/long/path/that/goes/on?and=on", 23},
      {"two links and a space", "https://a.com/x www.b.org", 23 + 1 + 23},
      {"link in text", "see https://t.co/abc now", 4 + 23 + 4},
      {"accents are small script", "caf\xC3\xA9", 4},
      {"thumbs up with skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBB", 2},
      {"three emoji side by side", "\xF0\x9F\x98\x80\xF0\x9F\x8E\x89\xF0\x9F\x90\xB1", 6},
      {"emoji apart", "\xF0\x9F\x98\x80 \xF0\x9F\x98\x80", 2 + 1 + 2},
      {"heart with presentation selector", "\xE2\x9D\xA4\xEF\xB8\x8F", 4},
      {"family joiner sequence", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 2},
      {"chinese", "\xE4\xB8\xAD\xE6\x96\x87", 4},
      {"korean", "\xED\x95\x9C", 2},
      {"kana through the emoji rule", "\xE3\x81\x82\xE3\x81\x84", 4},
      {"copyright sign", "\xC2\xA9", 2},
      {"non-emoji outside the basic plane", "\xF0\xA0\x80\x80", 4},
  };
  // The case name is printed on failure, since the raw bytes would be hard to recognise.
  for (const auto& c : cases) EXPECT_EQ(tweetTextCount(c.text), c.count) << c.name;
}

}  // namespace
}  // namespace murmel::data
