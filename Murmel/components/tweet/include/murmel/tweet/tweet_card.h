#pragma once
// The tweet card: one tweet's view in every list, bound to the tweet's live copy (a like made anywhere
// shows here at once), its parts laid out by the card rules, themed from the built theme. A change of the
// live copy's counts or on/off states updates the widgets shown; any other change builds the body anew on
// a later turn (never inside a handler of the body's own widgets).
//
//   TweetCardOptions options;
//   options.theme = &theme.themeData();
//   auto* card = Gtk::manage(new TweetCard(container, tweet, options));
//
// The card's look comes from the window's theme sheet (brindleThemeCss: the card colour, the quote frame,
// the bookmark and verified colours; a like, retweet or running translation takes ".favorite", ".retweet"
// and ".translate"), so a new theme restyles every card at once, but a card out of its list's view, which
// keeps its content out of the restyle until it comes into view (ulo::DeferredStyleBox). Relative times
// are redrawn by one shared minute ticker.

#include <glibmm/extraclassinit.h>
#include <gtkmm.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "murmel/data/legacy_tweet_data.h"
#include "ulo/text/text_spans.h"
#include "murmel/state/providers.h"
#include "murmel/tweet/text_handlers.h"
#include "murmel/tweet/tweet_card_settings.h"
#include "murmel/tweet/tweet_delegates.h"
#include "murmel/widgets/tweet_card_config.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/deferred_style_box.h"

namespace murmel::tweet {

struct TweetCardOptions {
  TweetCardOptions() = default;
  const ulo::ThemeData* theme = nullptr;  // required
  const TweetCardConfig* config = nullptr;  // null: the default card (actions from the stored order)
  std::optional<std::vector<std::string>> listBottomActionButton;  // none: the stored order
  CreateTweetDelegates createDelegates;            // empty: defaultTweetDelegates
  std::optional<int> index;
  bool isFromList = false;  // the text line limit applies only in lists
  // Left out, these come from the settings (tweetCardSettingsProvider) and follow their changes; the line
  // limit comes from the store when the card is built.
  std::optional<int> maxLines;
  std::optional<bool> hidePossiblySensitive;
  std::optional<bool> cropImage;
  std::optional<bool> autoTranslate;
  std::string locale;  // empty: the interface language (counts and times are written in it)
  std::string signedInUserId;  // empty: the account signed in when the card is built
};

// Read by a screen reader as a button named by who wrote it and what, whose click opens the tweet.
class TweetCard : public Glib::ExtraClassInit, public ulo::DeferredStyleBox {
 public:
  TweetCard(state::ProviderContainer& container, data::LegacyTweetData tweet, TweetCardOptions options);
  ~TweetCard() override;

  // The record shown now: the live copy, or the given tweet while the live copy is empty.
  [[nodiscard]] const data::LegacyTweetData& shown() const;
  [[nodiscard]] const TweetDelegates& delegates() const { return delegates_; }
  // The body as drawn now, which its "Share as image" captures.
  [[nodiscard]] CardBoundary boundary() const;

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  // The keyboard reaches the card (Enter or Space opens its tweet), then its controls.
  bool on_focus(Gtk::DirectionType direction) override;
  bool on_key_press_event(GdkEventKey* event) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  // A change of the live copy: counts and on/off states in place, anything else rebuilds the body.
  void onLive(const std::optional<data::LegacyTweetData>& live);
  void rebuildSoon();
  void rebuild();
  // Translates when automatic translation is on, once, as the card first shows.
  void translateIfAsked();

  state::ProviderContainer& container_;
  data::LegacyTweetData tweet_;
  TweetCardOptions options_;
  state::Subscription subscription_;
  state::Subscription settingsSubscription_;
  state::Subscription quoteSubscription_;  // the quoted tweet's own live copy, which the quote shows
  TweetDelegates delegates_;
  Gtk::Widget* body_ = nullptr;
  data::LegacyTweetData shownInBody_;  // the record the body shows now
  std::optional<data::LegacyTweetData> quoteInBody_;  // the quoted record the body shows now
  std::vector<std::function<void(const data::LegacyTweetData&)>> updates_;  // the body's in-place parts
  std::map<TweetCardActionElement, Gtk::Widget*> actionButtons_;
  bool initialised_ = false;
  bool measured_ = false;       // its height is in the list's height cache
  bool revealed_ = false;       // sensitive media uncovered in this card
  sigc::connection idle_;
  sigc::connection rebuild_;
  // A click opens the tweet only when no control inside took its press: every press inside is seen
  // here first, and the card's own handler marks those that reach the card itself.
  Glib::RefPtr<Gtk::GestureMultiPress> pressWatch_;
  std::optional<std::pair<double, double>> ownPress_;  // where, on the screen
};

// A card's top row alone, for `tweet`: the author's picture, name and "@handle · time", acting on nothing
// (no actions button; a click on it goes on to what holds it).
[[nodiscard]] Gtk::Widget* tweetCardTopRow(state::ProviderContainer& container, const data::LegacyTweetData& tweet,
                                           TweetCardOptions options);

}  // namespace murmel::tweet
