#pragma once
// The page where the user edits the home tabs ("Customize home tab"): every tab, shown or hidden, is a
// card that can be dragged by its handle to a new place, renamed as typed, given another icon from the
// icon dialog, switched between tweets and media grid, and hidden (built-in tabs) or removed (lists).
// A last card adds one of the user's lists while there are fewer than ten. Every change is stored at once.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>

#include <memory>
#include <vector>

#include "murmel/home/home_tab_configuration.h"
#include "murmel/state/container.h"
#include "murmel/settings/theme_providers.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/dialog_host.h"
#include "ulo/widgets/value_animation.h"

namespace murmel::home {

class HomeTabCustomization : public Gtk::Box {
 public:
  // A hidden tab's card stands faded to this opacity.
  static constexpr double kHiddenOpacity = 0.6;

  explicit HomeTabCustomization(state::ProviderContainer& container);
  ~HomeTabCustomization() override;

  // The cards in configuration order, and the add card (null at ten lists).
  [[nodiscard]] const std::vector<Gtk::Box*>& cards() const { return cards_; }
  [[nodiscard]] Gtk::Widget* addListCard() const { return addList_; }
  // The icon dialog of entry `index` on the window's dialog host; it closes on a choice, Escape or a click
  // outside. Null when there is no such entry or host.
  std::shared_ptr<ulo::UloOpenDialog> openIconDialog(std::size_t index);

 private:
  void show(const HomeTabConfiguration& configuration);
  Gtk::Box* makeCard(std::size_t index, const HomeTabEntry& entry);

  state::ProviderContainer& container_;
  ThemeReader theme_;  // the theme of the moment
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  std::vector<Gtk::Box*> cards_;
  std::vector<Gtk::Entry*> names_;
  Gtk::Widget* addList_ = nullptr;
  std::vector<std::unique_ptr<ulo::ValueAnimation>> fades_;  // cards fading after a show or hide
  HomeTabConfiguration shown_;
  state::Subscription configuration_;
};

// "CustomHomeTabPage": the customisation under a page app bar with a back button.
[[nodiscard]] Gtk::Widget* makeCustomHomeTabPage(state::ProviderContainer& container);

}  // namespace murmel::home
