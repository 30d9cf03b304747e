#pragma once
// The rows of buttons above a timeline: refresh (enabled while the timeline shows tweets), the list /
// grid switch of home tabs, the local search in the downloaded copy (own tweets, likes and bookmarks)
// and the list's members. Each row is padded by the base spacing at the start, the top and the end.

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <string>

#include "murmel/data/user_data.h"
#include "murmel/state/container.h"
#include "murmel/timeline_view/timeline_view.h"
#include "ulo/theme/theme_data.h"

namespace murmel::timeline_view {

// A card button with the refresh icon that reloads a timeline from its newest tweet.
class RefreshButton : public Gtk::Button {
 public:
  RefreshButton(const ulo::ThemeData& theme, TimelineSource source, bool disorderedTimeline);

 protected:
  void on_clicked() override;

 private:
  void follow(const timeline::TimelineState& state);
  TimelineSource source_;
  bool disordered_;
  state::Subscription subscription_;
  async::TaskScope tasks_;
};

enum class LocalCollection { myTweets, myLikes, bookMarks };

// "please download all my tweets first" ... : the toast of a search in an empty downloaded copy.
[[nodiscard]] const char* emptyCollectionToast(LocalCollection collection);

// Refresh, the filter button in the middle, the grid switch at the far end. `onSwitchShowModel` empty:
// flips "mediaTiled"; `onChangeFilter` empty: no filter button.
[[nodiscard]] Gtk::Widget* homeTimelineTopActions(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                                  TimelineSource source, bool disorderedTimeline,
                                                  std::function<void()> onSwitchShowModel,
                                                  std::function<void()> onChangeFilter = {});
[[nodiscard]] Gtk::Widget* mentionsTimelineTopActions(const ulo::ThemeData& theme, TimelineSource source);
// Refresh, the filter button when `onChangeFilter` is given, and the local search when `user` is the
// signed-in user.
[[nodiscard]] Gtk::Widget* userTimelineTopActions(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                                  TimelineSource source, const data::UserData& user,
                                                  LocalCollection collection, std::function<void()> onChangeFilter = {});
// Refresh, then the members button ("list_members") and the filter button when `onChangeFilter` is given.
[[nodiscard]] Gtk::Widget* listTimelineTopActions(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                                  TimelineSource source, const std::string& listId,
                                                  const std::string& listName, std::function<void()> onChangeFilter = {});

}  // namespace murmel::timeline_view
