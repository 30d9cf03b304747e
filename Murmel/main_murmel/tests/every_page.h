#pragma once
// For tests that open every page of the program: the named routes of its route table, each with the
// parameters of its whole path and a value for each, and the fake service answering the pages'
// operations from captured replies.

#include <boost/json.hpp>

#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "murmel/data_test/captures.h"
#include "murmel/router/router.h"
#include "murmel/testing/fake_service.h"

namespace murmel::test {

struct NamedRoute {
  std::string name;
  std::vector<std::string> parameters;  // of its whole path
};

// Every named route below `routes`, with the parameters of its path from the root.
inline void collectNamedRoutes(const std::vector<router::GoRoute>& routes, const std::vector<std::string>& parameters,
                               std::vector<NamedRoute>& out) {
  for (const router::GoRoute& route : routes) {
    std::vector<std::string> mine = parameters;
    std::size_t at = 0;
    while ((at = route.path.find(':', at)) != std::string::npos) {
      const std::size_t end = route.path.find('/', at);
      mine.push_back(route.path.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
      at = end == std::string::npos ? route.path.size() : end;
    }
    if (!route.name.empty()) out.push_back({route.name, mine});
    collectNamedRoutes(route.routes, mine, out);
  }
}

inline std::vector<NamedRoute> namedRoutes(const router::RouterConfig& config) {
  std::vector<NamedRoute> out;
  for (const router::RouteNode& node : config.routes) {
    if (const auto* route = std::get_if<router::GoRoute>(&node)) {
      collectNamedRoutes({*route}, {}, out);
    } else {
      for (const router::ShellBranch& branch : std::get<router::StatefulShellRoute>(node).branches)
        collectNamedRoutes(branch.routes, {}, out);
    }
  }
  return out;
}

// The operations the pages ask for, each answered from a captured page where there is one; the others
// are answered "not found", and their pages show their error.
inline const std::vector<std::pair<std::string, std::string>> kCaptured{
    {"UserByScreenName", "twscrape/raw_user_by_login.json"},
    {"UserTweets", "twscrape/raw_user_tweets.json"},
    {"UserTweetsAndReplies", "twscrape/raw_user_tweets_and_replies.json"},
    {"UserMedia", "twscrape/raw_user_media.json"},
    {"Likes", "twscrape/raw_likes.json"},
    {"Followers", "twscrape/raw_followers.json"},
    {"Following", "twscrape/raw_following.json"},
    {"TweetDetail", "twscrape/raw_tweet_details.json"},
    {"ListLatestTweetsTimeline", "twscrape/raw_list_timeline.json"},
    {"ListMembers", "twscrape/raw_list_members.json"},
    {"SearchTimeline", "twscrape/raw_search.json"},
};

// The operation table the program is given: "q" and the name as each operation's id.
inline std::string capturedOperations() {
  boost::json::object table;
  for (const auto& [name, capture] : kCaptured) {
    table[name] = {{"queryId", "q" + name}, {"variables", boost::json::object()}};
  }
  table["ListsManagementPageTimeline"] = {{"queryId", "qListsManagementPageTimeline"},
                                          {"variables", boost::json::object()}};
  return boost::json::serialize(table);
}

// The lists page with one pinned list, whose pin is drawn in the theme's primary colour.
inline std::string listsPage() {
  boost::json::object list{{"id_str", "1600000000000000001"}, {"name", "GTK folks"}, {"description", "Toolkit people."},
                           {"mode", "Public"}, {"pinning", true}, {"member_count", 20}};
  boost::json::object item{
      {"entryId", "list-1600000000000000001"},
      {"item", {{"itemContent", {{"itemType", "TimelineTwitterList"}, {"__typename", "TimelineTwitterList"}, {"list", list}}}}}};
  boost::json::object module{{"entryId", "owned-subscribed-list-module-0"}, {"sortIndex", "1"},
                             {"content", {{"entryType", "TimelineTimelineModule"}, {"__typename", "TimelineTimelineModule"},
                                          {"displayType", "Vertical"}, {"items", {item}}}}};
  boost::json::object timeline{{"instructions", {{{"type", "TimelineAddEntries"}, {"entries", {module}}}}}};
  return boost::json::serialize(
      boost::json::object{{"data", {{"viewer", {{"list_management_timeline", {{"timeline", timeline}}}}}}}});
}

// The captured replies and the lists page, under the ids of capturedOperations().
inline void serveCapturedPages(testing::FakeService& service) {
  for (const auto& [name, capture] : kCaptured)
    service.on("GET", "/i/api/graphql/q" + name + "/" + name, testing::Reply::json(data_test::readCapture(capture)));
  service.on("GET", "/i/api/graphql/qListsManagementPageTimeline/ListsManagementPageTimeline",
             testing::Reply::json(listsPage()));
}

// The value of each path parameter: the captured account, its tweet and the list above.
inline const std::map<std::string, std::string> kPathValues{
    {"screenName", "XDevelopers"}, {"userId", "2244994945"}, {"id", "1649191520250245121"},
    {"listId", "1600000000000000001"}};

}  // namespace murmel::test
