/*
 * Builds the entries of the retweet and share menus and carries out the one chosen. Each show
 * function opens a menu whose callback hands the chosen value to the matching choose function. The
 * values are the only link between the two sides, so an entry and its branch must change together.
 * The callbacks own copies of the tweet and the delegates, since the card may be rebuilt while the
 * menu is open.
 */
#include "murmel/tweet/tweet_action_menus.h"

#include "catalogue_text.h"
#include "murmel/tweet/tweet_notifier.h"
#include "ulo/icons/icons.h"

namespace murmel::tweet {
namespace {

std::string icon(ulo::UloIcon glyph) { return std::string(ulo::iconName(glyph)); }

// An unset delegate is skipped, so choosing its entry does nothing.
void call(const std::function<void(ViewRef)>& delegate, ViewRef ref) {
  if (!delegate) return;
  const auto copy = delegate;  // the call may replace the card that holds the delegates
  copy(ref);
}

}  // namespace

// Undo and retweet share the value "0": the label shows the state at opening, and the direction is
// settled only on choice.
std::vector<ulo::UloMenuEntry> retweetMenuEntries(const data::LegacyTweetData& tweet, const TweetDelegates& d) {
  std::vector<ulo::UloMenuEntry> out;
  out.push_back({icon(ulo::UloIcon::retweet),
                 tweet.retweeted ? catalogueText(&S::unretweet, "Undo Retweet") : catalogueText(&S::retweet, "Retweet"),
                 "0"});
  if (d.onComposeQuote) out.push_back({icon(ulo::UloIcon::edit), catalogueText(&S::quoteTweet, "Quote Tweet"), "1"});
  return out;
}

void chooseRetweetMenuEntry(const std::string& value, ViewRef ref, const data::LegacyTweetData& tweet,
                            const TweetDelegates& d) {
  if (value == "0") {
    // Read again on choice: if the tweet was retweeted elsewhere while the menu stood open, "0"
    // now calls onUnretweet. Without a live copy the passed tweet decides.
    const std::optional<data::LegacyTweetData>& live = ref.read(tweetProvider(tweet.originalId));
    const bool retweeted = live ? live->retweeted : tweet.retweeted;
    call(retweeted ? d.onUnretweet : d.onRetweet, ref);
  } else if (value == "1") {
    call(d.onComposeQuote, ref);
  }
}

std::vector<ulo::UloMenuEntry> shareMenuEntries() {
  return {{icon(ulo::UloIcon::share), catalogueText(&S::share, "Share"), "1"},
          {icon(ulo::UloIcon::share), catalogueText(&S::shareByImage, "Share as image"), "2"}};
}

void chooseShareMenuEntry(const std::string& value, ViewRef ref, const data::LegacyTweetData& tweet,
                          const TweetDelegates& d, const CardBoundary& boundary) {
  if (value == "1") {
    call(d.onShareTweet, ref);
  } else if (value == "2" && d.onShareTweetToImage) {
    // Copied before the call for the same reason as in call, which cannot be used here because
    // this delegate takes three arguments.
    const auto share = d.onShareTweetToImage;
    const std::optional<data::LegacyTweetData>& live = ref.read(tweetProvider(tweet.originalId));
    share(ref, live.value_or(tweet), boundary);
  }
}

void showRetweetMenu(Gtk::Widget& anchor, ViewRef ref, const ulo::ThemeData& theme, const data::LegacyTweetData& tweet,
                     const TweetDelegates& delegates) {
  const std::optional<data::LegacyTweetData>& live = ref.read(tweetProvider(tweet.originalId));
  ulo::showUloMenu(theme, anchor, retweetMenuEntries(live.value_or(tweet), delegates),
                   [&ref, tweet, delegates](const std::string& value) { chooseRetweetMenuEntry(value, ref, tweet, delegates); });
}

void showShareMenu(Gtk::Widget& anchor, ViewRef ref, const ulo::ThemeData& theme, const data::LegacyTweetData& tweet,
                   const TweetDelegates& delegates, const CardBoundary& boundary) {
  ulo::showUloMenu(theme, anchor, shareMenuEntries(), [&ref, tweet, delegates, boundary](const std::string& value) {
    chooseShareMenuEntry(value, ref, tweet, delegates, boundary);
  });
}

}  // namespace murmel::tweet
