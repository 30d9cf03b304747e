#pragma once
// A short text of converted records for table tests: "id@author", then the replies, quoted ("q(...)")
// and retweeted ("rt(...)") records and the promoted marker; carriers as "lists[...]" and "users[...]".

#include <string>
#include <vector>

#include "tarvix/records/tweet.h"

namespace tarvix::testjson {

inline std::string describe(const TweetApiUtils& r) {
  auto listOf = [](const std::vector<std::string>& names, const char* kind) {
    std::string out = std::string(kind) + "[";
    for (std::size_t i = 0; i < names.size(); ++i) out += (i ? "," : "") + names[i];
    return out + "]";
  };
  if (r.twitterList) {
    std::vector<std::string> names;
    for (const auto& l : *r.twitterList) names.push_back(l.list->name.value_or("?"));
    return listOf(names, "lists");
  }
  if (r.userList) {
    std::vector<std::string> ids;
    for (const auto& u : *r.userList) ids.push_back(u.userResults->result->restId);
    return listOf(ids, "users");
  }
  std::string out = r.tweet->restId + "@" + (r.user ? r.user->restId : "?");
  if (!r.replies().empty()) {
    std::vector<std::string> replies;
    for (const auto& reply : r.replies()) replies.push_back(describe(reply));
    out += " " + listOf(replies, "replies");
  }
  if (r.quoted) out += " q(" + describe(*r.quoted) + ")";
  if (r.retweeted) out += " rt(" + describe(*r.retweeted) + ")";
  if (r.promotedMetadata) out += " promoted";
  return out;
}

inline std::vector<std::string> describeAll(const std::vector<TweetApiUtils>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(describe(r));
  return out;
}

}  // namespace tarvix::testjson
