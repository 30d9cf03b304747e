/*
 * Builds the tweet detail page and keeps its widgets in step with two notifiers, one for the tweet
 * and one for its replies. TweetDetailPage switches a stack between loading, error and content
 * according to the detail state, and creates the content once, as soon as it has a tweet.
 * TweetDetailContent then puts the header and the large card above the reply list and a changing
 * end piece below it, and redraws list and end from each replies state. The header watches the
 * detail state of the parent tweet, so a parent shown by another page appears here without a
 * request of its own.
 */
#include "murmel/detail/tweet_detail_page.h"

#include <gtkmm/label.h>

#include <map>

#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/detail/tweet_detail.h"
#include "murmel/l10n/s.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/router/router.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/tweet/tweet_card_settings.h"
#include "murmel/widgets/action_button_config.h"
#include "ulo/icons/icons.h"
#include "ulo/text/text_label.h"
#include "ulo/theme/geometry.h"
#include "ulo/widgets/controls.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/shared_views.h"

namespace murmel::detail {
namespace {

using data::LegacyTweetData;
using timeline::RepliesState;

using ulo::px;

const ulo::UloSpacingTheme& spacingOf(const ulo::ThemeData& theme) {
  return ulo::UloSpacingThemeExtension::spacing(theme);
}

// A width of -1 leaves the width to GTK, so only the height is requested.
Gtk::Widget* gap(double height) {
  auto* box = Gtk::manage(new Gtk::Box());
  box->set_size_request(-1, px(height));
  return box;
}

void popPage(state::ProviderContainer& container) { (void)container.read(routerProvider())->pop(); }

// The views before a tweet is at hand (loading, failed) name what the page waits for in a bar of their own
// under the page's; like every bar over a page that lies on another, it leads back.
Gtk::Widget* underTweetBar(state::ProviderContainer& container, const ulo::ThemeData& theme, Gtk::Widget& view) {
  // The column and the bar are managed, so the widget they are packed into owns them. The back
  // button keeps a reference to the container, which must therefore outlive this view.
  auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  auto* bar = Gtk::manage(new ulo::BrindleSliverAppBar(theme, "tweet", {}, ulo::AppBarLeading::back,
                                                       [&container] { popPage(container); }, S::current().back()));
  column->pack_start(*bar, Gtk::PACK_SHRINK);
  column->pack_start(view, Gtk::PACK_EXPAND_WIDGET);
  return column;
}

}  // namespace

// A tweet without a parent watches the empty id. A notifier that exists only because of this watch
// stays in its loading state, since the header never calls load() on it, and so setParent()
// receives null and the header stays closed.
TweetDetailHeader::TweetDetailHeader(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                     LegacyTweetData tweet)
    : container_(container), theme_(container, theme), tweet_(std::move(tweet)) {
  set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_DOWN);
  set_transition_duration(static_cast<unsigned>(
      std::chrono::duration_cast<std::chrono::milliseconds>(ulo::UloAnimationThemeExtension::animation(theme).long_)
          .count()));
  add(column_);
  // The parent is never requested here: it is at hand only while its own detail page is open below.
  watching_ = container_.listen(
      tweetDetailProvider(tweet_.parentTweetId.value_or("")),
      [this](const state::AsyncValue<LegacyTweetData>& parent) { setParent(parent.valueOrNull()); }, true);
}

// Acts only when a parent appears or goes away. A second value for a parent already on show
// returns at the first line, so the card is not built twice; null while nothing is shown returns
// there too.
void TweetDetailHeader::setParent(const LegacyTweetData* parent) {
  if ((parent != nullptr) == (parent_ != nullptr)) return;
  if (parent == nullptr) {
    for (Gtk::Widget* child : column_.get_children()) column_.remove(*child);
    parent_ = nullptr;
    set_reveal_child(false);
    return;
  }
  const auto& spacing = spacingOf(theme_);
  tweet::TweetCardOptions options;
  auto* card = Gtk::manage(new tweet::TweetCard(container_, *parent, options));
  card->set_margin_start(px(spacing.base));
  card->set_margin_end(px(spacing.base));
  column_.pack_start(*card, Gtk::PACK_SHRINK);  // the list's own top padding is above it
  column_.pack_start(*gap(spacing.small), Gtk::PACK_SHRINK);
  auto* line = Gtk::manage(new tweet::TweetListInfoMessage(
      theme_, container_.read(tweet::tweetCardSettingsProvider).fontSizeDelta, ulo::UloIcon::reply,
      tweet_.user->name + " replied"));
  column_.pack_start(*line, Gtk::PACK_SHRINK);
  column_.pack_start(*gap(spacing.small), Gtk::PACK_SHRINK);
  column_.show_all();
  // parent_ doubles as the flag that showsParent() and the check at the top read, so it has to be
  // set and cleared together with the children of column_.
  parent_ = card;
  set_reveal_child(true);
}

TweetDetailCard::TweetDetailCard(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                 const LegacyTweetData& tweet) {
  // The options below carry the address of config_, so it is a member, filled before the card is
  // made; a local would be gone when the constructor returns.
  config_ = getDetailBottomActionButtonConfigBykDefaultTweetCardConfig(tweet::storedActionOrder(container));
  tweet::TweetCardOptions options;
  options.config = &config_;
  options.createDelegates = [](const LegacyTweetData& shown) {
    tweet::TweetDelegates delegates = tweet::defaultTweetDelegates(shown);
    delegates.onShowTweet = nullptr;  // the page already shows it; its text stays selectable
    return delegates;
  };
  card_ = Gtk::manage(new tweet::TweetCard(container, tweet, options));
  const auto& spacing = spacingOf(theme);
  set_margin_start(px(spacing.base));
  set_margin_end(px(spacing.base));
  set_margin_bottom(px(spacing.base));
  pack_start(*card_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// The order of the steps matters. The list comes first because the slivers, both scroll helpers
// and the load-more listener attach to it. loadMore_ has to exist before the replies are listened
// to, since showReplies() calls setListen() on it. direction_ is handed to scrollToTop_ as a plain
// pointer, so it is made first, and being declared first it is also destroyed later.
TweetDetailContent::TweetDetailContent(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                       LegacyTweetData tweet)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), container_(container), theme_(container, theme), tweet_(std::move(tweet)) {
  tweet::TweetListOptions options;
  list_ = Gtk::manage(new tweet::TweetList(container_, {}, options));
  header_ = Gtk::manage(new TweetDetailHeader(container_, theme_, tweet_));
  card_ = Gtk::manage(new TweetDetailCard(container_, theme_, tweet_));
  list_->addLeadingSliver(*header_);
  list_->addLeadingSliver(*card_);
  list_->addTrailingSliver(end_);
  list_->set_name("detail_replies");
  direction_ = std::make_unique<ulo::ScrollDirectionListener>(*list_);
  scrollToTop_ = std::make_unique<ulo::ScrollToTop>(*list_, direction_.get(), px(spacingOf(theme_).base), 16);
  pack_start(*scrollToTop_, Gtk::PACK_EXPAND_WIDGET);
  show_all();

  // The notifier is looked up when it is used: another account signing in makes it anew.
  loadMore_ = std::make_unique<ulo::LoadMoreListener>(
      *list_, [this] { return container_.read(timeline::repliesProvider(tweet_).notifier()).loadMore(); }, false);
  // Listening makes the replies notifier, which starts loading the first page.
  replies_ = container_.listen(
      timeline::repliesProvider(tweet_), [this](const RepliesState& replies) { showReplies(replies); }, true);
  // Signing out reports an empty account and is ignored; a sign-in loads the replies again through
  // the notifier current at that time.
  account_ = container_.listen(signedInAccountProvider, [this](const std::string& account) {
    if (!account.empty()) container_.read(timeline::repliesProvider(tweet_).notifier()).load();
  });
}

// By declaration order loadMore_ would go after the subscriptions, scrollToTop_ and direction_.
// Resetting it here ends it before them, while the container and tweet its callback reads are
// still there.
TweetDetailContent::~TweetDetailContent() { loadMore_.reset(); }

// Replaces whatever the end of the list held. A null widget leaves the end empty, as in the data
// state; fill is passed on to the list and is true for the messages that stand in place of
// replies, noData and error.
void TweetDetailContent::setEnd(const std::string& state, Gtk::Widget* widget, bool fill) {
  endState_ = state;
  for (Gtk::Widget* child : end_.get_children()) end_.remove(*child);
  if (widget != nullptr) {
    end_.pack_start(*widget, Gtk::PACK_EXPAND_WIDGET);
    widget->show_all();
  }
  list_->setTrailingFill(end_, fill);
}

void TweetDetailContent::showReplies(const RepliesState& replies) {
  const std::vector<LegacyTweetData>& shown = list_->tweets();
  const std::vector<LegacyTweetData>& next = replies.replies();
  // True when the ids on show are a prefix of the new ones. With a, b on show, a, b, c appends
  // only c and leaves the first two cards alone, while a alone or b, a, c replaces the whole list.
  // Equal ids change nothing, even if other fields of a tweet differ. An empty list is a prefix of
  // anything, so the first page is appended. The size test must come first, because std::equal
  // reads shown.size() elements from next.
  const bool extends = next.size() >= shown.size() && std::equal(shown.begin(), shown.end(), next.begin(),
                                                                 [](const auto& a, const auto& b) { return a.id == b.id; });
  if (!extends) {
    list_->setTweets(next);
  } else if (next.size() > shown.size()) {
    list_->addTweets(std::vector<LegacyTweetData>(next.begin() + static_cast<std::ptrdiff_t>(shown.size()), next.end()));
  }

  const auto& spacing = spacingOf(theme_);
  if (replies.is<RepliesState::Loading>()) {
    // The row that will say who replied, then the replies, under the shimmer.
    auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
    box->pack_start(*ulo::tweetListInfoMessageLoadingShimmer(theme_), Gtk::PACK_SHRINK);
    box->pack_start(*ulo::tweetListLoadingSliver(theme_), Gtk::PACK_SHRINK);
    setEnd("loading", box, false);
  } else if (replies.is<RepliesState::Data>()) {
    setEnd("data", nullptr, false);
  } else if (replies.is<RepliesState::LoadingMore>()) {
    auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
    box->pack_start(*ulo::loadingIndicator(theme_), Gtk::PACK_SHRINK);
    box->pack_start(*gap(spacing.base), Gtk::PACK_SHRINK);
    setEnd("loadingMore", box, false);
  } else if (replies.is<RepliesState::NoData>()) {
    setEnd("noData", Gtk::manage(new ulo::InfoMessage(theme_, "", "no replies")), true);
  } else {
    // Retry starts over with load() instead of loadMore(), on the notifier looked up at the moment
    // of the press.
    auto retry = [this] { container_.read(timeline::repliesProvider(tweet_).notifier()).load(); };
    setEnd("error", Gtk::manage(new ulo::LoadingError(theme_, "error", retry)), true);
  }
  // Set again after each state, so that scrolling to the end asks for another page only while the
  // replies say there is one.
  loadMore_->setListen(replies.canLoadMore());
}

// The loading and error views are in the stack from the start; the content view is added later by
// showContent(). The detail subscription comes after a given tweet is shown, so show() finds
// content_ set and does not fall back to the loading view.
TweetDetailPage::TweetDetailPage(state::ProviderContainer& container, std::string id,
                                 std::optional<LegacyTweetData> tweet)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      container_(container),
      id_(std::move(id)),
      tweet_(std::move(tweet)),
      theme_(container.read(brindleThemeProvider).themeData()) {
  auto* appBar = Gtk::manage(new ulo::BrindleSliverAppBar(theme_, "Detail", {}, ulo::AppBarLeading::back,
                                                          [this] { popPage(container_); },
                                                          S::current().back()));
  body_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_CROSSFADE);
  body_.set_transition_duration(static_cast<unsigned>(
      std::chrono::duration_cast<std::chrono::milliseconds>(ulo::UloAnimationThemeExtension::animation(theme_).short_)
          .count()));
  body_.add(*underTweetBar(container_, theme_, *ulo::loadingIndicator(theme_)), "loading");
  body_.add(*underTweetBar(container_, theme_, *Gtk::manage(new ulo::LoadingError(theme_, "error loading tweet"))),
            "error");
  auto* scaffold = Gtk::manage(new ulo::BrindleScaffold(body_, appBar));
  pack_start(*scaffold, Gtk::PACK_EXPAND_WIDGET);
  show_all();

  // Opened from a card: the tweet shows at once, whatever the detail state says.
  if (tweet_ && !tweet_->id.empty()) showContent(*tweet_);
  detail_ = container_.listen(
      tweetDetailProvider(id_), [this](const state::AsyncValue<LegacyTweetData>& value) { show(value); }, true);
  // Returning false makes this run once. For a given tweet the load requests nothing but still
  // publishes it under its id, which is where the header of a reply's page finds its parent.
  firstFrame_ = Glib::signal_idle().connect([this] {
    tasks_.fireAndForget(container_.read(tweetDetailProvider(id_).notifier()).load(tweet_));
    return false;
  });
  // Another account signed in: the tweet as that account sees it (its likes, its retweets).
  account_ = container_.listen(signedInAccountProvider, [this](const std::string& account) {
    if (!account.empty()) tasks_.fireAndForget(container_.read(tweetDetailProvider(id_).notifier()).load(tweet_));
  });
}

// The idle callback captures this, so one still pending must not run after the page is gone.
TweetDetailPage::~TweetDetailPage() { firstFrame_.disconnect(); }

// Once content is up, later values change nothing here: a failed reload does not replace the tweet
// with the error view, and a new value does not build a second content view.
void TweetDetailPage::show(const state::AsyncValue<LegacyTweetData>& value) {
  if (content_ != nullptr) return;
  if (const LegacyTweetData* tweet = value.valueOrNull()) {
    showContent(*tweet);
  } else {
    body_.set_visible_child(value.hasError() ? "error" : "loading");
  }
}

// Expected to run once per page, since the stack knows its children by name; show() guards this
// through content_.
void TweetDetailPage::showContent(const LegacyTweetData& tweet) {
  content_ = Gtk::manage(new TweetDetailContent(container_, theme_, tweet));
  body_.add(*content_, "content");
  // GTK switches a stack only to a child that is itself visible, so show() must come before
  // set_visible_child().
  content_->show();
  body_.set_visible_child("content");
}

void registerDetailScreen() {
  registerScreen("TweetDetailPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    // The reference form of any_cast throws std::bad_any_cast when the route was opened with
    // arguments of another type. The pointer form used for the tweet returns null instead, so a
    // route that gives only an id leaves tweet empty and the page loads it from the service.
    const auto& args = std::any_cast<const TweetDetailPageArgs&>(request.arguments);
    std::optional<LegacyTweetData> tweet;
    if (const auto* given = std::any_cast<LegacyTweetData>(&args.tweet)) tweet = *given;
    return Gtk::manage(new TweetDetailPage(*request.container, args.id, std::move(tweet)));
  });
}

}  // namespace murmel::detail
