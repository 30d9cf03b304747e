#pragma once
// The signed-in user's own tweets, likes and bookmarks: each the matching timeline under an app bar
// whose one action downloads the whole history into the local copy that the row's search looks in.
// Opened only while a user is signed in.

#include <gtkmm/box.h>

#include <functional>
#include <string>

#include "murmel/state/container.h"
#include "murmel/timeline/offline_timelines.h"
#include "ulo/theme/theme_data.h"

namespace murmel::timeline_view {

class MyTimelinePage : public Gtk::Box {
 public:
  // `body` (managed) under the bar titled `title`; `onDownloadAll` downloads the history.
  MyTimelinePage(const ulo::ThemeData& theme, const std::string& title, Gtk::Widget& body,
                 std::function<void()> onDownloadAll);
  // The download-all action: the loading overlay stays up until the last page is stored.
  void downloadAll();

 private:
  std::function<void()> onDownloadAll_;
};

// The bookmark edition's home tabs show these pages too.
[[nodiscard]] Gtk::Widget* myTweetsPage(state::ProviderContainer& container, const ulo::ThemeData& theme);
[[nodiscard]] Gtk::Widget* myLikesPage(state::ProviderContainer& container, const ulo::ThemeData& theme);
[[nodiscard]] Gtk::Widget* bookMarkPage(state::ProviderContainer& container, const ulo::ThemeData& theme);

// Registers the timeline pages with the router: MyTweetsPage, MyLikesPage, BookMarkPage, MentionsTimeline,
// ListTimelinePage.
void registerTimelineScreens();

}  // namespace murmel::timeline_view
