#include "murmel/home/home_timeline.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/overlay.h>

#include <memory>

#include "murmel/timeline/offline_timelines.h"
#include "murmel/timeline/timelines.h"
#include "murmel/tweet/tweet_list.h"
#include "ulo/sliver/load_more.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/widgets/shared_views.h"

namespace murmel::home {
namespace {

using timeline::TimelineNotifier;
using timeline::TimelineState;

int px(double v) { return static_cast<int>(v + 0.5); }

// The provider of a request's timeline, as the two things the page needs of it.
struct TimelineSource {
  std::function<state::Subscription(std::function<void(const TimelineState&)>)> listen;
  std::function<TimelineNotifier&()> notifier;
  bool loadAfterFirstFrame = false;  // the home and following timelines wait for the page's first frame
};

template <typename Provider>
TimelineSource sourceOf(state::ProviderContainer& container, const Provider& provider, bool loadAfterFirstFrame) {
  return {[&container, provider](std::function<void(const TimelineState&)> show) {
            return container.listen(provider, std::move(show), true);
          },
          [&container, provider]() -> TimelineNotifier& { return container.read(provider.notifier()); },
          loadAfterFirstFrame};
}

TimelineSource sourceFor(state::ProviderContainer& container, const HomeTimelineRequest& request) {
  switch (request.kind) {
    case HomeTimelineKind::home: return sourceOf(container, timeline::homeTimelineProvider, true);
    case HomeTimelineKind::following: return sourceOf(container, timeline::followingTimelineProvider, true);
    case HomeTimelineKind::list: return sourceOf(container, timeline::listTimelineProvider(request.id), false);
    case HomeTimelineKind::bookmarks: return sourceOf(container, timeline::bookMarksTimelineProvider(request.id), false);
    case HomeTimelineKind::myTweets: return sourceOf(container, timeline::userTimelineProvider(request.id), false);
    case HomeTimelineKind::myLikes: return sourceOf(container, timeline::likesTimelineProvider(request.id), false);
  }
  return sourceOf(container, timeline::homeTimelineProvider, true);
}

class TweetListTimelinePage : public Gtk::Box {
 public:
  TweetListTimelinePage(state::ProviderContainer& container, const ulo::ThemeData& theme, const HomeTimelineRequest& request)
      : container_(container), theme_(theme), source_(sourceFor(container, request)) {
    set_name("home-timeline");
    tweet::TweetListOptions options;
    options.card.theme = &theme_;
    list_ = Gtk::make_managed<tweet::TweetList>(container_, std::vector<data::LegacyTweetData>{}, options);
    list_->set_name("home-timeline-list");
    top_.set_size_request(-1, px(request.topPadding));
    bottom_.set_size_request(-1, px(request.bottomPadding));
    list_->addLeadingSliver(top_);
    list_->addTrailingSliver(end_);
    list_->addTrailingSliver(bottom_);
    direction_ = std::make_unique<ulo::ScrollDirectionListener>(*list_);
    const auto& spacing = ulo::UloSpacingThemeExtension::spacing(theme_);
    auto* frame = Gtk::make_managed<ulo::ScrollToTop>(*list_, direction_.get(),
                                                      px(spacing.base + request.bottomPadding), 20);
    pack_start(*frame, Gtk::PACK_EXPAND_WIDGET);
    show_all();

    TimelineNotifier* notifier = &source_.notifier();
    loadMore_ = std::make_unique<ulo::LoadMoreListener>(*list_, [notifier] { return notifier->loadOlder(); }, false);
    subscription_ = source_.listen([this](const TimelineState& state) { show(state); });
    if (source_.loadAfterFirstFrame) {
      firstFrame_ = Glib::signal_idle().connect([this, notifier] {
        if (notifier->state().isInitial()) {
          notifier->tasks().fireAndForget(notifier->loadInitial());
        }
        return false;
      });
    }
  }

  ~TweetListTimelinePage() override {
    firstFrame_.disconnect();
    loadMore_.reset();
    subscription_.close();
  }

 private:
  void setEnd(Gtk::Widget* widget, bool fill) {
    for (Gtk::Widget* child : end_.get_children()) end_.remove(*child);
    if (widget != nullptr) {
      end_.pack_start(*widget, Gtk::PACK_EXPAND_WIDGET);
      widget->show_all();
    }
    list_->setTrailingFill(end_, fill);
  }

  void show(const TimelineState& state) {
    const auto& next = state.tweets();
    const auto& shown = list_->tweets();
    const bool extends = next.size() >= shown.size() &&
                         std::equal(shown.begin(), shown.end(), next.begin(), [](const auto& a, const auto& b) { return a.id == b.id; });
    if (!extends) {
      list_->setTweets(next);
    } else if (next.size() > shown.size()) {
      list_->addTweets(std::vector<data::LegacyTweetData>(next.begin() + static_cast<std::ptrdiff_t>(shown.size()), next.end()));
    }
    TimelineNotifier* notifier = &source_.notifier();
    if (state.isInitial() || state.isLoading()) {
      setEnd(ulo::loadingShimmer(theme_, ulo::PlaceholderKind::tweet, 4), false);
    } else if (state.isLoadingMore()) {
      setEnd(ulo::loadingIndicator(theme_), false);
    } else if (state.isNoData()) {
      setEnd(Gtk::make_managed<ulo::InfoMessage>(theme_, "No tweets", "Nothing to show here yet"), true);
    } else if (state.isError()) {
      setEnd(Gtk::make_managed<ulo::LoadingError>(theme_, "Could not load the tweets",
                                                  [notifier] { notifier->tasks().fireAndForget(notifier->load(true)); }),
             true);
    } else {
      setEnd(nullptr, false);
    }
    loadMore_->setListen(state.canLoadMore());
  }

  state::ProviderContainer& container_;
  const ulo::ThemeData& theme_;
  TimelineSource source_;
  tweet::TweetList* list_ = nullptr;
  Gtk::Box top_, bottom_;
  Gtk::Box end_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<ulo::ScrollDirectionListener> direction_;
  std::unique_ptr<ulo::LoadMoreListener> loadMore_;
  state::Subscription subscription_;
  sigc::connection firstFrame_;
};

}  // namespace

Gtk::Widget* makeHomeTimelinePage(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                  const HomeTimelineRequest& request) {
  return Gtk::make_managed<TweetListTimelinePage>(container, theme, request);
}

}  // namespace murmel::home
