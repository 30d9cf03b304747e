#pragma once
// TimelineView: the one view of a tweet timeline. It follows the timeline's state and shows the loading
// placeholders, the tweet list (older tweets loaded near its end, "no more tweets available" at the end of
// the history), "no tweets found" with "change filter", or "Error loading" with "retry". Around the list:
// refresh (the list pulled past its top), the scroll-to-top button with the count of tweets
// above the first one laid out, the jump to the end after a position restore, and the report of the first
// laid-out tweet one second after each layout pass. It never starts the first load: its owner does.
//
//   auto source = timelineView::source(container, timeline::homeTimelineProvider);
//   TimelineViewOptions o;
//   o.listKey = "home_timeline";
//   auto* view = Gtk::make_managed<TimelineView>(container, theme, source, std::move(o));

#include <gtkmm/box.h>
#include <gtkmm/revealer.h>
#include <gtkmm/spinner.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "murmel/async/task.h"
#include "murmel/state/container.h"
#include "murmel/state/notifier_source.h"
#include "murmel/timeline/timeline_notifier.h"
#include "murmel/timeline_view/timeline_content.h"
#include "murmel/tweet/tweet_list.h"
#include "ulo/sliver/load_more.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/shared_views.h"
#include "ulo/widgets/value_animation.h"

namespace murmel::timeline_view {

// A timeline provider seen through its state and notifier, whatever the notifier's type.
using TimelineSource = state::NotifierSource<timeline::TimelineState, timeline::TimelineNotifier>;

// The source of a provider of `container` (a StateNotifierProvider whose notifier is a TimelineNotifier).
template <class P>
[[nodiscard]] TimelineSource timelineSource(state::ProviderContainer& container, P provider) {
  return state::notifierSource<timeline::TimelineState, timeline::TimelineNotifier>(container, std::move(provider));
}

using VisibleTweetCallback =
    std::function<void(const data::LegacyTweetData& tweet, const std::string& topCursor, const std::string& bottomCursor)>;

struct TimelineViewOptions {
  TimelineViewOptions() = default;
  std::string listKey;                     // keeps this timeline's reading place while the program runs
  std::vector<Gtk::Widget*> beginSlivers;  // managed; above the content in every state
  std::vector<Gtk::Widget*> endSlivers;    // managed; below the content in every state
  std::optional<double> refreshIndicatorOffset;
  std::optional<double> scrollToTopOffset;
  std::function<void()> onChangeFilter;
  VisibleTweetCallback onVisibleTweetChanged;
  // Tweets already loaded when the view is made come on the turn after its first frame is painted: that
  // frame shows the slivers around them only, instead of building every card in view. So do the loading
  // placeholders of a timeline not yet loaded: they fade in from nothing, and that first frame painted
  // them unseen at the cost of every frame of their shimmer.
  bool loadedAfterFirstFrame = false;
};

class TimelineView : public Gtk::Box {
 public:
  TimelineView(state::ProviderContainer& container, const ulo::ThemeData& theme, TimelineSource source,
               TimelineViewOptions options = {});
  ~TimelineView() override;

  // Loads the newest tweets keeping the shown ones (the pull-to-refresh action); completes when loaded.
  async::Task<void> refresh();
  // The same, started here unless one runs.
  void startRefresh();

  [[nodiscard]] const TimelineContent& content() const { return content_; }
  // What comes before the content in every state (the room kept above it, the top actions).
  [[nodiscard]] const std::vector<Gtk::Widget*>& beginSlivers() const { return options_.beginSlivers; }
  // What follows the content in every state (the room kept below it).
  [[nodiscard]] const std::vector<Gtk::Widget*>& endSlivers() const { return options_.endSlivers; }
  [[nodiscard]] tweet::TweetList& list() { return *list_; }
  [[nodiscard]] ulo::ScrollDirectionListener& direction() { return *direction_; }
  [[nodiscard]] ulo::ScrollToTop& scrollToTop() { return *scrollToTop_; }
  // The number on the scroll-to-top button: the first laid-out tweet's position, counted from 1.
  [[nodiscard]] long long newTweetCount() const { return newestVisibleIndex_ + 1; }
  [[nodiscard]] bool refreshing() const { return refreshing_; }
  void setOnVisibleTweetChanged(VisibleTweetCallback callback) { options_.onVisibleTweetChanged = std::move(callback); }

 protected:
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  void onState(const timeline::TimelineState& state, bool first);
  void showContent(const timeline::TimelineState& state);
  void showLoading();
  void onLayoutFinished(std::size_t firstItem);

  state::ProviderContainer& container_;
  std::shared_ptr<const ulo::ThemeData> theme_;
  TimelineSource source_;
  TimelineViewOptions options_;
  TimelineContent content_;
  bool contentShown_ = false;
  tweet::TweetList* list_ = nullptr;
  Gtk::Box stateSliver_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<ulo::ScrollDirectionListener> direction_;
  std::unique_ptr<ulo::ScrollToTop> scrollToTop_;
  std::unique_ptr<ulo::LoadMoreListener> loadMore_;
  ulo::AnimatedNumber* number_ = nullptr;
  ulo::ValueAnimation fade_;  // the list fading in when it shows another screen
  Gtk::Revealer refreshRevealer_;
  Gtk::Spinner refreshSpinner_;
  long long newestVisibleIndex_ = 0;
  bool refreshing_ = false;
  state::Subscription subscription_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  async::TaskScope tasks_;
  sigc::connection pendingIndex_;
  sigc::connection firstDraw_;
  bool pendingFirst_ = false;  // the loaded tweets wait for the view's first frame
  bool drawn_ = false;         // the view's first frame is painted
};

// The reading place of each list key, kept while the program runs.
[[nodiscard]] std::optional<double> savedListOffset(state::ProviderContainer& container, const std::string& key);

}  // namespace murmel::timeline_view
