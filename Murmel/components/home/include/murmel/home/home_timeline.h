#pragma once
// The page of one home tab: which timeline it shows and with what room around it. makeHomeTimelinePage is
// the one place that turns it into a view, so the timeline view can change without touching the tabs.
//
// Until the shared timeline view exists this shows the tweets on the tweet list: placeholders while the
// first page loads, an error with "retry", a message when there is nothing, older pages when the reader
// nears the end, and the scroll-to-top button.

#include <gtkmm/widget.h>

#include <optional>
#include <string>

#include "murmel/state/container.h"
#include "ulo/theme/theme_data.h"

namespace murmel::home {

enum class HomeTimelineKind { home, following, list, bookmarks, myTweets, myLikes };

struct HomeTimelineRequest {
  HomeTimelineKind kind = HomeTimelineKind::home;
  std::string id;    // the list id (list), the signed-in user's id (bookmarks, my tweets, my likes)
  std::string name;  // the list's name
  bool mediaModel = false;
  double topPadding = 0;     // room for the home app bar above the first tweet
  double bottomPadding = 0;  // and below the last one
};

// A new managed widget.
[[nodiscard]] Gtk::Widget* makeHomeTimelinePage(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                                const HomeTimelineRequest& request);

}  // namespace murmel::home
