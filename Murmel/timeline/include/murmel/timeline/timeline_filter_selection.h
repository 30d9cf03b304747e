#pragma once
// Which filter applies to one timeline (the home timeline, one list's, one user's), as its filter page
// shows it: the filters ordered for that timeline (the one that applies first, then those some timeline
// uses), the assignment that applies, and whether it holds for this very user or list only. The page's
// actions become the store's assign and unassign operations.
//
//   auto& selection = container.read(listTimelineFilterProvider({"42", "Friends"}).notifier());
//   selection.selectTimelineFilter(filter.uuid);   // the list timeline reloads on its own
//   selection.sortTimelineFilters();                // the page orders again when it stays open
//
// The notifiers read the store when asked, they do not follow it: the page orders them again when it
// shows again or after it changed the store itself.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "murmel/data/user_data.h"
#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "murmel/timeline/timeline_filter_store.h"
#include "ulo/misc/logger_mixin.h"

namespace murmel::timeline {

struct SortedTimelineFilter {
  TimelineFilter timelineFilter;
  std::vector<ActiveTimelineFilter> appliedFilters;  // the store's assignments of this filter, in order
  bool isSelected = false;                           // it applies to this page's timeline

  bool operator==(const SortedTimelineFilter&) const = default;
};

struct TimelineFilterSelectionInitial {
  bool operator==(const TimelineFilterSelectionInitial&) const = default;
};
struct TimelineFilterSelectionNoFilters {
  bool operator==(const TimelineFilterSelectionNoFilters&) const = default;
};
struct TimelineFilterSelectionData {
  std::vector<SortedTimelineFilter> sortedFilters;
  std::optional<ActiveTimelineFilter> activeFilter;  // the assignment that applies to this timeline
  bool isUnique = false;                             // that assignment is this user's or list's own
  std::optional<std::string> uniqueName;             // "@handle" or the list's name
  bool showUnique = false;                           // the page offers the "only for" switch

  bool operator==(const TimelineFilterSelectionData&) const = default;
};

struct TimelineFilterSelectionState {
  std::variant<TimelineFilterSelectionInitial, TimelineFilterSelectionNoFilters, TimelineFilterSelectionData> value;

  [[nodiscard]] const TimelineFilterSelectionData* data() const {
    return std::get_if<TimelineFilterSelectionData>(&value);
  }
  [[nodiscard]] bool isNoFilters() const { return std::holds_alternative<TimelineFilterSelectionNoFilters>(value); }
  [[nodiscard]] bool isUnique() const { return data() != nullptr && data()->isUnique; }
  bool operator==(const TimelineFilterSelectionState&) const = default;
};

// The order of a page: the filter that applies first, then filters some timeline uses, then the rest,
// each group in the store's order.
[[nodiscard]] std::vector<SortedTimelineFilter> sortedTimelineFilters(const TimelineFilterState& store,
                                                                      const std::optional<TimelineFilter>& current);

// The text under a filter's card that names where it is used: "used for " and one item per assignment
// ("@handle", a list's name, "home timeline" ...), separated by ", "; empty when it is used nowhere.
[[nodiscard]] std::string appliedFiltersText(const std::vector<ActiveTimelineFilter>& appliedFilters);
// One item of that text.
[[nodiscard]] std::string appliedFilterName(const ActiveTimelineFilter& applied);

class TimelineFilterSelectionNotifier : public state::StateNotifier<TimelineFilterSelectionState>,
                                        public ulo::LoggerMixin {
 public:
  explicit TimelineFilterSelectionNotifier(state::ProviderContainer& container);

  // Builds the state from the store.
  void sortTimelineFilters();
  // Makes the chosen filter hold for this user or list only (true), or for every timeline of the kind.
  void toggleUnique(bool value);
  // Assigns the filter to this timeline (for this user or list alone while isUnique).
  virtual void selectTimelineFilter(const std::string& uuid) = 0;
  virtual void removeTimelineFilterSelection() = 0;

 protected:
  [[nodiscard]] TimelineFilterNotifier& store() const;
  [[nodiscard]] const TimelineFilterState& storeState() const;
  // The assignment that applies to this timeline.
  [[nodiscard]] virtual std::optional<ActiveTimelineFilter> activeFilterOf(const TimelineFilterState& s) const = 0;
  [[nodiscard]] virtual std::optional<std::string> uniqueName() const { return std::nullopt; }
  [[nodiscard]] virtual bool showUnique() const { return false; }

 private:
  void setUnique(bool value);
  state::ProviderContainer& container_;
};

class HomeTimelineFilterNotifier final : public TimelineFilterSelectionNotifier {
 public:
  explicit HomeTimelineFilterNotifier(state::ProviderContainer& container);
  void selectTimelineFilter(const std::string& uuid) override;
  void removeTimelineFilterSelection() override;

 protected:
  std::optional<ActiveTimelineFilter> activeFilterOf(const TimelineFilterState& s) const override;
};

// A list: its id and name.
struct TimelineFilterListKey {
  std::string id;
  std::string name;
  bool operator==(const TimelineFilterListKey&) const = default;
};

class ListTimelineFilterNotifier final : public TimelineFilterSelectionNotifier {
 public:
  ListTimelineFilterNotifier(state::ProviderContainer& container, TimelineFilterListKey list);
  void selectTimelineFilter(const std::string& uuid) override;
  void removeTimelineFilterSelection() override;

 protected:
  std::optional<ActiveTimelineFilter> activeFilterOf(const TimelineFilterState& s) const override;
  std::optional<std::string> uniqueName() const override { return list_.name; }
  bool showUnique() const override { return true; }

 private:
  TimelineFilterListKey list_;
};

class UserTimelineFilterNotifier final : public TimelineFilterSelectionNotifier {
 public:
  UserTimelineFilterNotifier(state::ProviderContainer& container, data::UserData user);
  void selectTimelineFilter(const std::string& uuid) override;
  void removeTimelineFilterSelection() override;

 protected:
  std::optional<ActiveTimelineFilter> activeFilterOf(const TimelineFilterState& s) const override;
  std::optional<std::string> uniqueName() const override { return "@" + user_.screenName; }
  bool showUnique() const override { return true; }

 private:
  data::UserData user_;
};

struct TimelineFilterListKeyHash {
  std::size_t operator()(const TimelineFilterListKey& k) const {
    return std::hash<std::string>{}(k.id) ^ (std::hash<std::string>{}(k.name) << 1);
  }
};
struct TimelineFilterUserHash {
  std::size_t operator()(const data::UserData& u) const { return std::hash<std::string>{}(u.id); }
};

// Each is disposed when its page no longer watches it, and ordered once when it is created.
// "HomeTimelineFilterprovider"
extern const state::StateNotifierProvider<TimelineFilterSelectionNotifier> homeTimelineFilterProvider;
// "ListTimelineFilterprovider"
extern const state::Family<state::StateNotifierProvider<TimelineFilterSelectionNotifier>, TimelineFilterListKey,
                           TimelineFilterListKeyHash>
    listTimelineFilterProvider;
// "UserTimelineFilterprovider"
extern const state::Family<state::StateNotifierProvider<TimelineFilterSelectionNotifier>, data::UserData,
                           TimelineFilterUserHash>
    userTimelineFilterProvider;

}  // namespace murmel::timeline
