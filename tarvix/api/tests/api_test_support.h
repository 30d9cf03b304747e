/*
 * Lets a test drive the real client against a local fake service and compare the outcome as text.
 * A test registers replies on the session's `service`, wrapping a timeline with one of the
 * `envelope` functions, then passes a client call to `run`, which waits for the task. `summary`
 * turns a converted page into one line to compare. Replies must be registered before the call that
 * needs them.
 */
#pragma once
// A session client against the fake service with a small operation table of made-up ids: every GraphQL
// operation as "q" + its name, base variables {"count": 20, "fromTable": true} for the reads, and one
// feature flag named after the operation.

#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "murmel/http/client.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"
#include "page_json.h"
#include "record_text.h"
#include "tarvix/client/tarvix.h"

namespace tarvix::testing {

// These entries carry base variables because a read whose entry has none fails.
// GenericTimelineById, which the trends call reads, is in neither list, so a test of that call
// needs its own table.
inline const std::vector<std::string>& readOperations() {
  static const std::vector<std::string> names = {
      "SearchTimeline", "Bookmarks", "Likes", "UserTweets", "UserMedia", "UserTweetsAndReplies",
      "ListLatestTweetsTimeline", "TweetDetail", "CombinedLists", "ListsManagementPageTimeline", "UserByScreenName",
      "UsersByRestIds", "Followers", "Following", "ListMembers", "AudioSpaceById"};
  return names;
}

// Entries for these names hold a queryId alone, the two home timelines included.
inline const std::vector<std::string>& writeOperations() {
  static const std::vector<std::string> names = {
      "HomeTimeline", "HomeLatestTimeline", "CreateTweet", "DeleteTweet", "CreateRetweet",
      "DeleteRetweet", "FavoriteTweet", "UnfavoriteTweet", "CreateBookmark", "DeleteBookmark"};
  return names;
}

// "Likes" gets queryId "qLikes" and the flag "feature_Likes". The read calls do not set
// `fromTable`, so finding it in a request shows that the table's variables were merged in. The
// count of 20 differs from the wrapper's own 40, 100 and 200, so a request shows which one won.
inline std::string operationTableText() {
  boost::json::object table;
  for (const auto& name : readOperations()) {
    table[name] = boost::json::object{{"queryId", "q" + name},
                                      {"variables", boost::json::object{{"count", 20}, {"fromTable", true}}},
                                      {"features", boost::json::object{{"feature_" + name, true}}}};
  }
  for (const auto& name : writeOperations()) table[name] = boost::json::object{{"queryId", "q" + name}};
  return boost::json::serialize(table);
}

// Parsed objects compare equal whatever the order of their keys, which their texts would not.
// Invalid text throws.
inline boost::json::value json(const std::string& text) { return boost::json::parse(text); }

class ApiSession {
 public:
  explicit ApiSession(const std::string& table = operationTableText())
      : settings(ServiceSettings::pointedAt(service.url())),
        client(Tarvix(murmel::http::HttpClient::create(), settings).getTarvixClient(table, {})) {
    service.setRateLimit(150, 149, 1704070000);
  }

  // Blocks until the task ends and lets its exception through, which the tests use with
  // EXPECT_THROW. Calls that must overlap have to be started another way.
  template <typename T>
  T run(murmel::async::Task<T> task) {
    return murmel::testing::runSync(std::move(task));
  }

  // The order of these members matters, as they are initialised in it: `settings` needs the
  // running service's url and `client` needs `settings`. Destruction runs the other way, so the
  // client goes before the service.
  murmel::testing::FakeService service;
  ServiceSettings settings;
  TarvixClient client;
};

// Runs one table row's call; a failure is reported under the row's name and gives none.
template <class Call>
std::optional<std::string> runRow(ApiSession& session, const Call& call, const std::string& name) {
  try {
    return session.run(call(session.client));
  } catch (const std::exception& error) {
    // Recorded instead of rethrown, so a loop over the rows goes on to the next one.
    ADD_FAILURE() << name << ": " << error.what();
    return std::nullopt;
  }
}

// Reply envelopes of the operations around one timeline.
namespace envelope {
// The envelopes only join text, so `t` must be complete JSON and the closing braces must match the
// opened ones: four here.
inline std::string search(const std::string& t) {
  return R"({"data":{"search_by_raw_query":{"search_timeline":{"timeline":)" + t + "}}}}";
}
inline std::string bookmarks(const std::string& t) {
  return R"({"data":{"bookmark_timeline_v2":{"timeline":)" + t + "}}}";
}
// The current service's user timeline ("timeline"); `key` "timeline_v2" gives the older form.
inline std::string userTweets(const std::string& t, const std::string& key = "timeline") {
  return R"({"data":{"user":{"result":{"__typename":"User",")" + key + R"(":{"timeline":)" + t + "}}}}}";
}
inline std::string list(const std::string& t) { return R"({"data":{"list":{"tweets_timeline":{"timeline":)" + t + "}}}}"; }
inline std::string detail(const std::string& t) {
  return R"({"data":{"threaded_conversation_with_injections_v2":)" + t + "}}";
}
inline std::string combinedLists(const std::string& t) {
  return R"({"data":{"user":{"result":{"timeline":{"timeline":)" + t + "}}}}}";
}
inline std::string listsManagement(const std::string& t) {
  return R"({"data":{"viewer":{"list_management_timeline":{"timeline":)" + t + "}}}}";
}
inline std::string follow(const std::string& t) {
  return R"({"data":{"user":{"result":{"__typename":"User","timeline":{"timeline":)" + t + "}}}}}";
}
inline std::string members(const std::string& t) {
  return R"({"data":{"list":{"members_timeline":{"timeline":)" + t + "}}}}";
}
inline std::string home(const std::string& t) { return R"({"data":{"home":{"home_timeline_urt":)" + t + "}}}"; }
}  // namespace envelope

// "records | top=.. bottom=.. | rl=<remaining>" of a converted page.
inline std::string summary(const TweetListApiUtilsResponse& page) {
  std::string out;
  for (const auto& text : testjson::describeAll(page.tweets())) out += (out.empty() ? "" : "; ") + text;
  out += " | top=" + (page.cursor.top ? page.cursor.top->value : std::string("-"));
  out += " bottom=" + (page.cursor.bottom ? page.cursor.bottom->value : std::string("-"));
  // A tweet page may have no header, and then this part is left out; a user page always prints it.
  if (page.header) out += " | rl=" + std::to_string(page.header->rateLimitRemaining);
  return out;
}

// Users 7 and 8 without cursors and with 149 requests remaining give "7,8 | top=- bottom=- |
// rl=149".
inline std::string summary(const UserListApiUtilsResponse& page) {
  std::string out;
  for (const auto& u : page.users()) out += (out.empty() ? "" : ",") + u.user->restId;
  out += " | top=" + (page.cursor.top ? page.cursor.top->value : std::string("-"));
  out += " bottom=" + (page.cursor.bottom ? page.cursor.bottom->value : std::string("-"));
  return out + " | rl=" + std::to_string(page.header.rateLimitRemaining);
}

}  // namespace tarvix::testing
