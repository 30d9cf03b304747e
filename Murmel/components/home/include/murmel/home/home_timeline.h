#pragma once
// The page of one home tab: which timeline it shows and with what room around it. makeHomeTimelinePage is
// the one place that turns it into a view (the shared timeline views), so the tabs do not depend on how
// a timeline is drawn.

#include <gtkmm/widget.h>

#include <functional>
#include <string>

#include "murmel/state/container.h"
#include "ulo/theme/theme_data.h"

namespace murmel::home {

enum class HomeTimelineKind { home, following, list, bookmarks, myTweets, myLikes };

struct HomeTimelineRequest {
  HomeTimelineKind kind = HomeTimelineKind::home;
  std::string id;    // the list id (list)
  std::string name;  // the list's name
  bool mediaModel = false;
  double topPadding = 0;     // room for the home app bar above the first tweet
  double bottomPadding = 0;  // and below the last one
  std::function<void()> onSwitchShowModel;  // the tab's list / grid switch
};

// A new managed widget.
[[nodiscard]] Gtk::Widget* makeHomeTimelinePage(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                                const HomeTimelineRequest& request);

}  // namespace murmel::home
