// A stored tweet: the encoded ItemResult and Tweet are a stored format, so what the codecs write is
// compared byte for byte with checked-in golden texts, and decoding those texts gives the value back.
// Run with MURMEL_UPDATE_GOLDEN=1 to rewrite the golden files after a deliberate format change.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "model_test_support.h"

namespace tarvix::test {
namespace {

void expectGolden(const std::string& written, const char* goldenName) {
  const auto path = fixtureDir() / goldenName;
  if (std::getenv("MURMEL_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << written << "\n";
  }
  std::string golden = readFile(path);
  while (!golden.empty() && golden.back() == '\n') golden.pop_back();
  EXPECT_EQ(written, golden) << goldenName;
}

TEST(StoredTweet, ItemResultAndTweetWriteTheGoldenTextsAndReadThemBack) {
  const std::string wire = R"({"__typename":"TimelineTweet","result":)" + readFile(fixtureDir() / "tweet_result.json") + "}";
  const ItemResult raw = decodeOk<ItemResult>(wire);
  ASSERT_TRUE(raw.result);
  const Tweet* tweet = raw.result->as<Tweet>();
  ASSERT_NE(tweet, nullptr);

  const std::string rawText = standardSerializers().encode(raw);
  const std::string tweetText = standardSerializers().encode(*tweet);
  expectGolden(rawText, "stored_tweet.item_result.golden.json");
  expectGolden(tweetText, "stored_tweet.tweet.golden.json");

  const ItemResult rawAgain = decodeOk<ItemResult>(rawText);
  const Tweet tweetAgain = decodeOk<Tweet>(tweetText);
  EXPECT_EQ(rawAgain, raw);
  EXPECT_EQ(tweetAgain, *tweet);
  EXPECT_EQ(rawAgain.hashCode(), raw.hashCode());
  EXPECT_EQ(standardSerializers().encode(rawAgain), rawText);
  EXPECT_EQ(standardSerializers().encode(tweetAgain), tweetText);
}

TEST(StoredTweet, WhatTheStoredFormKeepsAndDrops) {
  const Tweet tweet = decodeOk<Tweet>(readFile(fixtureDir() / "tweet_result.json"));
  // Undeclared keys are dropped; a null defaulted flag keeps its default and is written.
  const std::string text = standardSerializers().encode(tweet);
  EXPECT_EQ(text.find("withheld_in_countries"), std::string::npos);
  EXPECT_EQ(text.find("unknown_2026_member"), std::string::npos);
  EXPECT_EQ(text.find("tweetInterstitial"), std::string::npos);
  EXPECT_EQ(keysOf(text), (std::vector<std::string>{"__typename", "card", "core", "edit_control", "has_birdwatch_notes",
                                                    "is_translatable", "legacy", "note_tweet", "quoted_status_result",
                                                    "rest_id", "source", "unmention_data", "views"}));
  EXPECT_EQ(tweet.hasBirdwatchNotes, false);
  EXPECT_EQ(tweet.legacy->possiblySensitive, false);
  EXPECT_EQ(tweet.legacy->retweetCount, 9007199254740993);
  EXPECT_EQ(tweet.source_, R"(<a href="https://mobile.twitter.com" rel="nofollow">Twitter Web App</a>)");
  EXPECT_EQ(tweet.core->userResults->result->legacy->name, "Ada \xC3\x89");
  EXPECT_EQ(tweet.noteTweet->noteTweetResults->result->text, "A long text that goes beyond the short form \xF0\x9F\x98\x80");
  // The quoted tweet arrives behind a visibility wrapper and keeps the author's defaults.
  const auto* quoted = tweet.quotedStatusResult->result->as<TweetWithVisibilityResults>();
  ASSERT_NE(quoted, nullptr);
  EXPECT_EQ(quoted->tweet->legacy->fullText, "Quoted");
  EXPECT_FALSE(quoted->tweet->editControl->editTweetIds);
  EXPECT_EQ(standardSerializers().encode(*quoted->tweet->views), "{}");
  // The media view count stands only under view_count; the camel-case duplicate is not read.
  EXPECT_EQ(tweet.legacy->extendedEntities->media[0].mediaStats->viewCount, 10);
  EXPECT_EQ(tweet.legacy->entities->media->at(0).extMediaAvailability->text(), R"({"status":"Available","reason":null})");
}

}  // namespace
}  // namespace tarvix::test
