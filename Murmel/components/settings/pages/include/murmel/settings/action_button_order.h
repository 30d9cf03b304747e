#pragma once
// The order of a tweet card's action buttons: the stored list under "listBottomActionButton" (plain key;
// the default order when absent), and the page that reorders it by dragging a row's handle (or Alt+Up
// and Alt+Down on a focused row). Every drop stores the new order at once; cards take it when they are
// built, so those already on screen keep theirs until then.

#include <gtkmm/box.h>

#include <string>
#include <vector>

#include "murmel/settings/settings_frame.h"
#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "murmel/state/subscription.h"
#include "ulo/misc/preferences.h"

namespace murmel {

class BottomActionButtonListNotifier : public state::StateNotifier<std::vector<std::string>> {
 public:
  explicit BottomActionButtonListNotifier(ulo::Preferences preferences);
  // Moves the name at `oldIndex` to where a reorderable list drops it: `newIndex` counts positions of
  // the list before the name was taken out. Stores the new order, then publishes it. Indices outside
  // the list change nothing.
  void reorderList(int oldIndex, int newIndex);

 private:
  ulo::Preferences preferences_;
};

// Lives for the process; it has no name of its own.
extern const state::StateNotifierProvider<BottomActionButtonListNotifier> bottomActionButtonListProvider;

// What a stored action name looks like: its label and icon ("Unknown" with an error mark for other names).
struct BottomButtonItem {
  ulo::UloIcon icon;
  std::string label;
};
[[nodiscard]] BottomButtonItem bottomButtonItem(const std::string& name);

class CustomBottomActionButtonPage : public SettingsPageFrame {
 public:
  explicit CustomBottomActionButtonPage(state::ProviderContainer& container);

  // The rows in the order shown.
  [[nodiscard]] std::vector<Gtk::Widget*> rows() { return list_.get_children(); }
  // A completed drag of the row at `from` by `dy` pixels.
  void dragRow(int from, double dy);

 private:
  void show(const std::vector<std::string>& names);
  void drop(int oldIndex, int newIndex);

  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL};
  state::Subscription order_;
};

}  // namespace murmel
