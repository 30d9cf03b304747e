#pragma once
// The scrolling list of tweet cards every timeline, search and reply list uses: 2n − 1 items (cards with
// gaps of the base spacing between them), padded by the base spacing, between the caller's leading and
// trailing slivers. In deferred-build mode a card first shows as a placeholder as high as it was last
// measured (frameWidgetHightMapCache; 300 when never) and is built on a later main-loop turn.
//
//   TweetListOptions o;
//   o.card.theme = &theme.themeData();
//   auto* list = Gtk::manage(new TweetList(container, tweets, o));

#include <functional>
#include <memory>
#include <vector>

#include "murmel/data/legacy_tweet_data.h"
#include "murmel/tweet/tweet_card.h"
#include "ulo/icons/icons.h"
#include "ulo/sliver/lazy_sliver_view.h"

namespace murmel::tweet {

struct TweetListOptions {
  TweetListOptions() = default;
  TweetCardOptions card;  // theme required; index and isFromList are set per card
  bool deferredBuild = false;
  // (tweet, position, deferred) → the item; empty: a TweetCard (deferred when asked).
  std::function<std::unique_ptr<Gtk::Widget>(const data::LegacyTweetData&, int, bool)> tweetBuilder;
  // First and last laid-out item index (gaps counted) after each layout pass.
  std::function<void(std::size_t first, std::size_t last)> onLayout;
  // The caller's slivers above the list's top padding (app bars, top-action rows); managed widgets.
  std::vector<Gtk::Widget*> beginSlivers;
};

// The one-line notice a list puts above a card (who replied): the icon, two less than the icon theme's size,
// centred in a column as wide as a card's avatar column, the base spacing, and the text in the medium title
// style in the rest; padded by twice the base spacing at its sides and the small spacing above and below.
// It fades in from the moment it is made. `fontSizeDelta`: the display's text size step.
class TweetListInfoMessage : public Gtk::Box {
 public:
  TweetListInfoMessage(const ulo::ThemeData& theme, double fontSizeDelta, ulo::UloIcon icon, const std::string& text);
};

class TweetList : public ulo::LazySliverView {
 public:
  TweetList(state::ProviderContainer& container, std::vector<data::LegacyTweetData> tweets, TweetListOptions options);

  ~TweetList() override;

  // A new list of tweets (e.g. a timeline page added): items are rebuilt.
  void setTweets(std::vector<data::LegacyTweetData> tweets);
  // Tweets after those shown (a further page): the cards on screen stay where they are.
  void addTweets(std::vector<data::LegacyTweetData> more);
  // The same list grown or refreshed: tweets added after the last one or before the first are added
  // without disturbing the cards on screen; any other change rebuilds the list as setTweets does.
  void updateTweets(std::vector<data::LegacyTweetData> tweets);
  [[nodiscard]] const std::vector<data::LegacyTweetData>& tweets() const { return tweets_; }

 private:
  std::unique_ptr<Gtk::Widget> item(std::size_t index);
  void relayoutSoon();

  state::ProviderContainer& container_;
  std::vector<data::LegacyTweetData> tweets_;
  TweetListOptions options_;
  Gtk::Box top_, bottom_;
  sigc::connection relayout_;
  state::Subscription settings_;
};

}  // namespace murmel::tweet
