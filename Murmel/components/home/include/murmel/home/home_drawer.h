#pragma once
// The drawer, the first page of the home tab view: the signed-in user (avatar, name, handle; opens
// their page), their following and follower counts (open those lists), and the entries that open the
// app's feature screens. The Trove drawer has fewer entries. Signed out it shows only its spacers. The
// entries fade and slide in as the drawer comes into view, unless performance mode is on.

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <string>
#include <vector>

#include "murmel/home/home_layout.h"
#include "murmel/state/container.h"
#include "murmel/settings/theme_providers.h"
#include "ulo/icons/icons.h"
#include "ulo/theme/theme_data.h"

namespace murmel::home {

struct DrawerEntry {
  std::string title;
  ulo::UloIcon icon;
  std::string route;
  bool withUserId = false;  // the route's "userId" is the signed-in user's id
};

[[nodiscard]] const std::vector<DrawerEntry>& murmelDrawerEntries();
[[nodiscard]] const std::vector<DrawerEntry>& troveDrawerEntries();

class HomeDrawer : public Gtk::ScrolledWindow {
 public:
  HomeDrawer(state::ProviderContainer& container, const ulo::ThemeData& theme, bool trove, HomeSettings settings);
  ~HomeDrawer() override;

  // The drawer animation value (0 out of view, 1 shown); the home page sets it as the pages move.
  void setAnimationValue(double t);
  [[nodiscard]] double animationValue() const { return value_; }

 private:
  void rebuild();
  void open(const std::string& route, const std::string& userId, const std::string& key = "userId");

  state::ProviderContainer& container_;
  ThemeReader theme_;  // the theme of the moment
  bool trove_;
  HomeSettings settings_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  std::vector<Gtk::Widget*> animated_;
  double value_ = 0;
  state::Subscription user_;
  state::Subscription general_;
};

}  // namespace murmel::home
