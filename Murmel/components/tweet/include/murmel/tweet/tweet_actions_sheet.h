#pragma once
// The tweet actions sheet behind a card's more button: what can be done with one tweet besides the
// buttons of its actions row. The entries are worked out without a display (tweetActionEntries); the
// sheet itself opens on the card's overlay host.
//
//   showTweetActionsBottomSheet(host, container, theme, delegates, tweet, signedInUserId, boundary);

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "murmel/data/legacy_tweet_data.h"
#include "murmel/tweet/tweet_delegates.h"

namespace ulo {
struct ThemeData;
}

namespace murmel {
class OverlayHost;
class DialogRoute;
}  // namespace murmel

namespace murmel::tweet {

struct TweetActionEntry {
  enum class Kind { remove, openInBrowser, copy, share, shareAsImage, mute, block, report };
  Kind kind;
  std::string title;
  std::string icon;  // a symbolic icon of the desktop theme
  bool enabled = true;
  bool destructive = false;  // drawn in the theme's error colour, bold
  std::function<void(ViewRef)> action;  // empty: the entry only closes the sheet
};

// Top to bottom: delete (only the signed-in user's own tweet, when the delegates offer it), open in
// browser, copy (dimmed without text), share, share as image (of the card body within `boundary`),
// mute @handle, block @handle, report.
[[nodiscard]] std::vector<TweetActionEntry> tweetActionEntries(const data::LegacyTweetData& tweet,
                                                               const TweetDelegates& delegates,
                                                               const std::string& signedInUserId,
                                                               const CardBoundary& boundary = {});

// Opens the sheet of those entries on `host` and returns at once. A tap runs the entry's action (not
// awaited) and closes the sheet; a dimmed entry ignores taps.
std::shared_ptr<DialogRoute> showTweetActionsBottomSheet(OverlayHost& host, ViewRef ref, const ulo::ThemeData& theme,
                                                         const TweetDelegates& delegates,
                                                         const data::LegacyTweetData& tweet,
                                                         const std::string& signedInUserId,
                                                         const CardBoundary& boundary = {});

}  // namespace murmel::tweet
