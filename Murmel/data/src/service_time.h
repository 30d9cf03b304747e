#pragma once
// The creation time of a tweet or a user as the service writes it ("Wed Oct 10 20:19:24 +0000 2018").

#include <string_view>

#include "murmel/data/user_data.h"

namespace murmel::data {

// The instant the text names; throws like tarvix::dateFormatFromTwitterFormat on a text it cannot read.
// Every tweet and author of every page has one, nearly always in the one form above, which is read here
// without the general parser's search for the offset and its word split; any other text goes to it.
[[nodiscard]] Instant serviceTime(std::string_view text);

}  // namespace murmel::data
