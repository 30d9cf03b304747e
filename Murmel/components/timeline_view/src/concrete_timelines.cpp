#include "murmel/timeline_view/concrete_timelines.h"

#include "murmel/app_router/routes.h"
#include "murmel/app_router/signed_in.h"
#include "murmel/home/home_layout.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/startup/startup_trace.h"
#include "murmel/timeline/offline_timelines.h"
#include "murmel/timeline/timelines.h"
#include "murmel/timeline_view/media_timeline_view.h"
#include "murmel/timeline_view/top_actions.h"
#include "murmel/tweet/tweet_delegates.h"
#include "ulo/widgets/page_frame.h"

namespace murmel::timeline_view {
namespace {

// An empty sliver of a fixed height (the paddings around a timeline).
Gtk::Widget* padding(double height) {
  auto* box = Gtk::manage(new Gtk::Box());
  box->set_size_request(-1, static_cast<int>(height + 0.5));
  box->show();
  return box;
}

void push(state::ProviderContainer& container, const std::string& name, router::PathParameters path = {},
          router::QueryParameters query = {}, std::any extra = {}) {
  (void)container.read(routerProvider())->pushNamed(name, std::move(path), std::move(query), std::move(extra));
}

// The home tabs' timelines: the tweets, or in media mode the grid, with the home paddings and top actions.
struct HomeStyle {
  Gtk::Widget* content = nullptr;
  TimelineView* view = nullptr;
};

HomeStyle homeStyle(state::ProviderContainer& container, const ulo::ThemeData& theme, TimelineSource source,
                    const HomeTimelineOptions& o, Gtk::Widget* topActions, std::vector<Gtk::Widget*> extraTop,
                    TimelineViewOptions viewOptions) {
  std::vector<Gtk::Widget*> begin{padding(o.topPadding)};
  for (Gtk::Widget* w : extraTop) begin.push_back(w);
  begin.push_back(topActions);
  std::vector<Gtk::Widget*> end{padding(o.bottomPadding)};
  if (o.showMediaModel) {
    auto* grid = Gtk::manage(new MediaTimeline(container, theme, std::move(source), o.scrollToTopOffset, begin, end));
    return {grid, nullptr};
  }
  viewOptions.beginSlivers = std::move(begin);
  viewOptions.endSlivers = std::move(end);
  viewOptions.refreshIndicatorOffset = o.refreshOffset;
  viewOptions.scrollToTopOffset = o.scrollToTopOffset;
  auto* view = Gtk::manage(new TimelineView(container, theme, std::move(source), std::move(viewOptions)));
  return {view, view};
}

}  // namespace

ConcreteTimeline::ConcreteTimeline() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {}

ConcreteTimeline::~ConcreteTimeline() { firstLoadStart_.disconnect(); }

void ConcreteTimeline::setContent(state::ProviderContainer& container, Gtk::Widget* content,
                                  TimelineView* timelineView, std::function<async::Task<void>()> firstLoad) {
  content_ = content;
  timelineView_ = timelineView;
  firstLoad_ = std::move(firstLoad);
  pack_start(*content_, Gtk::PACK_EXPAND_WIDGET);
  content_->show();
  if (!firstLoad_) return;  // the notifier made for the new account loads by itself
  account_ = container.listen(signedInAccountProvider, [this](const std::string& account) {
    // Signed out, or a sign-in under way: nothing to ask the service for until the account is known.
    if (account.empty() || !loaded_) return;
    if (get_mapped()) {
      startLoad();
    } else {
      loaded_ = false;  // off screen: it loads when it is shown again
    }
  });
}

void ConcreteTimeline::on_map() {
  Gtk::Box::on_map();
  if (loaded_ || !firstLoad_) return;
  loaded_ = true;
  startLoad();
}

void ConcreteTimeline::startLoad() {
  firstLoadStart_.disconnect();
  // Out of the map itself (the loading state rebuilds the content), but ahead of the next frame: an idle
  // of the default priority waits behind every redraw and animation tick of the start, and the request
  // is what the page waits for. The placeholders show while it is under way.
  firstLoadStart_ = Glib::signal_idle().connect(
      [this] {
        tasks_.fireAndForget(firstLoad_());
        return false;
      },
      Glib::PRIORITY_HIGH_IDLE);
}

HomeTimeline::HomeTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme, HomeTimelineOptions o) {
  auto source = timelineSource(container, timeline::homeTimelineProvider);
  TimelineViewOptions v;
  v.listKey = "home_timeline";
  v.onChangeFilter = [&container] { push(container, "home_timeline_filter"); };
  auto onChangeFilter = v.onChangeFilter;
  // The next home request tells the service which tweets were seen.
  v.onVisibleTweetChanged = [&container](const data::LegacyTweetData& tweet, const std::string&, const std::string&) {
    container.read(timeline::homeTimelineProvider.notifier()).addVisibleTweetIds(tweet.id);
  };
  auto top = homeTimelineTopActions(container, theme, source, true, o.onSwitchShowModel, std::move(onChangeFilter));
  auto built = homeStyle(container, theme, source, o, top, {}, std::move(v));
  setContent(container, built.content, built.view, [source] {
    markStartupMilestone("home timeline load");
    return source.notifier().loadInitial(true);
  });
}

FollowingTimeline::FollowingTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                     HomeTimelineOptions o) {
  auto source = timelineSource(container, timeline::followingTimelineProvider);
  TimelineViewOptions v;
  v.listKey = "following_timeline";
  // The following timeline has no filter page of its own: it shares the home timeline's.
  v.onChangeFilter = [&container] { push(container, "home_timeline_filter"); };
  auto top = homeTimelineTopActions(container, theme, source, false, o.onSwitchShowModel);
  auto built = homeStyle(container, theme, source, o, top, {}, std::move(v));
  setContent(container, built.content, built.view, [source] { return source.notifier().loadInitial(); });
}

ListTimeline::ListTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme, std::string listId,
                           std::string listName, HomeTimelineOptions o) {
  auto source = timelineSource(container, timeline::listTimelineProvider(listId));
  TimelineViewOptions v;
  v.listKey = "list_timeline_" + listId;
  v.loadedAfterFirstFrame = true;  // a list seen moments ago is still loaded
  v.onChangeFilter = [&container, listId, listName] {
    push(container, "list_timeline_filter", {{"listId", listId}}, {{"name", listName}});
  };
  Gtk::Widget* top = o.showMediaModel
                         ? homeTimelineTopActions(container, theme, source, false, o.onSwitchShowModel, v.onChangeFilter)
                         : listTimelineTopActions(container, theme, source, listId, listName, v.onChangeFilter);
  // A list's tweets sit under the home bar's space twice (its own tab row takes the second); its grid once.
  // Its end keeps the bar's room too, or its last tweets could not be scrolled out from under the bar.
  std::vector<Gtk::Widget*> secondTop;
  if (!o.showMediaModel) secondTop.push_back(padding(o.topPadding));
  auto built = homeStyle(container, theme, source, o, top, std::move(secondTop), std::move(v));
  setContent(container, built.content, built.view, nullptr);
}

namespace {

// A desktop window has no system inset at its foot: lists that keep only that room end at their last row.
constexpr double kBottomInset = 0;

// `height` of room, or nothing at all where there is none (GTK gives an empty box a pixel all the same).
std::vector<Gtk::Widget*> room(double height) {
  if (height <= 0) return {};
  return {padding(height)};
}

TimelineView* plainTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme, TimelineSource source,
                            std::string listKey, std::vector<Gtk::Widget*> begin, double bottom,
                            std::function<void()> onChangeFilter, TimelineViewOptions v = {}) {
  v.listKey = std::move(listKey);
  v.beginSlivers = std::move(begin);
  v.endSlivers = room(bottom);
  v.onChangeFilter = std::move(onChangeFilter);
  return Gtk::manage(new TimelineView(container, theme, std::move(source), std::move(v)));
}

// The room below a user's tweets and likes and the bookmarks: the home bar's when it sits at the bottom.
double homeBottom(state::ProviderContainer& container, const ulo::ThemeData& theme) {
  return home::homePaddingNow(container, theme).bottom;
}

std::function<void()> userFilter(state::ProviderContainer& container, const data::UserData& user) {
  return [&container, user] { push(container, "user_timeline_filter", {{"userId", user.id}}, {}, std::any(user)); };
}

}  // namespace

UserTimeline::UserTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme, data::UserData user) {
  auto source = timelineSource(container, timeline::userTimelineProvider(user.id));
  auto* top = userTimelineTopActions(container, theme, source, user, LocalCollection::myTweets,
                                     userFilter(container, user));
  auto* view = plainTimeline(container, theme, source, "user_timeline_" + user.id, {top},
                             homeBottom(container, theme), userFilter(container, user));
  setContent(container, view, view, [source] { return source.notifier().loadInitial(); });
}

UserMediaTimeline::UserMediaTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                     data::UserData user) {
  auto source = timelineSource(container, timeline::userMediaTimelineProvider(user.id));
  auto* view = plainTimeline(container, theme, source, "user_media_timeline_" + user.id, {}, kBottomInset,
                             userFilter(container, user));
  setContent(container, view, view, nullptr);
}

UserRepliesTimeline::UserRepliesTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                         data::UserData user) {
  auto source = timelineSource(container, timeline::userRepliesTimelineProvider(user.id));
  auto* view = plainTimeline(container, theme, source, "user_replies_timeline_" + user.id, {}, kBottomInset,
                             userFilter(container, user));
  setContent(container, view, view, nullptr);
}

LikesTimeline::LikesTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme, data::UserData user) {
  auto source = timelineSource(container, timeline::likesTimelineProvider(user.id));
  auto* top = userTimelineTopActions(container, theme, source, user, LocalCollection::myLikes);
  auto* view = plainTimeline(container, theme, source, "likes_timeline_" + user.id, {top},
                             homeBottom(container, theme), nullptr);
  setContent(container, view, view, nullptr);
}

BookMarksTimeline::BookMarksTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme) {
  const data::UserData* signedIn = container.read(signedInProvider).user();
  if (signedIn == nullptr) {
    setContent(container, Gtk::manage(new Gtk::Box()), nullptr, nullptr);
    return;
  }
  const data::UserData user = *signedIn;
  auto source = timelineSource(container, timeline::bookMarksTimelineProvider(user.id));
  auto* top = userTimelineTopActions(container, theme, source, user, LocalCollection::bookMarks);
  auto* view = plainTimeline(container, theme, source, "bookmarks_timeline_" + user.id, {top},
                             homeBottom(container, theme), nullptr);
  setContent(container, view, view, nullptr);
}

MentionsTimeline::MentionsTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme) {
  auto source = timelineSource(container, timeline::mentionsTimelineProvider);
  // The page keeps the home bar's room on the side the settings put the bar: under it at the top the
  // pull-to-refresh mark, over it at the bottom the scroll-to-top button.
  const home::HomeBarOffsets offsets = home::homeBarOffsetsNow(container, theme);
  TimelineViewOptions v;
  v.refreshIndicatorOffset = offsets.refresh;
  v.scrollToTopOffset = offsets.scrollToTop;
  std::vector<Gtk::Widget*> top = room(home::homePaddingNow(container, theme).top);
  top.push_back(mentionsTimelineTopActions(theme, source));
  auto* view = plainTimeline(container, theme, source, "mentions_timeline", std::move(top), kBottomInset, nullptr,
                             std::move(v));
  auto* scaffold = Gtk::manage(new ulo::BrindleScaffold(*view));
  setContent(container, scaffold, view, [&container]() -> async::Task<void> {
    // Only the mentions it already holds (opened again while its notifier is kept) count as seen: a first
    // load's mentions stay new until the page is opened again. A held timeline makes the load do nothing,
    // so marking them first is marking them as the load starts.
    container.read(timeline::mentionsTimelineProvider.notifier()).updateViewedMentions();
    co_await container.read(timeline::mentionsTimelineProvider.notifier()).loadInitial();
  });
}

ListTimelinePage::ListTimelinePage(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                   std::string listId, std::string listName)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  auto* timeline = Gtk::manage(new ListTimeline(container, theme, std::move(listId), std::move(listName)));
  auto* scaffold = Gtk::manage(new ulo::BrindleScaffold(*timeline));
  pack_start(*scaffold, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

}  // namespace murmel::timeline_view
