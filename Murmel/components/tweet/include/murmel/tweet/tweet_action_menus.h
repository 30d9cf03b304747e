#pragma once
// The menus behind a card's retweet and share buttons: Retweet (or Undo Retweet) and Quote Tweet; Share
// and Share as image. The entries and what a choice does are worked out without a display; the menu
// opens under its button.
//
//   showRetweetMenu(*button, container, theme, tweet, delegates);

#include <string>
#include <vector>

#include "murmel/data/legacy_tweet_data.h"
#include "murmel/tweet/tweet_delegates.h"
#include "ulo/widgets/popup_menu.h"

namespace murmel::tweet {

// Value "0": retweet or undo (by the tweet's state); value "1", only with onComposeQuote: quote.
[[nodiscard]] std::vector<ulo::UloMenuEntry> retweetMenuEntries(const data::LegacyTweetData& tweet,
                                                                const TweetDelegates& delegates);
// Runs the choice on the tweet as it stands now (its live copy, else `tweet`): "0" undoes the retweet
// of a retweeted tweet and retweets another; "1" opens the quote. A missing delegate does nothing.
void chooseRetweetMenuEntry(const std::string& value, ViewRef ref, const data::LegacyTweetData& tweet,
                            const TweetDelegates& delegates);

// Value "1": share the link; value "2": share as a picture of the card body within `boundary`.
[[nodiscard]] std::vector<ulo::UloMenuEntry> shareMenuEntries();
void chooseShareMenuEntry(const std::string& value, ViewRef ref, const data::LegacyTweetData& tweet,
                          const TweetDelegates& delegates, const CardBoundary& boundary);

// Open the menu over `anchor` (it closes without a choice when the anchor leaves the screen).
void showRetweetMenu(Gtk::Widget& anchor, ViewRef ref, const ulo::ThemeData& theme, const data::LegacyTweetData& tweet,
                     const TweetDelegates& delegates);
void showShareMenu(Gtk::Widget& anchor, ViewRef ref, const ulo::ThemeData& theme, const data::LegacyTweetData& tweet,
                   const TweetDelegates& delegates, const CardBoundary& boundary);

}  // namespace murmel::tweet
