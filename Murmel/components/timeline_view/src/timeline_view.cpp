/*
 * Shows one timeline as a scrolling tweet list with a state area below the tweets, a scroll-to-top
 * button with a number, a refresh spinner and loading of older tweets. States from the source pass
 * through onState() to showContent(), which maps them with timelineContentFor() and rebuilds the
 * state area only when its body or end changes. Layout passes report back through
 * onLayoutFinished(), which feeds the number and the visible-tweet callback. Work left for a later
 * main-loop turn is either guarded by `alive_` or disconnected in the destructor. The reading
 * place is saved on destruction and restored at the first showing.
 */
#include "murmel/timeline_view/timeline_view.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>

#include <algorithm>
#include <map>

#include "murmel/l10n/localizations.h"
#include "murmel/l10n/s.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/settings/general_preferences.h"
#include "murmel/services/formatters.h"
#include "murmel/tweet/tweet_card.h"
#include "ulo/widgets/controls.h"
#include "ulo/theme/geometry.h"

namespace murmel::timeline_view {
namespace {

using Offsets = std::shared_ptr<std::map<std::string, double>>;
// Reading places of the timelines by list key, for as long as the program runs.
const state::Provider<Offsets> listOffsetsProvider([](state::Ref&) { return std::make_shared<std::map<std::string, double>>(); });

using ulo::px;

// Runs `fn` on a later main-loop turn unless `alive` is gone by then.
void later(const std::shared_ptr<int>& alive, std::function<void()> fn, unsigned delayMs = 0) {
  // Only a weak pointer is held, so a waiting call does not itself keep `alive_` from expiring.
  std::weak_ptr<int> weak = alive;
  auto run = [weak, fn = std::move(fn)] {
    if (!weak.expired()) fn();
  };
  if (delayMs == 0) {
    Glib::signal_idle().connect_once(run);
  } else {
    Glib::signal_timeout().connect_once(run, delayMs);
  }
}

}  // namespace

// No value means that no place was ever saved under the key, which differs from a saved 0, the top
// of the list.
std::optional<double> savedListOffset(state::ProviderContainer& container, const std::string& key) {
  const Offsets& offsets = container.read(listOffsetsProvider);
  auto it = offsets->find(key);
  if (it == offsets->end()) return std::nullopt;
  return it->second;
}

TimelineView::TimelineView(state::ProviderContainer& container, const ulo::ThemeData& theme, TimelineSource source,
                           TimelineViewOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      container_(container),
      theme_(std::make_shared<const ulo::ThemeData>(theme)),
      source_(std::move(source)),
      options_(std::move(options)) {
  get_style_context()->add_class("timeline-view");
  const auto& spacing = ulo::UloSpacingThemeExtension::spacing(*theme_);

  tweet::TweetListOptions listOptions;
  // Cards are built on a later turn behind placeholders of their last height, unless the user turned it off.
  listOptions.deferredBuild = container_.read(generalPreferencesProvider).timeLinePerformanceMode;
  listOptions.onLayout = [this](std::size_t first, std::size_t) { onLayoutFinished(first); };
  listOptions.beginSlivers = options_.beginSlivers;
  list_ = Gtk::manage(new tweet::TweetList(container_, {}, std::move(listOptions)));
  list_->addTrailingSliver(stateSliver_);
  stateSliver_.show();
  // Added after the state sliver, so loading and end messages stand between the tweets and these
  // widgets.
  for (Gtk::Widget* sliver : options_.endSlivers) {
    list_->addTrailingSliver(*sliver);
    sliver->show();
  }

  direction_ = std::make_unique<ulo::ScrollDirectionListener>(*list_);
  number_ = Gtk::manage(new ulo::AnimatedNumber(*theme_, 1, [locale = l10n::globalLocalizations().defaultLocale()](long long n) { return compactCount(n, locale); }));
  const int margin = px(options_.scrollToTopOffset.value_or(spacing.base));
  scrollToTop_ = std::make_unique<ulo::ScrollToTop>(*list_, direction_.get(), margin, 16, number_);

  // The refresh indicator: a spinner on a card, sliding down from the top edge while a refresh runs.
  auto* spinnerCard = Gtk::manage(new Gtk::Box());
  spinnerCard->get_style_context()->add_class("card-button");
  spinnerCard->get_style_context()->add_class("refresh-indicator");
  spinnerCard->set_border_width(static_cast<guint>(px(spacing.small)));
  spinnerCard->pack_start(refreshSpinner_, Gtk::PACK_SHRINK);
  refreshSpinner_.set_size_request(20, 20);
  refreshRevealer_.add(*spinnerCard);
  refreshRevealer_.set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_DOWN);
  refreshRevealer_.set_halign(Gtk::ALIGN_CENTER);
  refreshRevealer_.set_valign(Gtk::ALIGN_START);
  refreshRevealer_.set_margin_top(px(options_.refreshIndicatorOffset.value_or(0) + spacing.small));
  refreshRevealer_.set_reveal_child(false);
  refreshRevealer_.show_all();
  scrollToTop_->add_overlay(refreshRevealer_);
  // Lets pointer events through to the list beneath the indicator.
  scrollToTop_->set_overlay_pass_through(refreshRevealer_, true);
  list_->signal_edge_overshot().connect([this](Gtk::PositionType position) {
    if (position == Gtk::POS_TOP) startRefresh();
  });

  pack_start(*scrollToTop_, Gtk::PACK_EXPAND_WIDGET);
  scrollToTop_->show();
  list_->show();

  // showContent() turns this on and off through setListen(), so it has to exist before the first
  // onState() below.
  loadMore_ = std::make_unique<ulo::LoadMoreListener>(
      *list_, [this]() { return source_.notifier().loadOlder(); }, false);

  // With data at hand the whole first showing waits until one frame is drawn. Without data the
  // state is shown right away, but showLoading() is held back until `drawn_` is set.
  if (options_.loadedAfterFirstFrame) {
    pendingFirst_ = source_.state().data() != nullptr;
    firstDraw_ = signal_draw().connect(
        [this](const Cairo::RefPtr<Cairo::Context>&) {
          // Only the first draw counts, so the handler cuts its own connection.
          firstDraw_.disconnect();
          // Ahead of the idles of the default priority, which wait behind every redraw.
          Glib::signal_idle().connect_once(
              [this, alive = std::weak_ptr<int>(alive_)] {
                if (alive.expired()) return;
                drawn_ = true;
                if (pendingFirst_) {
                  pendingFirst_ = false;
                  // Nothing was pending, so onState() already ran in the constructor while
                  // `drawn_` was false and left the loading area empty. It is filled now if the
                  // timeline is still loading.
                  onState(source_.state(), true);
                } else if (content_.body == TimelineBody::loading) {
                  showLoading();
                }
              },
              Glib::PRIORITY_HIGH_IDLE);
          return false;
        },
        true);
  } else {
    drawn_ = true;
  }
  // Comes before the subscription, so that no later change can take the place of the showing
  // marked as first, the one that restores the reading place.
  if (!pendingFirst_) onState(source_.state(), true);
  subscription_ = source_.listen([this](const timeline::TimelineState& next) {
    if (!pendingFirst_) onState(next, false);  // else the first showing reads the newest state
  });
}

TimelineView::~TimelineView() {
  // This idle captures `this` without looking at `alive_`, so it has to be disconnected by hand.
  pendingIndex_.disconnect();
  firstDraw_.disconnect();
  // A view that ends on a loading, error or empty screen leaves the place saved earlier as it was.
  if (!options_.listKey.empty() && list_ != nullptr && content_.body == TimelineBody::list && list_->count() > 0) {
    (*container_.read(listOffsetsProvider))[options_.listKey] = list_->offset();
  }
}

// The first showing only restores the reading place; stopping a scroll and opening at the end are
// left to later states.
void TimelineView::onState(const timeline::TimelineState& state, bool first) {
  showContent(state);
  if (first) {
    // Back on a timeline shown before: its last reading place.
    if (!options_.listKey.empty() && content_.body == TimelineBody::list && list_->count() > 0) {
      if (auto offset = savedListOffset(container_, options_.listKey)) {
        later(alive_, [this, at = *offset] {
          // The offset only makes sense against laid-out tweets, so layout is forced right before
          // the jump.
          list_->layoutNow();
          list_->jumpTo(at);
        });
      }
    }
    return;
  }
  // With "scroll_speed" 0 new data stops a running scroll where it is, so the list does not run off.
  const auto scrollSpeed = container_.read(preferencesProvider(std::nullopt)).getInt("scroll_speed", 0);
  if (scrollSpeed == 0 && direction_->direction() != ulo::ScrollDirection::idle && list_->get_realized()) {
    // Jumping to the present position ends the motion. The clamp brings an overshot position back
    // into range, so -30 becomes 0.
    const ulo::ScrollMetrics m = list_->metrics();
    list_->jumpTo(std::clamp(m.pixels, 0.0, m.maxScrollExtent));
  }
  // A restored position brings back the older tweets above the one read last: open at the end.
  if (state.scrollToEnd()) {
    // An idle turn and then at least 10 ms pass before the extent is read, since cards may be
    // built on a later turn. Both steps check `alive_` again.
    later(alive_, [this] {
      later(alive_, [this] {
        list_->layoutNow();
        list_->jumpTo(list_->metrics().maxScrollExtent);
      }, 10);
    });
  }
}

void TimelineView::showContent(const timeline::TimelineState& state) {
  const auto& notifier = source_.notifier();
  const TimelineContent next = timelineContentFor(state, notifier.filter().has_value(),
                                                  static_cast<bool>(options_.onChangeFilter), S::current().errorLoading());
  const bool listShown = next.body == TimelineBody::list;
  // Runs ahead of the early return below: new tweets often give an equal `next`, and the list must
  // still get them. Every other body empties the list, so no old tweets stand beside the message.
  list_->updateTweets(listShown ? state.tweets() : std::vector<data::LegacyTweetData>{});
  loadMore_->setListen(next.loadMore);
  if (contentShown_ && next == content_) return;
  // Body and end alone decide which widgets stand in the state area. When both are unchanged the
  // new value is stored and the widgets stay.
  const bool sameState = contentShown_ && next.body == content_.body && next.end == content_.end;
  // Another screen (loading, error, nothing found, the tweets) fades in; the first one shown stands at once.
  if (contentShown_ && next.body != content_.body) {
    fade_.setWidget(list_);
    fade_.run(0, 1, std::chrono::duration_cast<std::chrono::milliseconds>(
                        ulo::UloAnimationThemeExtension::animation(*theme_).short_),
              [this](double v) { list_->set_opacity(v); });
  }
  content_ = next;
  contentShown_ = true;
  if (sameState) return;

  // These widgets are created without Gtk::manage, so removing one does not free it and the delete
  // has to follow. get_children() returns a vector of its own, which the removal does not disturb.
  for (Gtk::Widget* child : stateSliver_.get_children()) stateSliver_.remove(*child), delete child;
  Gtk::Widget* shown = nullptr;
  bool fill = true;
  switch (next.body) {
    // Returns early because showLoading() packs its own widget. Before the first frame the area
    // stays empty, and the idle set up in the constructor fills it.
    case TimelineBody::loading:
      list_->setTrailingFill(stateSliver_, false);
      if (drawn_) showLoading();
      return;
    case TimelineBody::error:
      shown = new ulo::LoadingError(*theme_, next.message, [this] {
        // Set to idle before the reload starts, not when its result arrives.
        direction_->set(ulo::ScrollDirection::idle);
        tasks_.fireAndForget(source_.notifier().load(true));
      });
      break;
    case TimelineBody::noData:
      // The empty third argument means that no retry is passed; the filter callback goes along
      // only when the content offers it.
      shown = new ulo::LoadingError(*theme_, next.message, {},
                                    next.offerChangeFilter ? options_.onChangeFilter : std::function<void()>{});
      break;
    case TimelineBody::list:
      if (next.end == TimelineEnd::noMoreTweets) {
        shown = new ulo::InfoMessage(*theme_, "", next.message);
      } else if (next.end == TimelineEnd::loadingOlder) {
        auto* box = new Gtk::Box(Gtk::ORIENTATION_VERTICAL);
        box->pack_start(*ulo::loadingIndicator(*theme_), Gtk::PACK_SHRINK);
        box->pack_start(*ulo::verticalSpacer(*theme_), Gtk::PACK_SHRINK);
        shown = box;
        // The spinner for older tweets gets no fill, unlike the message at the end of the list.
        fill = false;
      }
      break;
  }
  if (shown != nullptr) {
    stateSliver_.pack_start(*shown, Gtk::PACK_EXPAND_WIDGET);
    shown->show_all();
  }
  list_->setTrailingFill(stateSliver_, fill && shown != nullptr);
}

// Called from showContent() and from the first-frame idle. The check makes a second call do
// nothing instead of stacking two loading widgets.
void TimelineView::showLoading() {
  if (!stateSliver_.get_children().empty()) return;
  auto* box = new Gtk::Box(Gtk::ORIENTATION_VERTICAL);  // not managed: the state sliver deletes what it shows
  box->pack_start(*ulo::verticalSpacer(*theme_), Gtk::PACK_SHRINK);
  box->pack_start(*ulo::tweetListLoadingSliver(*theme_), Gtk::PACK_SHRINK);
  stateSliver_.pack_start(*box, Gtk::PACK_EXPAND_WIDGET);
  box->show_all();
}

// The list holds two items per tweet, so items 6 and 7 both give index 3, which the button shows
// as 4.
void TimelineView::onLayoutFinished(std::size_t firstItem) {
  const auto index = static_cast<long long>(firstItem / 2);
  const timeline::TimelineState& state = source_.state();
  const auto& tweets = list_->tweets();
  // The index comes from the layout pass and is checked against the tweets held now, so a position
  // past the last tweet is ignored.
  if (tweets.empty() || static_cast<std::size_t>(index) >= tweets.size()) return;
  // Every pass reports its own tweet a second later; a seen-tweets report is cheap and must not be lost.
  later(alive_, [this, tweet = tweets[static_cast<std::size_t>(index)], top = state.topCursor(),
                 bottom = state.bottomCursor()] {
    // Tweet and cursors were copied when the layout pass ended, so the report is about what was
    // visible then, even if the list has changed since.
    if (options_.onVisibleTweetChanged) options_.onVisibleTweetChanged(tweet, top, bottom);
  }, 1000);
  // One waiting idle is enough for several passes, because it asks the list for the index itself.
  if (index == newestVisibleIndex_ || pendingIndex_.connected()) return;
  // Never rebuild during layout: the count follows on the next turn.
  pendingIndex_ = Glib::signal_idle().connect([this] {
    // Read afresh and not taken from `firstItem`, which may be out of date by now. With nothing
    // laid out the index falls back to 0 and the number to 1.
    const auto first = list_->firstLaidOutIndex();
    newestVisibleIndex_ = first ? static_cast<long long>(*first / 2) : 0;
    number_->setNumber(newestVisibleIndex_ + 1);
    // Returning false removes the idle, so that connected() lets the next change through.
    return false;
  });
}

async::Task<void> TimelineView::refresh() {
  direction_->set(ulo::ScrollDirection::idle);
  refreshing_ = true;
  refreshRevealer_.set_reveal_child(true);
  refreshSpinner_.start();
  // Taken before the await as a local of the coroutine: once the view is gone, `alive_` itself can
  // no longer be read.
  std::weak_ptr<int> alive = alive_;
  timeline::TimelineNotifier& notifier = source_.notifier();
  co_await notifier.load(false);
  if (alive.expired()) co_return;
  refreshing_ = false;
  refreshSpinner_.stop();
  refreshRevealer_.set_reveal_child(false);
}

// Pulling on at the top edge can report several overshoots; while `refreshing_` is set they start
// no second load.
void TimelineView::startRefresh() {
  if (refreshing_) return;
  tasks_.fireAndForget(refresh());
}

// Ctrl+Home is used up here by returning true; other keys go on to the base class.
bool TimelineView::on_key_press_event(GdkEventKey* event) {
  const bool ctrl = (event->state & GDK_CONTROL_MASK) != 0;
  if (event->keyval == GDK_KEY_Home && ctrl) {
    scrollToTop_->scrollToTop();
    return true;
  }
  return Gtk::Box::on_key_press_event(event);
}

}  // namespace murmel::timeline_view
