#pragma once
// The home pages of both editions. HomePage (full client): the "Home" app bar over the home tab view,
// whose pages are the drawer and one timeline per visible tab of the account's configuration (For You,
// Following, lists). HomePageTrove: no app bar; its tabs are the account's bookmarks, own tweets and
// likes (and lists), with the shorter drawer. Both follow their configuration as it changes. A back
// request (the mouse's back button) with nothing below home asks first: "press back again to exit
// murmel"; a second one within 5 s closes the window.

#include <gtkmm/box.h>

#include <chrono>

#include "murmel/home/home_tab_configuration.h"
#include "murmel/home/home_tab_view.h"
#include "murmel/async/task.h"
#include "murmel/router/router_view.h"
#include "murmel/state/container.h"
#include "murmel/settings/theme_providers.h"

namespace murmel::home {

// The list / grid switch of the home tab `id`: list, then two columns, then one column, then list again
// (with "mediaTiled" at its default); the tab is looked up when pressed.
void switchShowModel(state::ProviderContainer& container, const std::string& id);

class HomeDrawer;

class HomePage : public Gtk::Box, public router::BackRequestGuard {
 public:
  HomePage(state::ProviderContainer& container, bool trove);
  ~HomePage() override;

  [[nodiscard]] HomeTabView& tabView() { return *view_; }
  bool onBackRequest(bool canPop) override;

  static constexpr std::chrono::seconds kExitMessageDuration{4};
  static constexpr std::chrono::seconds kExitArmedFor{5};

 private:
  void show(const HomeTabConfiguration& configuration);
  void showTrove(const HomeTabConfigurationTrv& configuration);
  [[nodiscard]] HomeTabPage drawerPage();
  void traceFirstTimelineFrame();

  state::ProviderContainer& container_;
  ThemeReader theme_;  // the theme of the moment
  bool trove_;
  std::string userId_;  // whose timelines the pages show
  HomeSettings settings_;
  HomeTabView* view_ = nullptr;
  state::Subscription configuration_;
  state::Subscription homeTimeline_;
  state::Subscription signedIn_;
  bool traced_ = false;
  // Until when a back request closes the window (the epoch: not armed).
  std::chrono::system_clock::time_point exitArmedUntil_;
  sigc::connection position_;
  async::TaskScope startup_;  // last: the update check ends with the page
};

}  // namespace murmel::home
