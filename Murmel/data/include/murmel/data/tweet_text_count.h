#pragma once
// The weighted length of a tweet text, as the service counts it against its limit: every link 23, an
// emoji 2 however many code points form it, characters of the Latin and other small scripts 1, the rest
// 2. Pure; cheap enough for every keystroke.

#include <cstdint>
#include <string_view>

namespace murmel::data {

[[nodiscard]] std::int64_t tweetTextCount(std::string_view text);

}  // namespace murmel::data
