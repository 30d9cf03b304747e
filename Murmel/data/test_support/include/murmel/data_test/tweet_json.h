/*
 * Builds small JSON objects in the shape of the service's replies and decodes them with the same
 * standard serializers that read the captures. A test takes an object from a builder, adds or
 * replaces members such as the media or a quote, and only then decodes it, since edits to the JSON
 * do not reach a record already made. The result is either a bare tweet or a whole page entry, and
 * JSON that does not decode throws.
 */
#pragma once
// Small made-up tweets for the cases real captures do not show, built as JSON and decoded like a reply.

#include <boost/json.hpp>

#include <string>

#include "murmel/data_test/captures.h"

namespace murmel::data_test {

// The id appears bare in rest_id and behind a fixed prefix in id: "42" gives "VXNlcjo42".
inline boost::json::object userJson(const std::string& id, const std::string& name, const std::string& screenName) {
  return boost::json::object{{"__typename", "User"},
                             {"id", "VXNlcjo" + id},
                             {"rest_id", id},
                             {"legacy",
                              {{"name", name},
                               {"screen_name", screenName},
                               {"created_at", "Thu Mar 29 12:54:46 +0000 2007"},
                               {"profile_image_url_https", "https://pbs.example/p/abc_normal.jpg"},
                               {"entities", boost::json::object{}}}}};
}

// The id also serves as the conversation's id, so the tweet starts its own conversation. The
// reply, retweet and favorite counts are 1, 2 and 3, so a mix-up between them shows.
inline boost::json::object tweetJson(const std::string& id, const std::string& text) {
  boost::json::object legacy{{"conversation_id_str", id},
                             {"created_at", "Wed Oct 10 20:19:24 +0000 2018"},
                             {"display_text_range", boost::json::array{0, 10}},
                             {"entities",
                              {{"hashtags", boost::json::array{}},
                               {"symbols", boost::json::array{}},
                               {"urls", boost::json::array{}},
                               {"user_mentions", boost::json::array{}}}},
                             {"favorite_count", 3},
                             {"favorited", false},
                             {"full_text", text},
                             {"id_str", id},
                             {"is_quote_status", false},
                             {"lang", "en"},
                             {"quote_count", 0},
                             {"reply_count", 1},
                             {"retweet_count", 2},
                             {"retweeted", false},
                             {"user_id_str", "42"}};
  // The author's id here must stay equal to user_id_str above.
  return boost::json::object{{"__typename", "Tweet"},
                             {"rest_id", id},
                             {"core", {{"user_results", {{"result", userJson("42", "Ada", "ada")}}}}},
                             {"legacy", legacy}};
}

// The size stands only under "large"; photos of one tweet share their id and short link.
inline boost::json::object photoJson(const std::string& url, int w, int h) {
  return boost::json::object{{"display_url", "pic.example/x"},
                             {"expanded_url", "https://x.example/photo"},
                             {"id_str", "1"},
                             {"indices", boost::json::array{0, 1}},
                             {"media_url_https", url},
                             {"original_info", boost::json::object{}},
                             {"sizes", {{"large", {{"w", w}, {"h", h}}}}},
                             {"type", "photo"},
                             {"url", "https://t.example/m"}};
}

// The url is a stem: "v" gives the still "v.jpg" and the encodings "v-low.mp4" and "v-high.mp4".
// An unknown type is written as given, which lets a test make a medium of no known kind.
inline boost::json::object videoJson(const std::string& type, const std::string& url) {
  auto v = photoJson(url + ".jpg", 1280, 720);
  v["type"] = type;
  v["video_info"] = {{"aspect_ratio", boost::json::array{16, 9}},
                     {"variants", boost::json::array{{{"bitrate", 100}, {"url", url + "-low.mp4"}},
                                                     {{"bitrate", 900}, {"url", url + "-high.mp4"}}}}};
  return v;
}

// Going through text picks the string overload, so a made-up tweet meets the same parsing as a
// captured one.
inline tarvix::Tweet decodeTweet(const boost::json::object& json) { return decodeTweet(boost::json::serialize(json)); }

}  // namespace murmel::data_test

namespace murmel::data_test {

// A page entry as the wrapper builds it: the item result, the tweet and its author.
inline tarvix::TweetApiUtils entryOf(const boost::json::object& tweetJson) {
  tarvix::TweetApiUtilsBuilder b;
  // The tweet is decoded twice, here inside its "result" wrapper and below on its own.
  auto raw = tarvix::standardSerializers().decode<tarvix::ItemResult>(
      boost::json::serialize(boost::json::object{{"result", tweetJson}}));
  if (!raw) throw std::runtime_error(raw.error().what());
  b.raw = *raw;
  b.tweet = decodeTweet(tweetJson);
  // A tweet whose core or user result was taken out leaves the author unset.
  if (b.tweet->core && b.tweet->core->userResults) b.user = b.tweet->core->userResults->result;
  return b.build();
}

}  // namespace murmel::data_test
