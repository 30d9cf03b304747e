// The stored form of a tweet record (offline bookmarks, likes and own tweets): what it writes, that rich
// records come back from it, and that damaged stored records read as none with one log line instead of
// failing the caller.

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "murmel/log/logger.h"
#include "page_json.h"
#include "tarvix/api_util/api_util.h"
#include "tarvix/serializers/standard_serializers.h"

namespace tarvix {
namespace {

using namespace testjson;

// Takes the entries through the same steps as a fetched page: decode, flatten instructions to
// entries, convert. It throws on failure because gtest's ASSERT macros cannot be used in a
// function that returns a value.
std::vector<TweetApiUtils> convert(const std::vector<std::string>& entries) {
  auto decoded = standardSerializers().decode<Timeline>(timeline({addEntries(entries)}));
  if (!decoded) throw std::runtime_error(decoded.error().text());
  return tweetEntriesConverter(instructionToEntry(decoded->instructions));
}

// The count is checked before indexing, so an entry that converts to nothing fails with a message.
// A conversation module also passes, since its later tweets become replies of the one record.
TweetApiUtils single(const std::string& entry) {
  auto records = convert({entry});
  if (records.size() != 1) throw std::runtime_error("expected one record");
  return records[0];
}

std::string text(const TweetApiUtils& record) { return boost::json::serialize(record.toJson()); }

// The models and nested records of two records by value, their replies element by element.
void expectSameContent(const TweetApiUtils& a, const TweetApiUtils& b, const std::string& where = "record") {
  EXPECT_EQ(a.raw, b.raw) << where;
  EXPECT_EQ(a.tweet, b.tweet) << where;
  EXPECT_EQ(a.user, b.user) << where;
  EXPECT_EQ(a.promotedMetadata, b.promotedMetadata) << where;
  // The sizes must match before the loop indexes both lists. A failed ASSERT leaves only the
  // current call, so an outer comparison goes on with its remaining parts.
  ASSERT_EQ(a.replies().size(), b.replies().size()) << where;
  for (std::size_t i = 0; i < a.replies().size(); ++i) {
    // The path grows with each level, so a failure names its place, for example
    // "record.reply[1].quoted".
    expectSameContent(a.replies()[i], b.replies()[i], where + ".reply[" + std::to_string(i) + "]");
  }
  // Negation reduces both sides to present or absent; once they agree, testing one side is enough
  // to dereference both.
  ASSERT_EQ(!a.quoted, !b.quoted) << where;
  if (a.quoted) expectSameContent(*a.quoted, *b.quoted, where + ".quoted");
  ASSERT_EQ(!a.retweeted, !b.retweeted) << where;
  if (a.retweeted) expectSameContent(*a.retweeted, *b.retweeted, where + ".retweeted");
}

TEST(StoredTweetForm, APlainRecordWritesEveryKeyInOrder) {
  const TweetApiUtils record = single(tweetEntry("tweet-1", tweet("1", "10")));
  const boost::json::object stored = record.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : stored) keys.emplace_back(key);
  // Boost.JSON objects iterate in insertion order, so this also pins the order in which toJson
  // adds the keys.
  EXPECT_EQ(keys, (std::vector<std::string>{"raw", "tweet", "user", "reply", "quoted", "retweeted", "promotedMetadata"}));
  EXPECT_TRUE(stored.at("raw").is_string());
  EXPECT_TRUE(stored.at("reply").as_array().empty());
  EXPECT_TRUE(stored.at("quoted").is_null());
  EXPECT_TRUE(stored.at("retweeted").is_null());
  // Models are stored as JSON texts inside strings, so absent metadata is the four-letter text
  // "null", while an absent nested record is a real JSON null.
  EXPECT_EQ(stored.at("promotedMetadata").as_string(), "null");
  EXPECT_EQ(stored.at("tweet").as_string(), standardSerializers().encode(*record.tweet));

  const auto back = TweetApiUtils::fromJson(text(record));
  ASSERT_TRUE(back);
  // Equality alone would also hold if both sides had the same unexpected nested record, hence the
  // explicit checks for absence that follow.
  expectSameContent(*back, record);
  EXPECT_FALSE(back->quoted);
  EXPECT_FALSE(back->retweeted);
  EXPECT_FALSE(back->promotedMetadata);
  // Writing what was read gives the same text.
  EXPECT_EQ(text(*back), text(record));
}

TEST(StoredTweetForm, RichRecordsComeBack) {
  const std::string quoted = tweet("3", "30");
  // Two entries give two records: tweet 1, which retweets 2, which quotes 3; and tweet 4 with
  // replies 5 and 6, where 5 quotes 3.
  const std::vector<TweetApiUtils> records = convert({
      // a promoted retweet of a quoting tweet
      tweetEntry("promoted-1", withVisibility(tweet("1", "10", "", tweet("2", "20", quoted))), R"({"impressionId":"ab","disclosureType":"NoDisclosure"})"),
      // a conversation with two replies, one of them quoting
      moduleEntry("conversationthread-4", {tweetItem(tweet("4", "40")), tweetItem(tweet("5", "50", quoted)), tweetItem(tweet("6", "60"))}),
  });
  ASSERT_EQ(records.size(), 2u);
  for (const auto& record : records) {
    const auto back = TweetApiUtils::fromJson(text(record));
    ASSERT_TRUE(back);
    expectSameContent(*back, record);
  }
  const auto retweet = TweetApiUtils::fromJson(text(records[0]));
  ASSERT_TRUE(retweet && retweet->retweeted && retweet->retweeted->quoted);
  EXPECT_EQ(retweet->retweeted->quoted->tweet->restId, "3");
  // The raw model must come back as the visibility wrapper, not as the tweet unwrapped from it.
  EXPECT_TRUE(retweet->raw->result->is<TweetWithVisibilityResults>());
  // Passes the object itself, where the loop above passes serialized text, so both forms of input
  // to fromJson are exercised.
  const auto conversation = TweetApiUtils::fromJson(records[1].toJson());
  ASSERT_TRUE(conversation);
  ASSERT_EQ(conversation->replies().size(), 2u);
  EXPECT_EQ(conversation->replies()[0].tweet->restId, "5");
  EXPECT_EQ(conversation->replies()[1].tweet->restId, "6");
}

// The stored text of a record with `change` applied to its stored object.
std::string damaged(const TweetApiUtils& record, const std::function<void(boost::json::object&)>& change) {
  // The change is made to a fresh object from toJson, so one record can serve all cases without
  // one damage leaking into the next.
  boost::json::object stored = record.toJson();
  change(stored);
  return boost::json::serialize(stored);
}

TEST(StoredTweetForm, DamagedRecordsReadAsNoneWithOneLogLine) {
  // The second tweet becomes a reply, which the case with a damaged reply needs: it changes
  // element 0 of the reply list.
  const TweetApiUtils record = single(moduleEntry("conversationthread-1", {tweetItem(tweet("1", "10")), tweetItem(tweet("2", "20"))}));
  struct Case {
    const char* name;
    std::string stored;
  };
  // The cases cover missing keys, wrong JSON types, inner texts that do not parse or do not fit
  // the model, and whole inputs that are no stored record. One bad reply voids the entire record,
  // whereas a bad quoted record is merely dropped, as the next test shows.
  const std::vector<Case> cases = {
      {"tweet is the text null", damaged(record, [](auto& o) { o["tweet"] = "null"; })},
      {"user missing", damaged(record, [](auto& o) { o.erase("user"); })},
      {"raw is an object, not a text", damaged(record, [](auto& o) { o["raw"] = boost::json::object(); })},
      {"tweet text is not JSON", damaged(record, [](auto& o) { o["tweet"] = "{\"rest_id\":"; })},
      {"user does not read as a user", damaged(record, [](auto& o) { o["user"] = "{\"id\":1}"; })},
      {"a damaged reply", damaged(record, [](auto& o) { o["reply"].as_array()[0].as_object()["tweet"] = "[]"; })},
      {"reply is not a list", damaged(record, [](auto& o) { o["reply"] = "x"; })},
      {"promoted metadata is not JSON", damaged(record, [](auto& o) { o["promotedMetadata"] = "{oops"; })},
      {"not an object", "[1,2]"},
      {"not JSON", "{\"raw\":"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    murmel::log::Capture log("TweetApiUtils");
    // Declared outside the macro so that the result can still be examined after the no-throw
    // check.
    std::optional<TweetApiUtils> read;
    ::testing::internal::CaptureStdout();
    EXPECT_NO_THROW(read = TweetApiUtils::fromJson(c.stored)) << c.name;
    // Fetching the output also ends the redirection, so it comes before the expectations, whose
    // own failure messages would otherwise be captured.
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(read) << c.name;
    // Must hold before the first log record is read below; if it fails, the remaining cases are
    // not run.
    ASSERT_EQ(log.records().size(), 1u) << c.name;
    EXPECT_EQ(console, log.records()[0].error + "\n") << c.name << ": one console line, the error's text";
  }
}

TEST(StoredTweetForm, OptionalPartsThatCannotBeReadAreLeftOut) {
  const std::string quoted = tweet("3", "30");
  const TweetApiUtils record = single(tweetEntry("tweet-1", tweet("1", "10", quoted)));
  // Without a quoted record to begin with, the checks below that it is gone would pass without
  // proving anything.
  ASSERT_TRUE(record.quoted);
  struct Case {
    const char* name;
    std::function<void(boost::json::object&)> change;
  };
  const std::vector<Case> cases = {
      {"quoted is the text null", [](auto& o) { o["quoted"] = "null"; }},
      {"quoted is missing", [](auto& o) { o.erase("quoted"); }},
      {"quoted is damaged", [](auto& o) { o["quoted"].as_object()["user"] = "nonsense"; }},
      {"quoted is a number", [](auto& o) { o["quoted"] = 7; }},
  };
  for (const auto& c : cases) {
    murmel::log::Capture log("TweetApiUtils");
    ::testing::internal::CaptureStdout();
    const auto read = TweetApiUtils::fromJson(damaged(record, c.change));
    // In contrast to a damaged required part, dropping a quoted record is silent: nothing on the
    // console and no log record.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << c.name;
    ASSERT_TRUE(read) << c.name;
    EXPECT_FALSE(read->quoted) << c.name;
    // The loss stays confined to the quoted record; the outer tweet is still read in full.
    EXPECT_EQ(read->tweet, record.tweet) << c.name;
    EXPECT_TRUE(log.records().empty()) << c.name;
  }
  // Keys it does not know are ignored; missing reply and promoted metadata mean none.
  const auto extra = TweetApiUtils::fromJson(damaged(record, [](auto& o) {
    // The record type has a twitterList member, but it is not among the keys a plain record
    // writes, and here it does not stop the read.
    o["twitterList"] = "[]";
    o["comment"] = 1;
    o.erase("reply");
    // Absent metadata is accepted as none, while metadata that is present but unparsable rejects
    // the record, as in the test above. The same split holds for reply: missing is fine, a value
    // that is not a list is not.
    o.erase("promotedMetadata");
  }));
  ASSERT_TRUE(extra);
  EXPECT_TRUE(extra->replies().empty());
  EXPECT_FALSE(extra->promotedMetadata);
}

}  // namespace
}  // namespace tarvix
