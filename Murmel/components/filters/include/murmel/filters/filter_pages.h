#pragma once
// The pages through which the user sees and changes what timelines hide: the filter selection page of a
// timeline (home, one list, one user) with its filter cards, the filter editor, the block-lists page and
// the mute keyword page. Each is registered with the router under its screen name (registerFilterScreens):
// "HomeTimelineFilter", "ListTimelineFilter", "UserTimelineFilter", "TimelineFilterCreation",
// "BlackListShowPage" and "MutesListShowPage".

#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "murmel/async/task.h"
#include "murmel/filters/black_lists.h"
#include "murmel/filters/mute_keywords.h"
#include "murmel/state/container.h"
#include "murmel/timeline/timeline_filter_creation.h"
#include "murmel/timeline/timeline_filter_selection.h"
#include "murmel/settings/theme_providers.h"
#include "ulo/widgets/long_press.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/controls.h"

namespace murmel::filters {

using SelectionProvider = state::StateNotifierProvider<timeline::TimelineFilterSelectionNotifier>;
// Called with the filter the editor saved.
using OnTimelineFilterSaved = std::function<void(const timeline::TimelineFilter&)>;

// One filter on the selection page: its name, where it is used, and the menu of its actions.
class TimelineFilterCard : public Gtk::EventBox {
 public:
  TimelineFilterCard(const ulo::ThemeData& theme, const timeline::SortedTimelineFilter& entry,
                     std::function<void()> onTap, std::function<void()> onMenu);
  [[nodiscard]] const timeline::SortedTimelineFilter& entry() const { return entry_; }
  [[nodiscard]] Gtk::Label& appliedText() { return *applied_; }
  void tap() { onTap_(); }

 protected:
  bool on_button_release_event(GdkEventButton* event) override;

 private:
  timeline::SortedTimelineFilter entry_;
  Gtk::Label* applied_ = nullptr;
  Gtk::Widget* more_ = nullptr;
  std::function<void()> onTap_, onMenu_;
  ulo::LongPress* held_ = nullptr;  // lives as long as the card
};

// The filters for one timeline. The store's changes show at once.
class TimelineFilterSelection : public Gtk::Box {
 public:
  TimelineFilterSelection(state::ProviderContainer& container, const ulo::ThemeData& theme, SelectionProvider provider);
  ~TimelineFilterSelection() override;

  [[nodiscard]] timeline::TimelineFilterSelectionNotifier& notifier() const;
  // Opens the editor for a new filter, which is then chosen for this timeline.
  void addNewFilter();
  // The filter's actions: "delete", "edit", "duplicate".
  void openFilterSheet(const timeline::TimelineFilter& filter);
  void editFilter(const timeline::TimelineFilter& filter);

 private:
  void rebuild();
  void close();
  state::ProviderContainer& container_;
  ThemeReader theme_;  // the theme of the moment
  SelectionProvider provider_;
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  state::Subscription selection_, store_;
  sigc::connection pendingRebuild_, pendingView_;
  async::TaskScope tasks_;
};

// The filter editor: a private copy of the filter, saved to the store by the save button; leaving with
// unsaved changes asks first.
class TimelineFilterCreation : public Gtk::Box {
 public:
  TimelineFilterCreation(state::ProviderContainer& container, const ulo::ThemeData& theme,
                         std::optional<timeline::TimelineFilter> initialTimelineFilter, OnTimelineFilterSaved onSaved);
  ~TimelineFilterCreation() override;

  [[nodiscard]] timeline::TimelineFilterCreationNotifier& editor() const;
  [[nodiscard]] Gtk::Entry& nameField() { return name_; }
  [[nodiscard]] Gtk::Widget& saveButton() { return *save_; }
  void save();
  // The close button: closes at once without changes, else asks "discard changes?".
  void leave();

 private:
  void onState(const timeline::TimelineFilter& filter);
  void rebuildGroups();
  state::ProviderContainer& container_;
  ThemeReader theme_;  // the theme of the moment
  timeline::TimelineFilter initial_;
  bool editsExisting_;
  OnTimelineFilterSaved onSaved_;
  Gtk::Entry name_;
  Gtk::Label nameError_, nameCounter_;
  Gtk::Widget* save_ = nullptr;
  Gtk::Box includes_{Gtk::ORIENTATION_VERTICAL}, excludes_{Gtk::ORIENTATION_VERTICAL};
  std::optional<timeline::TimelineFilter> groupsFor_;
  state::Subscription subscription_;
  sigc::connection rebuild_;
  std::shared_ptr<ulo::UloOpenDialog> question_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// One block list's card: its glyph, or else its picture, its name and description, and the switch of a
// list that can be turned on (`onSwitch` set).
[[nodiscard]] Gtk::Widget* blackListCard(state::ProviderContainer& container, const ulo::ThemeData& theme,
                                         const data::TwitterListData& list, std::function<void(bool)> onSwitch);

// The block lists: the own list for information and the built-in list with its switch.
class BlackListShowPage : public Gtk::Box {
 public:
  BlackListShowPage(state::ProviderContainer& container, const ulo::ThemeData& theme, std::string userId);
  ~BlackListShowPage() override;
  [[nodiscard]] BlackListShowNotifier& notifier() const;
  // What the built-in list's switch does: imports or closes, with the loading overlay meanwhile.
  void setBuiltInSwitch(bool on);

 private:
  void show(const BlackListShowState& state);
  state::ProviderContainer& container_;
  ThemeReader theme_;  // the theme of the moment
  std::string userId_;
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  state::Subscription subscription_;
};

// The mute keywords with the presets, the field that adds one and the chips of those stored.
class MutesListShowPage : public Gtk::Box {
 public:
  MutesListShowPage(state::ProviderContainer& container, const ulo::ThemeData& theme);
  ~MutesListShowPage() override;
  [[nodiscard]] MuteKeywordsNotifier& notifier() const;
  [[nodiscard]] Gtk::Entry& field() { return field_; }
  void add();
  void addPreset(const MuteList& preset);
  void removeAll();
  // The dialog that shows a preset's keywords.
  void showPreset(const MuteList& preset);

 private:
  void showChips(const std::vector<std::string>& keywords);
  state::ProviderContainer& container_;
  ThemeReader theme_;  // the theme of the moment
  Gtk::Entry field_;
  Gtk::Widget* fieldFrame_ = nullptr;  // the field's outline and label
  Gtk::Box chips_{Gtk::ORIENTATION_VERTICAL};
  state::Subscription subscription_;
  sigc::connection pendingChips_;
  std::shared_ptr<ulo::UloOpenDialog> presetDialog_;
};

void registerFilterScreens();

}  // namespace murmel::filters
