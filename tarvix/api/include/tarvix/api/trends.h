#pragma once
// The trends of the explore page: the service's trending timeline ("GenericTimelineById") read into
// trend records, in reply order. Entries that are no trend (pictures, cursors, prompts, kinds this client
// does not know) are passed over, so a new kind of entry never costs the user the trends around it.
//
//   std::vector<tarvix::GuideTrend> trends = tarvix::api::trendsOf(reply);   // throws on a refusal

#include <string_view>
#include <vector>

#include "murmel/http/response.h"
#include "tarvix/model/models.h"

namespace tarvix::api {

// The id of the explore page's "trending" timeline (a serialized timeline key, as the web client sends it).
inline constexpr std::string_view kTrendingTimelineId = "VGltZWxpbmU6DAC2CwABAAAACHRyZW5kaW5nAAA=";

// Every trend of the reply: each item whose content is a "TimelineTrend" with a name, in a module or on
// its own. Its description is the trend's meta description, else its social context line. Fails
// (replyFailure, carrying the service's messages) when the body is not JSON or holds no timeline: an
// answer of errors must not read as "no trends".
[[nodiscard]] std::vector<GuideTrend> trendsOf(const murmel::http::Response& reply);

}  // namespace tarvix::api
