#include "murmel/home/home_timeline.h"

#include <gtkmm/box.h>

#include "murmel/timeline_view/concrete_timelines.h"
#include "murmel/timeline_view/my_pages.h"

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
    case HomeTimelineKind::bookmarks: return Gtk::make_managed<BookMarksTimeline>(container, theme);
    // The own pages with their bar and its download-all action, each for the signed-in user (an empty
    // page while nobody is).
    case HomeTimelineKind::myTweets: return myTweetsPage(container, theme);
    case HomeTimelineKind::myLikes: return myLikesPage(container, theme);
  }
  return Gtk::make_managed<Gtk::Box>();
}

}  // namespace murmel::home
