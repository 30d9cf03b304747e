#pragma once
// The theme a card uses, read each time it uses one: a card keeps no reference to the program's theme,
// whose value a change of theme replaces. A card given a theme of the caller's own (a picture or a
// preview in a theme other than the window's: TweetCardOptions::theme) uses that one.

#include "murmel/state/container.h"
#include "murmel/tweet/tweet_card.h"
#include "ulo/theme/theme_data.h"

namespace murmel::tweet {

[[nodiscard]] const ulo::ThemeData& cardTheme(state::ProviderContainer& container, const TweetCardOptions& options);

}  // namespace murmel::tweet
