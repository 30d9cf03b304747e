#pragma once
// A home timeline reply made of a captured timeline page, for the benchmarks that start the program on
// the fake service. Header-only; needs Boost.JSON.

#include <boost/json.hpp>

#include <string>

namespace murmel::bench {

// The first object below `value` that holds the timeline's instructions.
inline const boost::json::value* findTimeline(const boost::json::value& value) {
  if (!value.is_object()) return nullptr;
  if (value.get_object().contains("instructions")) return &value;
  for (const auto& [key, child] : value.get_object())
    if (const boost::json::value* found = findTimeline(child)) return found;
  return nullptr;
}

// The timeline of the captured reply `capture` (its text) in the envelope of a home timeline reply.
inline std::string homeTimelineReply(const std::string& capture) {
  const boost::json::value root = boost::json::parse(capture);
  return R"({"data":{"home":{"home_timeline_urt":)" + boost::json::serialize(*findTimeline(root)) + "}}}";
}

}  // namespace murmel::bench
