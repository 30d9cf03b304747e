#pragma once
// Real captured replies of the service for tests (testing/fixtures/real/, part of the tree): whole pages
// converted into the wrapper's records, and single tweets picked out of a page by id.
//
//   auto page = captureRecords("twscrape/raw_list_timeline.json");
//   tarvix::Tweet tweet = captureTweet("twscrape/_issue_28_1.json", "1658409412799737856");

#include <boost/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "tarvix/api_util/api_util.h"
#include "tarvix/serializers/standard_serializers.h"

namespace murmel::data_test {

// Under ctest MURMEL_SOURCE_DIR names the tree; a program run by hand (a benchmark) finds the tree it
// was built from.
inline std::filesystem::path fixturesDir() {
  const char* source = std::getenv("MURMEL_SOURCE_DIR");
  return std::filesystem::path(source != nullptr ? source : MURMEL_DATA_TEST_SOURCE_ROOT) / "testing" / "fixtures" /
         "real";
}

inline std::string readCapture(const std::string& name) {
  std::ifstream in(fixturesDir() / name, std::ios::binary);
  if (!in) throw std::runtime_error("capture missing: " + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The captures that hold pages of tweets, and how each reply leads to its timeline.
enum class PageKind { list, user, search, detail };

struct TweetCapture {
  std::string name;
  PageKind kind;
};

inline std::vector<TweetCapture> tweetCaptures() {
  std::vector<TweetCapture> out = {
      {"twscrape/raw_list_timeline.json", PageKind::list},
      {"twscrape/raw_user_tweets.json", PageKind::user},
      {"twscrape/raw_user_media.json", PageKind::user},
      {"twscrape/raw_user_tweets_and_replies.json", PageKind::user},
      {"twscrape/raw_likes.json", PageKind::user},
      {"twscrape/raw_search.json", PageKind::search},
  };
  for (const char* detail : {"raw_tweet_details", "raw_tweet_replies", "raw_tweet_thread", "_issue_28_1", "_issue_28_2",
                             "_issue_42", "_issue_42_regr", "_issue_56", "card_audiospace", "card_broadcast",
                             "card_poll", "card_summary", "manual_tweet_with_video_1", "manual_tweet_with_video_2"}) {
    out.push_back({std::string("twscrape/") + detail + ".json", PageKind::detail});
  }
  for (const auto& entry : std::filesystem::directory_iterator(fixturesDir() / "fxtwitter" / "TweetDetail")) {
    out.push_back({"fxtwitter/TweetDetail/" + entry.path().filename().string(), PageKind::detail});
  }
  return out;
}

// How a page is decoded: whole, or for its records alone as the program decodes the pages it shows
// (Serializers::decodePage).
enum class Decoding { whole, forRecords };

// The page's records, as the wrapper builds them. Throws when the reply does not decode.
inline std::vector<tarvix::TweetApiUtils> captureRecords(const TweetCapture& capture,
                                                         Decoding decoding = Decoding::whole) {
  const std::string text = readCapture(capture.name);
  const auto& s = tarvix::standardSerializers();
  std::vector<tarvix::TweetApiUtils> out;
  auto convert = [&]<class Reply>(std::type_identity<Reply>, auto pick) {
    auto r = decoding == Decoding::whole ? s.decode<Reply>(text) : s.decodePage<Reply>(text);
    if (!r) throw std::runtime_error(r.error().what());
    const tarvix::Timeline* t = pick(*r);
    if (t == nullptr) throw std::runtime_error("no timeline in " + capture.name);
    out = tarvix::tweetEntriesConverter(tarvix::instructionToEntry(t->instructions));
  };
  switch (capture.kind) {
    case PageKind::list:
      convert(std::type_identity<tarvix::ListLatestTweetsTimelineResponse>{},
              [](const auto& r) { return r.data->list->tweetsTimeline->timeline.get(); });
      break;
    case PageKind::user:
      convert(std::type_identity<tarvix::UserTweetsResponse>{},
              [](const auto& r) { return r.data->user->result->timelineV2->timeline.get(); });
      break;
    case PageKind::search:
      convert(std::type_identity<tarvix::SearchTimelineResponse>{},
              [](const auto& r) { return r.data->searchByRawQuery->searchTimeline->timeline.get(); });
      break;
    case PageKind::detail:
      convert(std::type_identity<tarvix::TweetDetailResponse>{},
              [](const auto& r) { return r.data->threadedConversationWithInjectionsV2.get(); });
      break;
  }
  return out;
}

namespace detail {
inline const boost::json::object* findTweet(const boost::json::value& v, const std::string& restId) {
  if (v.is_object()) {
    const auto& o = v.get_object();
    const auto* type = o.if_contains("__typename");
    const auto* id = o.if_contains("rest_id");
    if (type && type->is_string() && type->get_string() == "Tweet" && id && id->is_string() && id->get_string() == restId &&
        o.contains("legacy")) {
      return &o;
    }
    for (const auto& member : o)
      if (const auto* found = findTweet(member.value(), restId)) return found;
  } else if (v.is_array()) {
    for (const auto& element : v.get_array())
      if (const auto* found = findTweet(element, restId)) return found;
  }
  return nullptr;
}

inline const boost::json::value* findTimeline(const boost::json::value& v) {
  if (!v.is_object()) return nullptr;
  const auto& o = v.get_object();
  if (o.contains("instructions")) return &v;
  for (const auto& member : o)
    if (const auto* found = findTimeline(member.value())) return found;
  return nullptr;
}
}  // namespace detail

// The timeline object (the one holding "instructions") of a captured page, as JSON text.
inline std::string captureTimelineJson(const std::string& name) {
  const boost::json::value root = boost::json::parse(readCapture(name));
  const auto* timeline = detail::findTimeline(root);
  if (timeline == nullptr) throw std::runtime_error("no timeline in " + name);
  return boost::json::serialize(*timeline);
}

// A captured page of tweets in the envelope of the home timelines' replies (For You and Following),
// and in that of the bookmarks' reply.
inline std::string homeTimelineReply(const std::string& name) {
  return R"({"data":{"home":{"home_timeline_urt":)" + captureTimelineJson(name) + "}}}";
}
inline std::string bookmarksReply(const std::string& name) {
  return R"({"data":{"bookmark_timeline_v2":{"timeline":)" + captureTimelineJson(name) + "}}}";
}

// The JSON text of the first tweet object with that id in the capture.
inline std::string captureTweetJson(const std::string& name, const std::string& restId) {
  const boost::json::value root = boost::json::parse(readCapture(name));
  const auto* tweet = detail::findTweet(root, restId);
  if (tweet == nullptr) throw std::runtime_error("tweet " + restId + " not in " + name);
  return boost::json::serialize(*tweet);
}

inline tarvix::Tweet decodeTweet(const std::string& json) {
  auto r = tarvix::standardSerializers().decode<tarvix::Tweet>(json);
  if (!r) throw std::runtime_error(r.error().what());
  return *r;
}

inline tarvix::Tweet captureTweet(const std::string& name, const std::string& restId) {
  return decodeTweet(captureTweetJson(name, restId));
}

}  // namespace murmel::data_test
