#pragma once
// The user's choice of action buttons (the general setting "listBottomActionButton", a list of action
// keys in showing order) as tweet-card configurations. Unknown keys are skipped; a key given twice keeps
// its first place; an empty list gives a card without actions.

#include <string>
#include <vector>

#include "murmel/widgets/tweet_card_config.h"

namespace murmel {

// The stored order's default.
[[nodiscard]] const std::vector<std::string>& defaultBottomActionButtons();

// Timeline cards: knows "showReplies", "retweet", "favorite", "bookmark", "share", "translate".
[[nodiscard]] TweetCardConfig getBottomActionButtonConfigBykDefaultTweetCardConfig(
    const std::vector<std::string>& keys);

// The card on top of a tweet's detail page: the default parts plus `details`; knows "reply", "retweet",
// "favorite", "bookmark", "share", "translate".
[[nodiscard]] TweetCardConfig getDetailBottomActionButtonConfigBykDefaultTweetCardConfig(
    const std::vector<std::string>& keys);

}  // namespace murmel
