// LegacyTweetData.fromV3 over real tweets of the captures, and made-up tweets for the rules the captures
// do not show (media orders, link previews, visible text, translatable).

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "murmel/data/legacy_tweet_data.h"
#include "murmel/data_test/tweet_json.h"

namespace murmel::data {
namespace {

using data_test::captureTweet;
using data_test::decodeTweet;
using data_test::photoJson;
using data_test::tweetJson;
using data_test::videoJson;

LegacyTweetData fromCapture(const std::string& file, const std::string& id) {
  return LegacyTweetData::fromV3(captureTweet("twscrape/" + file, id));
}

TEST(LegacyTweetDataRealTest, RetweetShowsTheRetweetedTweetAndKeepsTheRetweeter) {
  const auto t = fromCapture("_issue_28_1.json", "1658409412799737856");
  EXPECT_EQ(t.originalId, "1658409412799737856");
  EXPECT_EQ(t.id, "1658407192859492355");
  EXPECT_TRUE(t.isRetweet());
  ASSERT_TRUE(t.retweeter);
  EXPECT_EQ(t.retweeter->screenName, "REDROJA4");
  EXPECT_EQ(t.user->screenName, "SisuMisu3");
  EXPECT_EQ(t.tweetUrl(), "https://x.com/SisuMisu3/status/1658407192859492355");
  // The shown text is the retweeted tweet's, not the truncated "RT @..." form.
  EXPECT_TRUE(t.text.starts_with("Esta noche el circo"));
  // Its photo's short link is gone from the visible text, and it carries the photo.
  EXPECT_EQ(t.visibleText.find("https://t.co/apswi6Wwiw"), std::string::npos);
  ASSERT_EQ(t.media.size(), 1U);
  EXPECT_DOUBLE_EQ(t.media[0].aspectRatioDouble(), 1024.0 / 1280.0);
  EXPECT_EQ(t.media[0].bestUrl(), "https://pbs.twimg.com/media/FwPYjaBWAAETpRI.jpg?name=large&format=png");
  EXPECT_TRUE(t.hasSingleImage());
}

TEST(LegacyTweetDataRealTest, QuotesPlainAndVisibilityWrappedTweets) {
  const auto plain = fromCapture("_issue_28_1.json", "1677037919880507392");
  ASSERT_TRUE(plain.quote);
  EXPECT_EQ(plain.quote->id, "1677035434214412289");
  EXPECT_EQ(plain.quoteUrl, "https://t.co/X6fr18ZfNN");
  EXPECT_EQ(plain.visibleText.find("t.co"), std::string::npos);
  EXPECT_TRUE(plain.previewUrls.empty());  // the only link is the quote's

  const auto wrapped = fromCapture("raw_list_timeline.json", "2085438033092923507");
  ASSERT_TRUE(wrapped.quote);
  EXPECT_EQ(wrapped.quote->id, "2085086539097293084");
  EXPECT_EQ(wrapped.quoteUrl, "https://t.co/J6dcgQ471t");
}

// Every medium of a tweet is kept, in its order: a photo beside a video used to lose the video.
TEST(LegacyTweetDataRealTest, MediaCombinations) {
  constexpr auto image = MediaType::image, video = MediaType::video, gif = MediaType::gif;
  struct Case {
    const char* file;
    const char* id;
    std::vector<MediaType> kinds;
  };
  const std::vector<Case> cases = {
      {"raw_list_timeline.json", "2085447751421022685", {image, image, image, image}},
      {"raw_search.json", "2074968793441591473", {image, video, image}},
      {"card_poll.json", "1780600897959346531", {video, image}},
      {"raw_search.json", "2074872589680250978", {video, image, image, image}},
      {"raw_tweet_details.json", "1649263296434806785", {gif}},
  };
  for (const auto& c : cases) {
    const auto t = fromCapture(c.file, c.id);
    std::vector<MediaType> kinds;
    for (const auto& m : t.media) kinds.push_back(m.type());
    EXPECT_EQ(kinds, c.kinds) << c.id;
    EXPECT_TRUE(t.previewUrls.empty()) << "a tweet with media gets no link preview: " << c.id;
  }
  // The video among the pictures is whole: its still, its encodings and its length.
  const auto mixed = fromCapture("raw_search.json", "2074968793441591473");
  const auto* clip = mixed.media.at(1).video();
  ASSERT_NE(clip, nullptr);
  EXPECT_FALSE(clip->variants.empty());
  EXPECT_TRUE(clip->duration.has_value());
  EXPECT_FALSE(clip->thumbnail.baseUrl.empty());
  EXPECT_NE(mixed.media[0].bestUrl(), mixed.media[2].bestUrl());
}

TEST(LegacyTweetDataRealTest, VideoVariantsAreOrderedByBitRateAndTheBestIsTheHighest) {
  const auto t = fromCapture("_issue_28_2.json", "1676697529461743622");
  ASSERT_EQ(t.media.size(), 1U);
  const auto* video = t.media[0].video();
  ASSERT_NE(video, nullptr);
  ASSERT_EQ(video->variants.size(), 4U);
  EXPECT_NE(video->variants[0].find("482x270"), std::string::npos);
  EXPECT_NE(video->variants[1].find("642x360"), std::string::npos);
  EXPECT_NE(video->variants[2].find("1280x716"), std::string::npos);
  EXPECT_NE(video->variants[3].find(".m3u8"), std::string::npos);  // no bit rate: last
  EXPECT_EQ(t.media[0].bestUrl(), video->variants[2]);
  EXPECT_EQ(video->duration, std::chrono::milliseconds(8536));
  EXPECT_DOUBLE_EQ(video->aspectRatioDouble, 320.0 / 179.0);

  const auto gif = fromCapture("raw_tweet_details.json", "1649263296434806785");
  EXPECT_EQ(gif.media[0].bestUrl(), "https://video.twimg.com/tweet_video/FuNcOVrXoAIGi0f.mp4");
  EXPECT_EQ(gif.media[0].video()->thumbnail.baseUrl, "https://pbs.twimg.com/tweet_video_thumb/FuNcOVrXoAIGi0f.jpg");
}

// A long post shows whole: the card's text is the note's, its links, mention and hashtag are the note's
// own (the cut text has other short links, and none for what stands after the cut), and the picture
// stays the tweet's.
TEST(LegacyTweetDataRealTest, LongPostShowsWholeWithTheNotesOwnEntities) {
  const auto t = fromCapture("_issue_56.json", "1682072224013099008");
  EXPECT_TRUE(t.text.starts_with("Your one-stop shop for everything live status for #Fortnite!"));
  EXPECT_TRUE(t.text.ends_with("https://t.co/X55I5IuFkk"));
  EXPECT_TRUE(t.visibleText.starts_with("Your one-stop shop for everything live status for #Fortnite!"));
  // The part after the cut, with every link in its display form.
  EXPECT_NE(t.visibleText.find("can be found at fn.gg/accounts"), std::string::npos);
  EXPECT_NE(t.visibleText.find("Trello board for trending issues: trello.com/b/Bs7hgkma/for\u2026"), std::string::npos);
  EXPECT_TRUE(t.visibleText.ends_with("server status: status.epicgames.com"));
  EXPECT_EQ(t.visibleText.find("t.co/"), std::string::npos);
  std::vector<std::string> links;
  for (const auto& u : t.entities.urls) links.push_back(u.displayUrl);
  EXPECT_EQ(links, (std::vector<std::string>{"fn.gg/support", "fn.gg/accounts", "trello.com/b/Bs7hgkma/for\u2026",
                                             "status.epicgames.com"}));
  ASSERT_EQ(t.entities.hashtags.size(), 1U);
  EXPECT_EQ(t.entities.hashtags[0].text, "Fortnite");
  ASSERT_EQ(t.entities.userMentions.size(), 1U);
  EXPECT_EQ(t.entities.userMentions[0].handle, "FortniteStatus");
  ASSERT_EQ(t.entities.media.size(), 1U);
  EXPECT_EQ(t.media.size(), 1U);
  EXPECT_TRUE(t.previewUrls.empty());
}

// A note whose entities are missing keeps the tweet's (better than none for hashtags and mentions).
TEST(LegacyTweetDataTest, NoteWithoutEntitiesKeepsTheTweets) {
  auto json = tweetJson("10", "short #tag");
  json["legacy"].as_object()["entities"].as_object()["hashtags"] = boost::json::array{{{"text", "tag"}}};
  json["note_tweet"] = {{"note_tweet_results", {{"result", {{"id", "n"}, {"text", "short #tag and the rest of it"}}}}}};
  auto t = LegacyTweetData::fromV3(decodeTweet(json));
  EXPECT_EQ(t.visibleText, "short #tag and the rest of it");
  ASSERT_EQ(t.entities.hashtags.size(), 1U);
}

TEST(LegacyTweetDataRealTest, LinkBecomesPreviewAndShowsItsDisplayForm) {
  const auto t = fromCapture("_issue_56.json", "1697295406260953510");
  ASSERT_EQ(t.previewUrls, std::vector<std::string>{"http://fn.gg/VerifyFiles"});
  EXPECT_EQ(t.previewUrl, "http://fn.gg/VerifyFiles");
  EXPECT_NE(t.visibleText.find("fn.gg/VerifyFiles"), std::string::npos);
  EXPECT_EQ(t.visibleText.find("t.co"), std::string::npos);
}

TEST(LegacyTweetDataTest, MediaOrderRules) {
  struct Case {
    const char* name;
    std::vector<boost::json::object> media;
    std::vector<MediaType> kinds;
  };
  const std::vector<Case> cases = {
      {"photo photo video", {photoJson("a", 4, 3), photoJson("b", 4, 3), videoJson("video", "v")},
       {MediaType::image, MediaType::image, MediaType::video}},
      {"video photo", {videoJson("video", "v"), photoJson("a", 4, 3)}, {MediaType::video, MediaType::image}},
      {"photo gif photo", {photoJson("a", 4, 3), videoJson("animated_gif", "g"), photoJson("b", 4, 3)},
       {MediaType::image, MediaType::gif, MediaType::image}},
      {"video video", {videoJson("video", "v1"), videoJson("video", "v2")}, {MediaType::video, MediaType::video}},
      {"unknown kind left out", {photoJson("a", 4, 3), videoJson("model3d", "m")}, {MediaType::image}},
  };
  for (const auto& c : cases) {
    auto json = tweetJson("10", "hello");
    boost::json::array media;
    for (const auto& m : c.media) media.push_back(m);
    json["legacy"].as_object()["extended_entities"] = {{"media", media}};
    const auto t = LegacyTweetData::fromV3(decodeTweet(json));
    std::vector<MediaType> kinds;
    for (const auto& m : t.media) kinds.push_back(m.type());
    EXPECT_EQ(kinds, c.kinds) << c.name;
  }
}

TEST(LegacyTweetDataTest, PictureWithoutSizeIsSixteenByNine) {
  auto json = tweetJson("10", "hello");
  auto photo = photoJson("a", 1, 1);
  photo["sizes"] = boost::json::object{};
  json["legacy"].as_object()["extended_entities"] = {{"media", boost::json::array{photo}}};
  EXPECT_DOUBLE_EQ(LegacyTweetData::fromV3(decodeTweet(json)).media.at(0).aspectRatioDouble(), 16.0 / 9.0);
}

TEST(LegacyTweetDataTest, PreviewLinksSkipTheVideoSiteAndBrokenLinks) {
  auto json = tweetJson("10", "a https://t.co/1 b https://t.co/2 c https://t.co/3 d https://t.co/4 e https://t.co/5");
  auto link = [](const char* shortUrl, const char* expanded) {
    return boost::json::object{{"url", shortUrl}, {"expanded_url", expanded}, {"display_url", "shown"}};
  };
  json["legacy"].as_object()["entities"].as_object()["urls"] = boost::json::array{
      link("https://t.co/1", "https://youtu.be/abc"), link("https://t.co/2", "https://youtube.com/watch?v=1"),
      link("https://t.co/3", "https://www.youtube.com/watch?v=2"), link("https://t.co/4", "https://[broken"),
      link("https://t.co/5", "https://example.org/page")};
  const auto t = LegacyTweetData::fromV3(decodeTweet(json));
  EXPECT_EQ(t.previewUrls, (std::vector<std::string>{"https://www.youtube.com/watch?v=2", "https://example.org/page"}));
  EXPECT_EQ(t.previewUrl, "https://example.org/page");
  EXPECT_EQ(t.visibleText, "a shown b shown c shown d shown e shown");
}

// Whether a link gets a preview card rests on its host: plain addresses are read without GLib's parser,
// and must give what it gives (the video site's hosts get none, nor does a link that is no address).
TEST(LegacyTweetDataTest, PreviewHostsAreGLibsHosts) {
  const std::vector<std::string> links = {
      "https://youtu.be/abc", "https://youtu.be", "https://youtu.be?x=1", "https://youtu.be#top", "http://youtu.be/a",
      "https://YOUTU.BE/abc", "https://youtu.be:443/abc", "https://me@youtu.be/abc", "https://.youtu.be/abc",
      "https://youtu..be/abc", "https://youtube.com.example/x", "https://example.org/youtube.com", "https://xn--80ak6aa92e.com/x",
      "https://youtu.be/a b", "https://youtu.be/%61", "https://youtu.be/a|b", "https://youtu.be\\abc", "https://you_tu.be/x",
      "https://[::1]/x", "https://[broken", "ftp://youtu.be/x", "https://youtube.com/watch?v=1&t=2#c", "https://example.org/~a/{b}",
      "https://example.org/\xC3\xA9", "https://exa\xC3\xA9mple.org/x", "https://a-b.c0/x/y?z=/#/"};
  // Long paths are read sixteen bytes at a time: every character a plain path may not hold, and some it
  // may, at places on either side of sixteen bytes.
  std::vector<std::string> all = links;
  for (const std::string odd : {" ", "%", "|", "\\", "[", "]", "{", "}", "^", "`", "<", ">", "\"", "\x7F", "\x01",
                                "\xC3\xA9", "#", "?", "~", "@", ":", "!", "=", "&", "'", "*", "+", ",", ";"}) {
    for (const std::size_t at : {0, 14, 15, 16, 31, 33, 47}) {
      all.push_back("https://youtu.be/" + std::string(at, 'a') + odd + std::string(20, 'b'));
    }
  }
  const auto glibPreview = [](const std::string& url) {
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_PARSE_RELAXED, nullptr);
    if (uri == nullptr) return false;
    const std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    g_uri_unref(uri);
    return host != "youtu.be" && !host.starts_with("youtube.com");
  };
  for (const auto& link : all) {
    auto json = tweetJson("10", "see https://t.co/1");
    json["legacy"].as_object()["entities"].as_object()["urls"] = boost::json::array{
        {{"url", "https://t.co/1"}, {"expanded_url", link}, {"display_url", "shown"}}};
    const auto t = LegacyTweetData::fromV3(decodeTweet(json));
    EXPECT_EQ(t.previewUrls.size() == 1, glibPreview(link)) << link;
  }
}

TEST(LegacyTweetDataTest, VisibleTextTrimsAndUnescapes) {
  EntitiesData entities;
  entities.media.push_back({"https://t.co/m", "pic", 1, 1});
  entities.urls.push_back({"", "https://x", ""});  // an entity without a short link changes nothing
  EXPECT_EQ(visibleTextOf("  Tom &amp; Jerry &lt;3 https://t.co/q https://t.co/m \n", std::string("https://t.co/q"), entities),
            "Tom & Jerry <3");
}

// White space of every kind goes at both ends, ASCII and beyond mixed, invalid bytes stay; every
// occurrence of a link goes, wherever it stands, and a removal that joins a new link leaves it.
TEST(LegacyTweetDataTest, VisibleTextEdgesAndEveryOccurrence) {
  struct Case {
    std::string text;
    std::optional<std::string> quoteUrl;
    std::vector<std::string> media;
    std::vector<std::pair<std::string, std::string>> links;  // short link, display form
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"\xE3\x80\x80 \t Tom\xC2\xA0\n", {}, {}, {}, "Tom"},
      {" \xE2\x80\x83x y\xE3\x80\x80 ", {}, {}, {}, "x y"},
      {"  \xC3\xA9t\xC3\xA9  ", {}, {}, {}, "\xC3\xA9t\xC3\xA9"},
      {"\xE3\x80\x80 \xE3\x80\x80", {}, {}, {}, ""},
      {"", {}, {}, {}, ""},
      {"a", {}, {}, {}, "a"},
      {" \xC3 x \xFF ", {}, {}, {}, "\xC3 x \xFF"},
      {"see https://t.co/a https://t.co/ab https://t.co/a", {}, {"https://t.co/a"}, {}, "see  b"},
      {"b bb https://t.co/b https://t.co/bb", {}, {"https://t.co/b"}, {}, "b bb  b"},
      {"https://t.co/z", {}, {"https://t.co/z"}, {}, ""},
      {"t.co/z", {}, {"https://t.co/z"}, {}, "t.co/z"},
      {"https://t.co/q first, last https://t.co/q", std::string("https://t.co/q"), {}, {}, "first, last"},
      {"https://t.co/https://t.co/qq", std::string("https://t.co/q"), {}, {}, "https://t.co/q"},
      {"a https://t.co/x b https://t.co/x", {}, {}, {{"https://t.co/x", "https://t.co/x/more"}},
       "a https://t.co/x/more b https://t.co/x/more"},
      {"go https://t.co/l1 &amp; https://t.co/m https://t.co/l2", {}, {"https://t.co/m"},
       {{"https://t.co/l1", "one.example"}, {"https://t.co/l2", "two.example/\xE2\x80\xA6"}},
       "go one.example &  two.example/\xE2\x80\xA6"},
  };
  for (const auto& c : cases) {
    EntitiesData entities;
    for (const auto& m : c.media) entities.media.push_back({m, "pic", 1, 1});
    for (const auto& [url, display] : c.links) entities.urls.push_back({display, "https://example.com", url});
    EXPECT_EQ(visibleTextOf(c.text, c.quoteUrl, entities), c.shown) << c.text;
  }

  // Links at every place of texts among near misses that begin and end like them, or share their last
  // eight bytes, against a plain find-and-replace.
  const auto replacedAll = [](std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size()) {
      text.replace(at, what.size(), with);
    }
    return text;
  };
  const std::string medium = "https://t.co/hAbh";
  const std::string link = "https://t.co/hxh";
  const std::string misses = "hhttps://t.co/hAb https://t.co/hxhttps://t.co/hAhh https://t.co/hxxh ttps://t.co/hAbh";
  for (std::size_t before = 0; before < 40; ++before) {
    for (const std::size_t after : {0, 1, 15, 16, 33}) {
      const std::string text = "[" + misses.substr(0, before) + medium + link + misses.substr(misses.size() - after) +
                               link + medium.substr(0, 9) + medium + "]";
      EntitiesData entities;
      entities.media.push_back({medium, "pic", 1, 1});
      entities.urls.push_back({"shown/h", "https://example.com", link});
      EXPECT_EQ(visibleTextOf(text, std::nullopt, entities), replacedAll(replacedAll(text, medium, ""), link, "shown/h"))
          << text;
    }
  }
}

TEST(LegacyTweetDataTest, SourceNamesTheClient) {
  EXPECT_EQ(parseSource(std::string("<a href=\"https://mobile.x.com\" rel=\"nofollow\">Twitter Web App</a>")),
            "Twitter Web App");
  EXPECT_EQ(parseSource(std::nullopt), "");
  EXPECT_EQ(parseSource(std::string("no anchor")), "");
  EXPECT_EQ(parseSource(std::string("<a href=\"x\"><b>Tweet-Deck</b></a>")), "");  // "-" ends the run before "</"
  EXPECT_EQ(parseSource(std::string("<a><i>x</i> Buffer app</a>")), "x");
  // White space of any kind stays inside the name; any other character ends the run.
  EXPECT_EQ(parseSource(std::string("<a>Twitter\tfor\n\xE3\x80\x80iPhone</a>")), "Twitter\tfor\n\xE3\x80\x80iPhone");
  EXPECT_EQ(parseSource(std::string("<a>Web\x01" "App</a>")), "");
  EXPECT_EQ(parseSource(std::string("<a>Web\xC3\xA9 App</a>")), "");
}

TEST(LegacyTweetDataTest, QuoteThatFailsIsLeftOutAndTheTweetStays) {
  auto quoted = tweetJson("20", "quoted");
  quoted["legacy"].as_object()["created_at"] = "not a date";
  auto json = tweetJson("10", "outer https://t.co/q");
  json["quoted_status_result"] = {{"result", quoted}};
  json["legacy"].as_object()["quoted_status_permalink"] = {{"url", "https://t.co/q"}};
  ::testing::internal::CaptureStdout();
  const auto t = LegacyTweetData::fromV3(decodeTweet(json));
  const std::string console = ::testing::internal::GetCapturedStdout();
  // The error is printed on the console, one line, whether or not a log is attached.
  EXPECT_NE(console.find("not a date"), std::string::npos) << console;
  EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
  EXPECT_FALSE(t.quote);
  EXPECT_FALSE(t.quoteUrl);
  EXPECT_EQ(t.visibleText, "outer https://t.co/q");

  auto broken = tweetJson("11", "own date unreadable");
  broken["legacy"].as_object()["created_at"] = "";
  EXPECT_ANY_THROW((void)LegacyTweetData::fromV3(decodeTweet(broken)));
}

// A post that carries a note shows the note, whatever the lengths of the two texts: a cut text ends with
// the short links of its media and can be as long as the note or longer, and still lack its last words.
TEST(LegacyTweetDataTest, ANoteIsShownWhateverTheLengthsOfTheTwoTexts) {
  const std::string laugh = "\xF0\x9F\x98\x82";
  struct Case {
    std::string text;
    std::string note;
  };
  for (const Case& c : std::vector<Case>{
           {"abc", "abc and more"},                // longer
           {"abc", "xyz"},                         // as long
           {"abcdefgh", "abcdef" + laugh},         // as long in UTF-16 units
           {"A cut text… https://t.co/a1", "A whole text"},  // shorter
       }) {
    auto json = tweetJson("10", c.text);
    json["note_tweet"] = {{"note_tweet_results", {{"result", {{"id", "n"}, {"text", c.note}}}}}};
    const auto t = LegacyTweetData::fromV3(decodeTweet(json));
    EXPECT_EQ(t.text, c.note) << c.text << " / " << c.note;
  }
  // A note without its result, or an empty one, leaves the cut text.
  auto json = tweetJson("10", "abc");
  json["note_tweet"] = {{"is_expandable", true}, {"note_tweet_results", boost::json::object{}}};
  EXPECT_EQ(LegacyTweetData::fromV3(decodeTweet(json)).text, "abc");
  json["note_tweet"] = {{"note_tweet_results", {{"result", {{"id", "n"}, {"text", ""}}}}}};
  EXPECT_EQ(LegacyTweetData::fromV3(decodeTweet(json)).text, "abc");
}

// A long post with a photo: its `full_text`, cut before the last words and ending with the photo's short
// link, is longer than its note. The note is shown whole with its own hashtag, the photo stays attached,
// and a page decoded for its records alone gives the same record as the whole decode.
TEST(LegacyTweetDataTest, ANotePostWithAPhotoShowsTheWholeNoteInBothDecodings) {
  std::ifstream in(data_test::fixturesDir().parent_path().parent_path().parent_path() / "Murmel" / "data" / "tests" /
                   "fixtures" / "note_post_with_photo.json");
  ASSERT_TRUE(in);
  const std::string fixture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto& serializers = tarvix::standardSerializers();
  const auto whole = serializers.decode<tarvix::Tweet>(fixture);
  const auto page = serializers.decodePage<tarvix::Tweet>(fixture);
  ASSERT_TRUE(whole.ok()) << whole.error().text();
  ASSERT_TRUE(page.ok()) << page.error().text();
  const std::string& note = whole->noteTweet->noteTweetResults->result->text;
  ASSERT_GT(whole->legacy->fullText.size(), note.size());

  for (const LegacyTweetData& t : {LegacyTweetData::fromV3(*whole), LegacyTweetData::fromV3(*page)}) {
    EXPECT_EQ(t.text, note);
    EXPECT_TRUE(t.visibleText.ends_with("See you at the meetup! #ReleaseDay")) << t.visibleText;
    EXPECT_EQ(t.visibleText.find("t.co"), std::string::npos);
    ASSERT_EQ(t.entities.hashtags.size(), 1U);
    EXPECT_EQ(t.entities.hashtags[0].text, "ReleaseDay");
    ASSERT_EQ(t.media.size(), 1U);
    EXPECT_TRUE(t.hasSingleImage());
  }
  EXPECT_EQ(LegacyTweetData::fromV3(*whole), LegacyTweetData::fromV3(*page));
}

TEST(LegacyTweetDataTest, PlainFieldsAndDates) {
  auto json = tweetJson("10", "hi");
  auto t = LegacyTweetData::fromV3(decodeTweet(json));
  EXPECT_EQ(t.user->name, "Ada");
  EXPECT_EQ(t.user->createdAt.has_value(), true);
  EXPECT_EQ(t.createdAt.time_since_epoch(), std::chrono::milliseconds(1539202764000));
  EXPECT_EQ(t.retweetCount, 2);
  EXPECT_EQ(t.favoriteCount, 3);
  EXPECT_EQ(t.replyCount, 1);
  EXPECT_FALSE(t.parentTweetId);
}

TEST(LegacyTweetDataTest, Translatable) {
  LegacyTweetData t;
  t.visibleText = "hello";
  t.lang = "en";
  EXPECT_FALSE(t.translatable("en"));
  EXPECT_FALSE(t.translatable("en-GB"));
  EXPECT_TRUE(t.translatable("de"));
  t.lang = "und";
  EXPECT_FALSE(t.translatable("de"));
  t.lang = "fr";
  t.visibleText.clear();
  EXPECT_FALSE(t.translatable("de"));
  EXPECT_FALSE(t.quoteTranslatable("de"));
  LegacyTweetData q;
  q.visibleText = "bonjour";
  q.lang = "fr";
  t.quote = q;
  EXPECT_TRUE(t.quoteTranslatable("de"));
  t.lang = "ar";
  EXPECT_TRUE(t.isRtlLanguage());
}

TEST(LegacyTweetDataTest, StoredJsonKeepsEveryFieldAndEqualityIsByValue) {
  auto t = fromCapture("_issue_28_1.json", "1677037919880507392");
  t.translation = Translation{"a", "b\n\n", std::string("es"), std::string("Español")};
  const auto back = LegacyTweetData::fromJson(boost::json::parse(boost::json::serialize(t.toJson())).as_object());
  EXPECT_EQ(back, t);
  EXPECT_EQ(back.hashCode(), t.hashCode());
  auto other = back;
  other.quote = LegacyTweetData{};
  EXPECT_NE(other, t);
  EXPECT_TRUE(t.toString().starts_with("LegacyTweetData(createdAt: "));
  EXPECT_ANY_THROW((void)LegacyTweetData::fromJson(boost::json::object{{"id", 5}}));
}

}  // namespace
}  // namespace murmel::data
