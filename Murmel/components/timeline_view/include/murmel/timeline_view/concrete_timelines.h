#pragma once
// The timelines of the service on screen: each builds one TimelineView (or, in media mode, the media
// grid) with its provider, its list key, its paddings and its row of top actions, and decides who starts
// the first load (home, following, mentions and a user's tweets after their first frame; the others'
// notifiers load when they are created). A user's tweets and likes and the bookmarks end with the room of
// the home app bar when it sits at the bottom, wherever they are shown; the mentions page keeps its room at
// the top when it sits there, and lifts its scroll-to-top button over it at the bottom.
//
//   HomeTimelineOptions o;
//   o.topPadding = homeBarHeight;        // the home page's bar floats above
//   o.onSwitchShowModel = [&] { ... };   // the tab's list / grid switch (empty: flips "mediaTiled")
//   auto* home = Gtk::make_managed<HomeTimeline>(container, theme, o);
//   auto* list = Gtk::make_managed<ListTimeline>(container, theme, listId, listName, o);

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>

#include "murmel/data/user_data.h"
#include "murmel/state/container.h"
#include "murmel/timeline_view/timeline_view.h"
#include "ulo/theme/theme_data.h"

namespace murmel::timeline_view {

// What the home tabs hand to their timelines.
struct HomeTimelineOptions {
  HomeTimelineOptions() = default;
  double refreshOffset = 0;
  std::optional<double> scrollToTopOffset;
  bool showMediaModel = false;  // the tab shows the media grid instead of the tweets
  double topPadding = 0;        // space for the home page's bar above the content
  double bottomPadding = 0;     // space for the home page's bar below the content
  // The tab's list / grid switch of the top-action row; empty: the switch flips "mediaTiled".
  std::function<void()> onSwitchShowModel;
};

// A timeline's view (the tweets or the media grid) that starts its first load once it is first shown
// (before that frame is drawn), or never when its notifier loads by itself. When another account signs
// in, its timeline was made anew for that account, and a view that has loaded loads it again.
class ConcreteTimeline : public Gtk::Box {
 public:
  // The tweet view; null in media mode.
  [[nodiscard]] TimelineView* timelineView() const { return timelineView_; }
  [[nodiscard]] Gtk::Widget* content() const { return content_; }

 protected:
  ConcreteTimeline();
  ~ConcreteTimeline() override;
  // `content` (managed) fills the box; `firstLoad` runs once, when the box is first shown, and again for
  // each account signed in after that.
  void setContent(state::ProviderContainer& container, Gtk::Widget* content, TimelineView* timelineView,
                  std::function<async::Task<void>()> firstLoad);
  void on_map() override;
  async::TaskScope& tasks() { return tasks_; }

 private:
  Gtk::Widget* content_ = nullptr;
  TimelineView* timelineView_ = nullptr;
  std::function<async::Task<void>()> firstLoad_;
  void startLoad();

  bool loaded_ = false;
  sigc::connection firstLoadStart_;
  state::Subscription account_;
  async::TaskScope tasks_;
};

class HomeTimeline : public ConcreteTimeline {
 public:
  HomeTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme, HomeTimelineOptions options = {});
};

class FollowingTimeline : public ConcreteTimeline {
 public:
  FollowingTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme, HomeTimelineOptions options = {});
};

class ListTimeline : public ConcreteTimeline {
 public:
  ListTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme, std::string listId,
               std::string listName, HomeTimelineOptions options = {});
};

class UserTimeline : public ConcreteTimeline {
 public:
  UserTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme, data::UserData user);
};

class UserMediaTimeline : public ConcreteTimeline {
 public:
  UserMediaTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme, data::UserData user);
};

class UserRepliesTimeline : public ConcreteTimeline {
 public:
  UserRepliesTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme, data::UserData user);
};

class LikesTimeline : public ConcreteTimeline {
 public:
  LikesTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme, data::UserData user);
};

// The signed-in user's bookmarks; empty while nobody is signed in.
class BookMarksTimeline : public ConcreteTimeline {
 public:
  BookMarksTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme);
};

// The mentions page: its own scaffold around the mentions timeline; marks the mentions seen.
class MentionsTimeline : public ConcreteTimeline {
 public:
  MentionsTimeline(state::ProviderContainer& container, const ulo::ThemeData& theme);
};

// The page of one list (route "list_timeline").
class ListTimelinePage : public Gtk::Box {
 public:
  ListTimelinePage(state::ProviderContainer& container, const ulo::ThemeData& theme, std::string listId,
                   std::string listName);
};

}  // namespace murmel::timeline_view
