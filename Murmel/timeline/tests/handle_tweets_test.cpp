// Page filtering and conversion: block lists, mute keywords, the filter rules and promoted tweets, on the
// worker pool.

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <map>
#include <set>

#include "murmel/data_test/captures.h"
#include "murmel/data_test/tweet_json.h"
#include "murmel/testing/main_loop.h"
#include "murmel/timeline/block_lists.h"
#include "murmel/timeline/handle_tweets.h"
#include "murmel/timeline/page_tweets.h"

namespace murmel::timeline {
namespace {

using data_test::entryOf;
using data_test::tweetJson;

boost::json::object withUser(boost::json::object tweet, const std::string& globalId) {
  tweet["core"].as_object()["user_results"].as_object()["result"].as_object()["id"] = globalId;
  return tweet;
}

boost::json::object withEntities(boost::json::object tweet, std::vector<std::string> hashtags,
                                 std::vector<std::string> mentions) {
  auto& e = tweet["legacy"].as_object()["entities"].as_object();
  boost::json::array h;
  for (auto& t : hashtags) h.push_back(boost::json::object{{"text", t}});
  boost::json::array m;
  for (auto& s : mentions) m.push_back(boost::json::object{{"screen_name", s}});
  e["hashtags"] = h;
  e["user_mentions"] = m;
  return tweet;
}

boost::json::object withMedia(boost::json::object tweet, std::vector<std::string> types) {
  boost::json::array media;
  for (const auto& t : types) {
    auto m = t == "photo" ? data_test::photoJson("p", 1, 1) : data_test::videoJson(t, "v");
    media.push_back(m);
  }
  tweet["legacy"].as_object()["extended_entities"] = {{"media", media}};
  return tweet;
}

boost::json::object retweetOf(const std::string& id, boost::json::object inner) {
  auto t = tweetJson(id, "RT @someone: text");
  t["legacy"].as_object()["retweeted_status_result"] = {{"result", inner}};
  return t;
}

std::vector<std::string> ids(const std::vector<data::LegacyTweetData>& tweets) {
  std::vector<std::string> out;
  for (const auto& t : tweets) out.push_back(t.originalId);
  return out;
}

TEST(HandleTweetsTest, BlockedMutedAndPromotedTweetsAreDroppedOnTheWorker) {
  std::vector<tarvix::TweetApiUtils> page = {
      entryOf(withUser(tweetJson("1", "hello world"), "G1")),
      entryOf(withUser(tweetJson("2", "blocked author"), "G2")),
      entryOf(withUser(tweetJson("3", "Something about CATS"), "G3")),
      entryOf(withUser(tweetJson("4", "bobcat"), "G4")),
      entryOf(withUser(tweetJson("5", "plain"), "G5")),
      entryOf(withUser(tweetJson("6", "a cat"), "G6")),
  };
  auto promoted = page[4].toBuilder();
  promoted.promotedMetadata = tarvix::RawJson("{\"advertiser\":1}");
  page[4] = promoted.build();

  auto lifetime = std::make_shared<int>(0);
  ::testing::internal::CaptureStdout();
  auto result = testing::runSync(
      handleTweets(page, std::nullopt, {"", " ", "G2"}, splitMuteKeywords("CAT, bob"), lifetime));
  const std::string console = ::testing::internal::GetCapturedStdout();
  // "CAT" mutes every text with "cat" in it, "bobcat" too; " bob" (with its blank) matches nothing.
  EXPECT_EQ(ids(result), (std::vector<std::string>{"1"}));
  // The counts are on the console whether or not a log is attached; blank ids and keywords are not counted.
  EXPECT_EQ(console,
            "remove black userId count: 1\nremove black tweet before count: 6\nremove black tweet after count: 5\n"
            "remove mute keyWord count: 2\nremove mute keyWord before count: 5\nremove mute keyWord after count: 2\n");
}

TEST(HandleTweetsTest, MuteKeywordsSplitWithoutTrimming) {
  EXPECT_EQ(splitMuteKeywords(""), std::vector<std::string>{""});
  EXPECT_EQ(splitMuteKeywords("a, b,,c"), (std::vector<std::string>{"a", " b", "", "c"}));
  auto out = filterAndConvert({entryOf(tweetJson("1", "x b y"))}, std::nullopt, {}, splitMuteKeywords(" , "));
  EXPECT_EQ(out.tweets.size(), 1U);
  EXPECT_TRUE(out.prints.empty());
}

TEST(HandleTweetsTest, LowerCaseIsGLibsForPlainAndOtherTexts) {
  // ASCII texts take a shorter way than the rest; both must give what GLib gives in this locale.
  for (const std::string text : {"", "Plain ASCII Text, I THINK", "MIXED Ärger ÜBER Ünïcode", "ΣΊΣΥΦΟΣ",
                                 "İSTANBUL ve Iğdır", "emoji \xF0\x9F\x98\x80 AND CAPS"}) {
    gchar* expected = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
    EXPECT_EQ(lowerCase(text), expected) << text;
    g_free(expected);
  }
  // Keywords are found in the lower case GLib gives, whichever way the text takes: the characters beyond
  // ASCII that lower to ASCII letters (the Kelvin sign, İ) count as GLib lowers them.
  struct Mute {
    const char* text;
    const char* keyword;
    bool muted;
  };
  for (const Mute& m : {Mute{"MUTED WORD here", "Word", true}, Mute{"nothing to see", "Word", false},
                        Mute{"Grüße AUS Berlin", "aus", true}, Mute{"Grüße AUS Berlin", "üsse", false},
                        Mute{"GRÜSSE aus Berlin", "grüsse", true}, Mute{"\xE2\x84\xAA" "ELVIN", "kelvin", true},
                        Mute{"über \xE2\x84\xAA" "ELVIN", "kelvin", true}, Mute{"über İSTANBUL", "istanbul", false},
                        Mute{"über İSTANBUL", "stanbul", true}, Mute{"日本語 TEXT", "text", true},
                        Mute{"a text ending in a WORD", "word", true}, Mute{"WOR", "word", false},
                        Mute{"über WOR", "word", false}, Mute{"", "word", false}, Mute{"wORd", "word", true},
                        Mute{"0123456MUTEDWORD across eight bytes", "mutedword", true},
                        Mute{"@[`{ AZaz ÄÖÜ over eight bytes", "@[`{ azaz", true},
                        Mute{"@[`{ AZaz ÄÖÜ over eight bytes", "@{`{", false},
                        Mute{"abcdefgh Ärger MUTE", "mute", true}, Mute{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "xyz", true},
                        // Capitals that lower to ASCII across eight-byte steps and in the last bytes.
                        Mute{"\xC3\xBC" "1234\xE2\x84\xAA" "ey", "4key", true},
                        Mute{"abcdefg\xC4\xB0STANBUL \xC3\xBC", "gi", true},
                        Mute{"abcdefg\xC4\xB0STANBUL \xC3\xBC", "istanbul", false},
                        Mute{"\xC3\xBCn\xC3\xAF" "code \xE2\x84\xAA", "e k", true},
                        Mute{"0123456789abcde\xE2\x84\xAA" "ELVIN \xC3\xBC" "ber", "ekelvin", true},
                        Mute{"0123456789ABCDEFGHIJ \xC3\xBC" "ber ALLES", "defghij", true},
                        // ... and after other characters beyond ASCII within sixteen bytes.
                        Mute{"\xE6\x97\xA5\xE6\x9C\xAC" "g\xC4\xB0STANBUL 0123456789", "gi", true},
                        Mute{"\xE6\x97\xA5\xC3\xBC" "4\xE2\x84\xAA" "ey 0123456789", "4key", true}}) {
    EXPECT_EQ(MuteKeywords({m.keyword}).matches(m.text), m.muted) << m.text << " / " << m.keyword;
  }
}

// The process in a Turkish locale for the test's time. Only C.utf8 is installed here, so the locale is a
// copy of it under a Turkish name (GLib decides its casing rules by the locale's name).
class TurkishLocale {
 public:
  TurkishLocale() {
    gchar* dir = g_dir_make_tmp("murmel-locale-XXXXXX", nullptr);
    dir_ = dir;
    g_free(dir);
    const std::string link = dir_ + "/tr_TR.UTF-8";
    EXPECT_EQ(symlink("/usr/lib/locale/C.utf8", link.c_str()), 0);
    previous_ = std::setlocale(LC_CTYPE, nullptr);
    g_setenv("LOCPATH", dir_.c_str(), TRUE);
    const char* set = std::setlocale(LC_CTYPE, "tr_TR.UTF-8");
    EXPECT_NE(set, nullptr) << "no Turkish locale";
    gchar* dotless = g_utf8_strdown("I", -1);
    EXPECT_STREQ(dotless, "\xC4\xB1") << "GLib does not lower I to the dotless i here";
    g_free(dotless);
  }
  ~TurkishLocale() {
    std::setlocale(LC_CTYPE, previous_.c_str());
    g_unsetenv("LOCPATH");
    std::remove((dir_ + "/tr_TR.UTF-8").c_str());
    g_rmdir(dir_.c_str());
  }
  TurkishLocale(const TurkishLocale&) = delete;
  TurkishLocale& operator=(const TurkishLocale&) = delete;

 private:
  std::string dir_;
  std::string previous_;
};

TEST(HandleTweetsTest, KeywordsAndFiltersMatchTheSameInATurkishLocale) {
  const std::vector<std::string> texts = {"IPHONE", "Iğdır İzmir", "ÜBER IOS", "ΣΊΣΥΦΟΣ"};
  std::vector<std::string> inC;
  for (const auto& t : texts) inC.push_back(lowerCase(t));
  const TurkishLocale turkish;
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(lowerCase(texts[i]), inC[i]) << texts[i];

  struct Mute {
    const char* text;
    const char* keyword;
  };
  for (const Mute& m : {Mute{"new iphone today", "IPHONE"}, Mute{"NEW IPHONE", "iphone"},
                        Mute{"über IPHONE", "iphone"}, Mute{"über iphone", "IPHONE"}}) {
    EXPECT_TRUE(MuteKeywords({m.keyword}).matches(m.text)) << m.text << " / " << m.keyword;
  }
  const std::vector<tarvix::TweetApiUtils> page = {
      entryOf(withEntities(tweetJson("1", "tagged"), {"ios"}, {"ivan"})),
      entryOf(tweetJson("2", "INSIDE the text")),
  };
  TimelineFilter tags = TimelineFilter::empty();
  tags.includes.hashtags = {"#IOS"};
  EXPECT_EQ(ids(filterAndConvert(page, tags, {}, {}).tweets), std::vector<std::string>{"1"});
  TimelineFilter mentions = TimelineFilter::empty();
  mentions.includes.mentions = {"@IVAN"};
  EXPECT_EQ(ids(filterAndConvert(page, mentions, {}, {}).tweets), std::vector<std::string>{"1"});
  TimelineFilter phrases = TimelineFilter::empty();
  phrases.excludes.phrases = {"inside"};
  EXPECT_EQ(ids(filterAndConvert(page, phrases, {}, {}).tweets), std::vector<std::string>{"1"});
}

TEST(HandleTweetsTest, FilterRules) {
  struct Case {
    const char* name;
    std::function<void(TimelineFilter&)> set;
    std::vector<std::string> kept;
  };
  // 1 plain, 2 retweet, 3 photo first, 4 video then photo, 5 gif, 6 #Cats @Ada, 7 "big sale"
  const std::vector<tarvix::TweetApiUtils> page = {
      entryOf(tweetJson("1", "plain words")),
      entryOf(retweetOf("2", tweetJson("20", "inner"))),
      entryOf(withMedia(tweetJson("3", "photo"), {"photo", "video"})),
      entryOf(withMedia(tweetJson("4", "video"), {"video", "photo"})),
      entryOf(withMedia(tweetJson("5", "gif"), {"animated_gif"})),
      entryOf(withEntities(tweetJson("6", "tagged"), {"cats"}, {"ada"})),
      entryOf(tweetJson("7", "A Big Sale today")),
  };
  const std::vector<Case> cases = {
      {"no rule", [](TimelineFilter&) {}, {"1", "2", "3", "4", "5", "6", "7"}},
      {"no retweets", [](TimelineFilter& f) { f.excludes.retweets = true; }, {"1", "3", "4", "5", "6", "7"}},
      {"images", [](TimelineFilter& f) { f.includes.image = true; }, {"3"}},
      {"gif or video", [](TimelineFilter& f) { f.includes.gif = f.includes.video = true; }, {"4", "5"}},
      {"hashtag with fullwidth sign",
       [](TimelineFilter& f) { f.includes.hashtags = {"\xEF\xBC\x83" "CATS", "dogs"}; }, {"6"}},
      {"mention", [](TimelineFilter& f) { f.includes.mentions = {"@ADA"}; }, {"6"}},
      {"phrase", [](TimelineFilter& f) { f.includes.phrases = {"big sale"}; }, {"7"}},
      {"exclude mention", [](TimelineFilter& f) { f.excludes.mentions = {"@ada"}; }, {"1", "2", "3", "4", "5", "7"}},
      {"exclude hashtag", [](TimelineFilter& f) { f.excludes.hashtags = {"#cats"}; }, {"1", "2", "3", "4", "5", "7"}},
      {"exclude phrase", [](TimelineFilter& f) { f.excludes.phrases = {"SALE", "words"}; }, {"2", "3", "4", "5", "6"}},
      {"two include lists both apply",
       [](TimelineFilter& f) {
         f.includes.hashtags = {"cats"};
         f.includes.phrases = {"sale"};
       },
       {}},
  };
  for (const auto& c : cases) {
    TimelineFilter f = TimelineFilter::empty();
    c.set(f);
    EXPECT_EQ(ids(filterAndConvert(page, f, {}, {}).tweets), c.kept) << c.name;
  }
  EXPECT_EQ(ids(filterAndConvert(page, std::nullopt, {}, {}).tweets).size(), 7U);
}

TEST(HandleTweetsTest, ATweetThatCannotBeConvertedIsDroppedAloneAndEmptyPageIsQuiet) {
  auto broken = tweetJson("2", "bad date");
  broken["legacy"].as_object()["created_at"] = "garbage";
  tarvix::TweetApiUtilsBuilder carrier;  // a list carrier: no tweet
  const std::vector<tarvix::TweetApiUtils> page = {entryOf(tweetJson("1", "ok")), entryOf(broken), carrier.build(),
                                                   entryOf(tweetJson("3", "ok too"))};
  const auto out = filterAndConvert(page, std::nullopt, {}, {});
  EXPECT_EQ(ids(out.tweets), (std::vector<std::string>{"1", "3"}));
  ASSERT_EQ(out.dropped.size(), 2U);
  EXPECT_NE(out.dropped[0].find("dropped tweet 2"), std::string::npos);
  EXPECT_NE(out.dropped[1].find("no tweet"), std::string::npos);

  const auto empty = filterAndConvert({}, std::nullopt, {"G"}, {"x"});
  EXPECT_TRUE(empty.tweets.empty());
  EXPECT_EQ(empty.prints, std::vector<std::string>{}) << "an empty page prints no counts";
}

// The user records a tweet holds: its author, its retweeter and its quoted tweet's author.
std::vector<const data::UserData*> usersOf(const data::LegacyTweetData& t) {
  std::vector<const data::UserData*> out = {t.user.get()};
  if (t.retweeter) out.push_back(t.retweeter.get());
  if (t.quote) out.push_back(t.quote->user.get());
  return out;
}

// A page's users are converted once and shared by their tweets; every record still equals the one its
// tweet converts to alone, on every capture (so no tweet holds another user's record).
TEST(HandleTweetsTest, APagesRecordsEqualTheirTweetsConvertedAlone) {
  for (const auto decoding : {data_test::Decoding::whole, data_test::Decoding::forRecords}) {
    for (const auto& capture : data_test::tweetCaptures()) {
      SCOPED_TRACE(capture.name);
      const auto page = data_test::captureRecords(capture, decoding);
      const auto handled = filterAndConvert(page, std::nullopt, {}, {});
      const auto shown = pageTweets(page);
      ASSERT_TRUE(handled.dropped.empty()) << handled.dropped.front();
      std::vector<data::LegacyTweetData> alone;
      for (const auto& [record, thread] : shown) {
        if (!record->tweet || record->promotedMetadata) continue;
        alone.push_back(data::LegacyTweetData::fromV3(*record->tweet));
        alone.back().threadId = thread;
      }
      ASSERT_EQ(handled.tweets.size(), alone.size());
      for (std::size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(handled.tweets[i], alone[i]) << handled.tweets[i].id;
        EXPECT_EQ(handled.tweets[i].toJson(), alone[i].toJson()) << handled.tweets[i].id;
      }
    }
  }
}

TEST(HandleTweetsTest, TweetsOfOneUserShareTheirRecordWithinAPageOnly) {
  const data_test::TweetCapture list{"twscrape/raw_list_timeline.json", data_test::PageKind::list};
  // The first page's models go before the next pages are decoded: theirs may stand at the same addresses.
  const auto first =
      filterAndConvert(data_test::captureRecords(list, data_test::Decoding::forRecords), std::nullopt, {}, {}).tweets;
  std::map<std::string, std::set<const data::UserData*>> byId;
  std::size_t held = 0;
  for (const auto& t : first) {
    for (const auto* u : usersOf(t)) {
      byId[u->id].insert(u);
      ++held;
    }
  }
  // The page names 96 users over twice as many tweets: one record each, not one per tweet.
  EXPECT_GT(held, 2 * byId.size());
  std::set<const data::UserData*> firstPage;
  for (const auto& [id, records] : byId) {
    EXPECT_EQ(records.size(), 1U) << "user " << id << " converted more than once";
    firstPage.insert(records.begin(), records.end());
  }
  // One record is one user: records of distinct users are distinct.
  EXPECT_EQ(firstPage.size(), byId.size());

  // The same page decoded again, and another page: their records are their own, though the first
  // page's are still held (a record never comes from another page's conversion).
  for (const auto& capture : {list, data_test::TweetCapture{"twscrape/raw_user_tweets.json", data_test::PageKind::user}}) {
    SCOPED_TRACE(capture.name);
    const auto again = data_test::captureRecords(capture, data_test::Decoding::forRecords);
    for (const auto& t : filterAndConvert(again, std::nullopt, {}, {}).tweets) {
      for (const auto* u : usersOf(t)) EXPECT_FALSE(firstPage.contains(u)) << t.id << " holds a user of the first page";
    }
  }
}

// A tweet stands once on a page, where it stood first, however many tweets a page's conversations hold.
TEST(HandleTweetsTest, EachTweetOfAPageStandsOnceWhereItStoodFirst) {
  std::vector<tarvix::TweetApiUtils> replies;
  std::vector<std::string> expected = {"1", "2"};
  for (int id = 3; id <= 40; ++id) {
    replies.push_back(entryOf(tweetJson(std::to_string(id), "reply")));
    expected.push_back(std::to_string(id));
    if (id % 5 == 0) replies.push_back(entryOf(tweetJson(std::to_string(id - 2), "again")));
  }
  replies.push_back(entryOf(tweetJson("1", "the first again")));
  auto module = entryOf(tweetJson("2", "root")).toBuilder();
  module.reply = std::make_shared<const std::vector<tarvix::TweetApiUtils>>(replies);
  const std::vector<tarvix::TweetApiUtils> page = {entryOf(tweetJson("1", "first")), module.build(),
                                                   entryOf(tweetJson("7", "from the conversation")),
                                                   entryOf(tweetJson("41", "last")), entryOf(tweetJson("12345678901234567", "long id")),
                                                   entryOf(tweetJson("12345678901234567", "long id again"))};
  expected.insert(expected.end(), {"41", "12345678901234567"});
  std::vector<std::string> shown;
  std::size_t inThread = 0;
  for (const auto& [record, thread] : pageTweets(page)) {
    shown.push_back(record->tweet->legacy->idStr);
    if (thread == "2") ++inThread;
  }
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(inThread, 39U);  // the root and its 38 new replies
}

TEST(HandleTweetsTest, ResultForAGoneOwnerIsDropped) {
  auto owner = std::make_shared<int>(0);
  std::weak_ptr<void> weak = owner;
  auto task = handleTweets({entryOf(tweetJson("1", "x"))}, std::nullopt, {}, {}, weak);
  owner.reset();
  EXPECT_THROW((void)testing::runSync(std::move(task)), async::Cancelled);
}

}  // namespace
}  // namespace murmel::timeline
