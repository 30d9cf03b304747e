#pragma once
// The store of every timeline filter and every assignment of a filter to a timeline, kept in the
// preference lists "timelineFilters" and "activeTimelineFilters" (no account prefix: the same for every
// account). Each operation replaces the state at once and starts the writes without waiting.
//
//   auto& store = container.read(timelineFilterProvider.notifier());
//   store.addTimelineFilter(filter);
//   store.selectHomeTimelineFilter(filter.uuid);
//   std::optional<TimelineFilter> f = homeFilterOf(container.read(timelineFilterProvider));
//
// An element of either stored list that cannot be read is skipped and logged; its text is kept and
// written back unchanged, so a filter written by a newer version is not lost on the next change. The
// unreadable filters are part of the state, so that the filter pages can show them as broken and the
// user can delete them (removeUnreadableTimelineFilter).

#include <optional>
#include <string>
#include <vector>

#include "murmel/data/user_data.h"
#include "murmel/state/providers.h"
#include "murmel/state/state_notifier.h"
#include "murmel/timeline/timeline_filter.h"
#include "ulo/misc/logger_mixin.h"
#include "ulo/misc/preferences.h"

namespace murmel::timeline {

inline constexpr const char* kTimelineFiltersKey = "timelineFilters";
inline constexpr const char* kActiveTimelineFiltersKey = "activeTimelineFilters";

struct TimelineFilterState {
  std::vector<TimelineFilter> timelineFilters;
  std::vector<ActiveTimelineFilter> activeTimelineFilters;
  // Stored filters that cannot be read, as stored (they apply to no timeline).
  std::vector<std::string> unreadableTimelineFilters;

  [[nodiscard]] std::optional<TimelineFilter> filterByUuid(const std::optional<std::string>& uuid) const;
  [[nodiscard]] std::optional<ActiveTimelineFilter> activeHomeFilter() const;
  [[nodiscard]] std::optional<ActiveTimelineFilter> activeFollowingFilter() const;
  // The assignment for this list, else the general list assignment.
  [[nodiscard]] std::optional<ActiveTimelineFilter> activeListFilter(const std::string& listId) const;
  [[nodiscard]] std::optional<ActiveTimelineFilter> activeUserFilter(const std::string& userId) const;

  bool operator==(const TimelineFilterState&) const = default;
};

// The filter that applies to each kind of timeline, or none.
[[nodiscard]] std::optional<TimelineFilter> homeFilterOf(const TimelineFilterState& state);
[[nodiscard]] std::optional<TimelineFilter> followingFilterOf(const TimelineFilterState& state);
[[nodiscard]] std::optional<TimelineFilter> listFilterOf(const TimelineFilterState& state, const std::string& listId);
[[nodiscard]] std::optional<TimelineFilter> userFilterOf(const TimelineFilterState& state, const std::string& userId);

class TimelineFilterNotifier : public state::StateNotifier<TimelineFilterState>, public ulo::LoggerMixin {
 public:
  // Loads both lists synchronously.
  explicit TimelineFilterNotifier(ulo::Preferences preferences);

  void addTimelineFilter(TimelineFilter filter);
  void updateTimelineFilter(TimelineFilter filter);
  void duplicateTimelineFilter(const std::string& uuid);
  void removeTimelineFilter(const std::string& uuid);
  // Drops the stored text of an unreadable filter (the first equal one).
  void removeUnreadableTimelineFilter(const std::string& stored);
  void selectHomeTimelineFilter(const std::string& uuid);
  void selectListTimelineFilter(const std::string& uuid, const std::optional<std::string>& listId,
                                const std::optional<std::string>& listName);
  void selectUserTimelineFilter(const std::string& uuid, const std::optional<data::UserData>& user);
  void removeHomeTimelineFilter();
  void removeListTimelineFilter(const std::optional<std::string>& listId);
  void removeUserTimelineFilter(const std::optional<data::UserData>& user);

 private:
  void initialize();
  void change(TimelineFilterState next);
  void persist();
  void selectActive(ActiveTimelineFilter active, const std::function<bool(const ActiveTimelineFilter&)>& replaces);
  void removeActive(const std::function<bool(const ActiveTimelineFilter&)>& matches);

  ulo::Preferences preferences_;
  // Stored assignments that could not be read, kept to be written back.
  std::vector<std::string> unreadActive_;
};

// "TimelineFilterProvider": lives as long as its container; rebuilt when the preference store is replaced.
extern const state::StateNotifierProvider<TimelineFilterNotifier> timelineFilterProvider;

}  // namespace murmel::timeline
