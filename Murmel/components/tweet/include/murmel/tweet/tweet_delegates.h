#pragma once
// The callbacks a tweet card calls for every user action; the card itself performs none. Built per tweet
// by a factory (defaultTweetDelegates by default). A screen that needs other behaviour copies the
// defaults and replaces or clears single callbacks; a cleared callback means the action is not offered.
// The actions on the tweet's live copy look it up in the container passed at call time (the live copy
// may have been made anew since the callbacks were built), handing it the tweet first when it is empty.
//
//   TweetDelegates d = defaultTweetDelegates(tweet);
//   d.onShowTweet = nullptr;               // the detail page's focused tweet does not open itself
//   if (d.onFavorite) d.onFavorite(container);
//
// The container passed at call time is the calling view's; callbacks read providers and the router there.

#include <functional>
#include <memory>
#include <string>

#include "murmel/data/legacy_tweet_data.h"
#include "murmel/state/providers.h"
#include "murmel/tweet/tweet_notifier.h"

typedef struct _GtkWidget GtkWidget;

namespace murmel::tweet {

using ViewRef = state::ProviderContainer&;

// The drawing of a card's body that "Share as image" captures as it stands on screen. It lets go of the
// body once that is gone (a card scrolled away or built anew): a share asked for later finds nothing.
class CardBoundary {
 public:
  CardBoundary() = default;
  explicit CardBoundary(GtkWidget* body);
  // The body while it exists, else none.
  [[nodiscard]] GtkWidget* body() const;

 private:
  struct Watch;
  std::shared_ptr<Watch> watch_;
};

struct TweetDelegates {
  std::function<void(ViewRef)> onShowTweet;
  std::function<void(ViewRef)> onShowUser;
  std::function<void(ViewRef)> onShowRetweeter;
  std::function<void(ViewRef)> onFavorite;
  std::function<void(ViewRef)> onUnfavorite;
  std::function<void(ViewRef)> onBookMark;
  std::function<void(ViewRef)> onUnBookMark;
  std::function<void(ViewRef)> onRetweet;
  std::function<void(ViewRef)> onUnretweet;
  // The flag is true when a control was pressed, false for the automatic translation.
  std::function<void(ViewRef, bool)> onTranslate;
  std::function<void(ViewRef)> onShowRetweeters;
  std::function<void(ViewRef)> onComposeQuote;
  std::function<void(ViewRef)> onComposeReply;
  std::function<void(ViewRef)> onDelete;
  std::function<void(ViewRef, const data::LegacyTweetData&)> onBlockPron;
  std::function<void(ViewRef)> onOpenTweetExternally;
  std::function<void(ViewRef)> onCopyText;
  std::function<void(ViewRef)> onShareTweet;
  std::function<void(ViewRef, const data::LegacyTweetData&, const CardBoundary&)> onShareTweetToImage;
  std::function<void(ViewRef, const data::MediaData&)> onOpenMediaExternally;
  std::function<void(ViewRef, const data::MediaData&)> onDownloadMedia;
  std::function<void(ViewRef, const data::MediaData&)> onShareMedia;
  std::function<void(ViewRef)> onBlock;
  std::function<void(ViewRef)> onMute;
  std::function<void(ViewRef)> onReport;
};

using CreateTweetDelegates = std::function<TweetDelegates(const data::LegacyTweetData&)>;

// Every callback but onShowRetweeters (which its own screens add) wired to navigation, the live copy and
// the system services.
[[nodiscard]] TweetDelegates defaultTweetDelegates(const data::LegacyTweetData& tweet);

// The live copy of `tweet` in `ref` as it is now, holding `tweet` when it held nothing.
[[nodiscard]] TweetNotifier& liveTweet(ViewRef ref, const data::LegacyTweetData& tweet);

// The shown page is the user page of exactly `screenName` (letter case ignored, query ignored), so
// opening that user again would stack a second copy of the same page.
[[nodiscard]] bool isUserPageOf(const std::string& location, const std::string& screenName);

// Puts `text` on the clipboard (nothing happens without a display).
void copyToClipboard(const std::string& text);
// Sharing a link: the desktop has no share sheet, so the link goes to the clipboard and a notice says so.
void shareLink(ViewRef ref, const std::string& link);

// The text telling who retweeted: "You Retweeted" when the retweeter's id is the signed-in user's.
[[nodiscard]] std::string retweeterLine(const data::UserData& retweeter, const std::string& signedInUserId);

// "Share as image": the application sets it to the share picture; without it the entry does nothing.
using ShareTweetToImage = std::function<void(ViewRef, const data::LegacyTweetData&, const CardBoundary&)>;
extern const state::Provider<ShareTweetToImage> shareTweetToImageProvider;

// "Download" of a picture, video or GIF: the application sets it to the media download; without it the
// entry does nothing.
using DownloadMedia = std::function<void(ViewRef, const data::MediaData&)>;
extern const state::Provider<DownloadMedia> downloadMediaProvider;

}  // namespace murmel::tweet
