#pragma once
// What the gallery, the media actions sheet and the gallery's bar do with one media item of a tweet: the
// tweet's delegates bound to that item, and the bar's retweet, like and show buttons, which follow the
// tweet's live copy. Cards and the media grid open their galleries and sheets with them.

#include <functional>
#include <string>

#include "murmel/data/legacy_tweet_data.h"
#include "murmel/media/media_gallery.h"
#include "murmel/tweet/tweet_delegates.h"
#include "ulo/theme/theme_data.h"

namespace murmel::tweet {

// `theme`: the theme the bar's retweet menu takes, read when it opens (none: the program's of the moment).
[[nodiscard]] MediaActionDelegates mediaDelegates(state::ProviderContainer& ref, const std::string& locale,
                                                  const data::LegacyTweetData& tweet, const TweetDelegates& delegates,
                                                  const data::MediaData& media,
                                                  std::function<const ulo::ThemeData&()> theme = {});

}  // namespace murmel::tweet
