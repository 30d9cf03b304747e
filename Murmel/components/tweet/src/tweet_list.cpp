/*
 * Shows tweets as a lazily built, scrolling column of cards with gaps between them, and offers a
 * message row with an icon. Item indices are not tweet indices: the ulo helpers convert between
 * them, and item() makes a gap for an index that belongs to no tweet. item() reads `tweets_`, so
 * an update changes that first and then tells the base view what happened. Cards can appear late
 * or change height on their own; relayoutSoon() gathers such changes into one layout pass.
 */
#include "murmel/tweet/tweet_list.h"

#include <algorithm>
#include <iostream>

#include "murmel/startup/app_globals.h"
#include "murmel/tweet/tweet_card_rules.h"
#include "murmel/tweet/tweet_card_settings.h"
#include "ulo/sliver/spaced_items.h"
#include "ulo/text/text_label.h"
#include "ulo/theme/theme_extensions.h"
#include "ulo/widgets/controls.h"

#include "card_theme.h"

namespace murmel::tweet {
namespace {

// A placeholder of the card's last height that becomes the card on a later turn. A row box, as every box
// around a card: it must not stay "constant size" once its card has come (see ulo::RowBox), and a
// horizontal box allocating a card would ask its width for made-up heights, laying each wrapped text out
// again for each.
class DeferredCard : public ulo::RowBox {
 public:
  // Reserves the given height at once and leaves the costly building of the card to an idle
  // callback. That callback returns false and so runs only once.
  DeferredCard(double height, std::function<Gtk::Widget*()> build, std::function<void()> built) {
    set_size_request(-1, static_cast<int>(height));
    pending_ = Glib::signal_idle().connect([this, build = std::move(build), built = std::move(built)] {
      // A size request is a minimum, so keeping it would leave empty space under a card shorter
      // than the placeholder.
      set_size_request(-1, -1);
      Gtk::Widget* card = build();
      pack_start(*card, Gtk::PACK_EXPAND_WIDGET);
      card->show_all();
      built();  // the list measures the card and moves what follows
      return false;
    });
  }
  // The idle callback captures `this`; a placeholder destroyed before its turn has to cancel it.
  ~DeferredCard() override { pending_.disconnect(); }

 private:
  sigc::connection pending_;
};

}  // namespace

TweetListInfoMessage::TweetListInfoMessage(const ulo::ThemeData& theme, double fontSizeDelta, ulo::UloIcon icon,
                                           const std::string& text)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL) {
  const auto& spacing = ulo::UloSpacingThemeExtension::spacing(theme);
  const int base = static_cast<int>(spacing.base), small = static_cast<int>(spacing.small);
  set_spacing(base);
  set_margin_start(2 * base);
  set_margin_end(2 * base);
  set_margin_top(small);
  set_margin_bottom(small);
  Gtk::Image* glyph = ulo::makeIcon(icon, static_cast<int>(theme.iconTheme.size - 2));
  // The glyph's column widens with the font: a delta of 0 gives 40 pixels, a delta of 2 gives 44.
  // The icon keeps its own size and is centred in it.
  glyph->set_size_request(static_cast<int>((20 + fontSizeDelta) * 2), -1);
  glyph->set_halign(Gtk::ALIGN_CENTER);
  glyph->set_valign(Gtk::ALIGN_CENTER);
  pack_start(*glyph, Gtk::PACK_SHRINK);
  auto* label = Gtk::manage(new ulo::TextLabel(text));
  label->get_style_context()->add_class("title-medium");
  label->set_xalign(0);
  pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  ulo::fadeIn(*this, theme);
}

// The item callback uses members that do not exist yet while the base view is being constructed.
// The view therefore gets its count only further down, once the tweets, the options and the
// slivers are in place.
TweetList::TweetList(state::ProviderContainer& container, std::vector<data::LegacyTweetData> tweets,
                     TweetListOptions options)
    : ulo::LazySliverView([this](std::size_t i) { return item(i); }, 300),
      container_(container),
      tweets_(std::move(tweets)),
      options_(std::move(options)) {
  const double base = ulo::UloSpacingThemeExtension::spacing(cardTheme(container_, options_.card)).base;
  top_.set_size_request(-1, static_cast<int>(base));
  bottom_.set_size_request(-1, static_cast<int>(base));
  for (Gtk::Widget* sliver : options_.beginSlivers) addLeadingSliver(*sliver);
  // Added after the caller's slivers, so the padding lies between them and the first tweet.
  addLeadingSliver(top_);
  addTrailingSliver(bottom_);
  if (options_.onLayout) {
    signalScrolled().connect([this](const ulo::ScrollMetrics&) {
      const auto first = firstLaidOutIndex(), last = lastLaidOutIndex();
      if (first && last) options_.onLayout(*first, *last);
    });
  }
  setCount(ulo::spacedItemCount(tweets_.size()));
  // The cards on screen rebuild themselves for a new setting; the list lays them out anew.
  settings_ = container_.listen(tweetCardSettingsProvider, [this](const TweetCardSettings&) { relayoutSoon(); });
}

// A pass still waiting would otherwise call layoutNow() on a destroyed list.
TweetList::~TweetList() { relayout_.disconnect(); }

// Requests made while a pass is waiting share it. Its priority places it after GTK's own resizing
// (+10) and redrawing (+20), but ahead of default idle work, which is where deferred cards are
// built.
void TweetList::relayoutSoon() {
  if (relayout_.connected()) return;
  relayout_ = Glib::signal_idle().connect([this] {
    layoutNow();
    return false;
  }, Glib::PRIORITY_HIGH_IDLE + 30);
}

void TweetList::setTweets(std::vector<data::LegacyTweetData> tweets) {
  tweets_ = std::move(tweets);
  reset(ulo::spacedItemCount(tweets_.size()));
}

void TweetList::addTweets(std::vector<data::LegacyTweetData> more) {
  if (more.empty()) return;
  // Appending leaves the index of each tweet already present unchanged, so raising the count is
  // enough and no existing item has to be rebuilt.
  tweets_.insert(tweets_.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  setCount(ulo::spacedItemCount(tweets_.size()));
}

// Looks for the smallest change that turns the old list into the new one, comparing ids. From 1,2
// to 1,2 it rebuilds just the tweets whose content differs; to 1,2,3 it extends the count; to
// 0,1,2 it inserts items at the top. Anything else, such as a removal or growth at both ends,
// replaces the whole list.
void TweetList::updateTweets(std::vector<data::LegacyTweetData> tweets) {
  const auto sameIds = [](const auto& a, const auto& b) { return a.id == b.id; };
  const std::size_t oldCount = tweets_.size();
  const std::size_t newCount = tweets.size();
  const auto items = ulo::spacedItemCount;
  if (oldCount == newCount && std::equal(tweets_.begin(), tweets_.end(), tweets.begin(), sameIds)) {
    for (std::size_t i = 0; i < newCount; ++i) {
      if (!(tweets_[i] == tweets[i])) {
        tweets_[i] = tweets[i];
        rebuildItem(ulo::itemOfEntry(i));
      }
    }
    return;
  }
  // std::equal is true for an empty range, so without the first test filling an empty list would
  // pass for an append instead of a reset.
  if (oldCount > 0 && newCount > oldCount) {
    if (std::equal(tweets_.begin(), tweets_.end(), tweets.begin(), sameIds)) {  // older tweets below
      tweets_ = std::move(tweets);
      setCount(items(newCount));
      return;
    }
    if (std::equal(tweets_.begin(), tweets_.end(), tweets.end() - static_cast<std::ptrdiff_t>(oldCount), sameIds)) {
      tweets_ = std::move(tweets);  // newer tweets above: what is on screen stays put
      // Counted in items, not tweets, so that the gaps that come with the new tweets are included.
      insertItems(0, items(newCount) - items(oldCount));
      return;
    }
  }
  setTweets(std::move(tweets));
}

std::unique_ptr<Gtk::Widget> TweetList::item(std::size_t index) {
  const double base = ulo::UloSpacingThemeExtension::spacing(cardTheme(container_, options_.card)).base;
  const auto entry = ulo::entryOfItem(index);
  if (!entry) {
    auto gap = std::make_unique<Gtk::DrawingArea>();
    gap->set_size_request(-1, static_cast<int>(base));
    ulo::markAsGap(*gap);
    return gap;
  }
  const std::size_t at = *entry;
  const data::LegacyTweetData& tweet = tweets_.at(at);
  const int position = static_cast<int>(at);
  std::unique_ptr<Gtk::Widget> content;
  if (options_.tweetBuilder) {
    content = options_.tweetBuilder(tweet, position, options_.deferredBuild);
  } else {
    TweetCardOptions card = options_.card;
    card.index = position;
    card.isFromList = true;
    // This may run on a later turn, when `tweets_` has been replaced, so it holds its own copies
    // of the tweet and the options. The card is managed: the box it is packed into owns it.
    auto build = [this, tweet, card] { return Gtk::manage(new TweetCard(container_, tweet, card)); };
    if (options_.deferredBuild) {
      const double height = deferredPlaceholderHeight(appGlobals().frameWidgetHightMapCache, tweet.id);
      // A zero height is only logged; the placeholder is still made and takes its real size when
      // the card arrives.
      if (height == 0) {
        std::cerr << "[murmel] " << tweet.user->name << "  height: " << height << " , index:" << position << "\n";
      }
      content = std::make_unique<DeferredCard>(height, build, [this] { relayoutSoon(); });
    } else {
      auto box = std::make_unique<ulo::RowBox>();  // see DeferredCard
      box->pack_start(*build(), Gtk::PACK_EXPAND_WIDGET);
      content = std::move(box);
    }
  }
  // The margins go on whatever was built, so a tweetBuilder must return a widget and not null.
  content->set_margin_start(static_cast<int>(base));
  content->set_margin_end(static_cast<int>(base));
  content->show_all();
  return content;
}

}  // namespace murmel::tweet
