#include "murmel/home/home_timeline.h"

#include <gtkmm/box.h>

#include "murmel/timeline_view/concrete_timelines.h"

namespace murmel::home {

Gtk::Widget* makeHomeTimelinePage(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                  const HomeTimelineRequest& request) {
  using namespace timeline_view;
  HomeTimelineOptions options;
  options.showMediaModel = request.mediaModel;
  options.topPadding = request.topPadding;
  options.bottomPadding = request.bottomPadding;
  // The pull-to-refresh mark stands below a bar at the top; the scroll-to-top button above one at the bottom.
  options.refreshOffset = request.topPadding;
  if (request.bottomPadding > 0) options.scrollToTopOffset = request.bottomPadding;
  options.onSwitchShowModel = request.onSwitchShowModel;
  switch (request.kind) {
    case HomeTimelineKind::home: return Gtk::make_managed<HomeTimeline>(container, theme, options);
    case HomeTimelineKind::following: return Gtk::make_managed<FollowingTimeline>(container, theme, options);
    case HomeTimelineKind::list:
      return Gtk::make_managed<ListTimeline>(container, theme, request.id, request.name, options);
    case HomeTimelineKind::bookmarks: return Gtk::make_managed<BookMarksTimeline>(container, theme, request.bottomPadding);
    case HomeTimelineKind::myTweets:
      if (request.user) return Gtk::make_managed<UserTimeline>(container, theme, *request.user, request.bottomPadding);
      break;
    case HomeTimelineKind::myLikes:
      if (request.user) return Gtk::make_managed<LikesTimeline>(container, theme, *request.user, request.bottomPadding);
      break;
  }
  return Gtk::make_managed<Gtk::Box>();  // nobody signed in: nothing of theirs to show
}

}  // namespace murmel::home
