#pragma once
// What each GraphQL read sends when its caller leaves "variables" or "features" out: example variables
// and the operation's feature flags, as JSON texts. The wrapper always passes its own from the operation
// table, so these only matter to direct callers of the generated groups.

#include <string>
#include <string_view>

namespace tarvix {

// The sixteen GraphQL reads by the name in their path ("SearchTimeline", "UserTweets", ...). Both throw
// std::out_of_range for any other name.
[[nodiscard]] const std::string& defaultVariables(std::string_view operation);
[[nodiscard]] const std::string& defaultFeatures(std::string_view operation);

// The "fieldToggles" of SearchTimeline: {"withArticleRichContentState":false}.
[[nodiscard]] const std::string& defaultSearchFieldToggles();

}  // namespace tarvix
