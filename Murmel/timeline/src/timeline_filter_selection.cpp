/*
 * Prepares the stored filters for choosing one on a home, list or user timeline, and passes the
 * choice back to the store. TimelineFilterSelectionNotifier holds the common flow, while its
 * subclasses decide which assignment applies and how to set or remove it. sortTimelineFilters
 * rebuilds the selection state from the store and is run once by the providers before a notifier
 * is handed out. The list and user subclasses read isUnique from the state to choose between an
 * assignment for one list or user and the general one, so that flag has to be right before
 * selecting or removing.
 */
#include "murmel/timeline/timeline_filter_selection.h"

#include <algorithm>

namespace murmel::timeline {

namespace {

bool usedBySome(const TimelineFilterState& store, const TimelineFilter& filter) {
  return std::ranges::any_of(store.activeTimelineFilters,
                             [&](const ActiveTimelineFilter& a) { return a.uuid == filter.uuid; });
}

}  // namespace

// Works on a copy, leaving the store's order alone. With A, B and C stored, C current and B used
// elsewhere, the ranks are 2, 1 and 0 and the result is C, B, A.
std::vector<SortedTimelineFilter> sortedTimelineFilters(const TimelineFilterState& store,
                                                        const std::optional<TimelineFilter>& current) {
  // The rank of a filter: 0 the current one, 1 used by some timeline, 2 the rest; a stable sort keeps
  // the store's order within a rank.
  auto rank = [&](const TimelineFilter& f) {
    // Tested before use, because the current filter is normally also assigned to a timeline and
    // would otherwise get rank 1.
    if (current && f == *current) return 0;
    return usedBySome(store, f) ? 1 : 2;
  };
  std::vector<TimelineFilter> filters = store.timelineFilters;
  std::ranges::stable_sort(filters, [&](const TimelineFilter& a, const TimelineFilter& b) { return rank(a) < rank(b); });
  std::vector<SortedTimelineFilter> out;
  out.reserve(filters.size());
  for (auto& f : filters) {
    SortedTimelineFilter entry;
    // Collects all assignments of this filter, not just the one for the timeline at hand, since
    // appliedFiltersText lists them together.
    for (const auto& a : store.activeTimelineFilters)
      if (a.uuid == f.uuid) entry.appliedFilters.push_back(a);
    entry.isSelected = current && f == *current;
    // Moving f empties it, so this has to come after the uuid and equality checks above.
    entry.timelineFilter = std::move(f);
    out.push_back(std::move(entry));
  }
  return out;
}

// An assignment with data is named after its user or list; one without data is named after its
// whole kind.
std::string appliedFilterName(const ActiveTimelineFilter& applied) {
  if (applied.data) {
    return applied.data->map([](const TimelineFilterUser& u) { return "@" + u.screenName; },
                             [](const TimelineFilterList& l) { return l.name; });
  }
  switch (applied.type) {
    case TimelineFilterType::home:
      return "home timeline";
    case TimelineFilterType::following:
      return "following timeline";
    case TimelineFilterType::user:
      return "user timeline";
    case TimelineFilterType::list:
      return "list timeline";
  }
  return {};
}

// For a home assignment and one for the user "bird" this gives "used for home timeline, @bird". No
// assignments give an empty text, without the leading words.
std::string appliedFiltersText(const std::vector<ActiveTimelineFilter>& appliedFilters) {
  if (appliedFilters.empty()) return {};
  std::string text = "used for ";
  for (std::size_t i = 0; i < appliedFilters.size(); ++i) {
    if (i > 0) text += ", ";
    text += appliedFilterName(appliedFilters[i]);
  }
  return text;
}

TimelineFilterSelectionNotifier::TimelineFilterSelectionNotifier(state::ProviderContainer& container)
    : StateNotifier(TimelineFilterSelectionState{}), container_(container) {}

// Writes go through this notifier and reads through storeState. Both ask the container on each
// call, so no reference to the store is kept between calls.
TimelineFilterNotifier& TimelineFilterSelectionNotifier::store() const {
  return container_.read(timelineFilterProvider.notifier());
}

const TimelineFilterState& TimelineFilterSelectionNotifier::storeState() const {
  return container_.read(timelineFilterProvider);
}

void TimelineFilterSelectionNotifier::sortTimelineFilters() {
  log().fine("sorting timeline filters");
  const TimelineFilterState& s = storeState();
  const auto active = activeFilterOf(s);
  // The assignment may name a uuid that no stored filter has. Then no entry is marked as selected,
  // although activeFilter below is still set.
  const auto current = active ? s.filterByUuid(active->uuid) : std::nullopt;
  auto sorted = sortedTimelineFilters(s, current);
  if (sorted.empty()) {
    setState({TimelineFilterSelectionNoFilters{}});
    return;
  }
  TimelineFilterSelectionData data;
  data.sortedFilters = std::move(sorted);
  data.activeFilter = active;
  // The flag is derived from the store each time: true when the assignment in force belongs to one
  // user or list, false when it is general or absent. A choice made through setUnique but not yet
  // followed by a selection is therefore lost on the next sort.
  data.isUnique = active && active->data.has_value();
  data.uniqueName = uniqueName();
  data.showUnique = showUnique();
  setState({std::move(data)});
}

// Changes the flag in the selection state alone; the store is not touched. Without selection data
// there is nothing to change.
void TimelineFilterSelectionNotifier::setUnique(bool value) {
  const auto* current = state().data();
  if (current == nullptr) return;
  auto next = *current;
  next.isUnique = value;
  setState({std::move(next)});
}

// Moves the filter in force between the general assignment and one for this user or list.
// Switching on adds the own assignment and leaves the general one in place. Switching off deletes
// the own one and makes its filter the general one, which then also reaches other users or lists
// that have none of their own.
void TimelineFilterSelectionNotifier::toggleUnique(bool value) {
  log().fine("toggling selection unique " + std::string(value ? "true" : "false"));
  const auto* data = state().data();
  if (data == nullptr) return;
  const auto filter = data->activeFilter ? storeState().filterByUuid(data->activeFilter->uuid) : std::nullopt;
  if (!filter) {
    // Nothing applies yet: the next choice is made for this user or list alone, or for the whole kind.
    setUnique(value);
    // Returns without sorting, because a sort would derive isUnique from the store again and drop
    // the choice just made.
    return;
  }
  if (value) {
    // Set first, since the list and user versions of selectTimelineFilter read this flag to pick
    // their target.
    setUnique(true);
    selectTimelineFilter(filter->uuid);
  } else {
    // The own assignment goes first (while still unique), then the filter becomes the general one.
    removeTimelineFilterSelection();
    setUnique(false);
    selectTimelineFilter(filter->uuid);
  }
  // The store has changed, so the ranks, the applied assignments and the active filter are built
  // anew.
  sortTimelineFilters();
}

HomeTimelineFilterNotifier::HomeTimelineFilterNotifier(state::ProviderContainer& container)
    : TimelineFilterSelectionNotifier(container) {}

std::optional<ActiveTimelineFilter> HomeTimelineFilterNotifier::activeFilterOf(const TimelineFilterState& s) const {
  return s.activeHomeFilter();
}

// Home has a single assignment, so isUnique plays no part in selecting or removing it.
void HomeTimelineFilterNotifier::selectTimelineFilter(const std::string& uuid) {
  log().fine("selecting home timeline filter");
  store().selectHomeTimelineFilter(uuid);
}

void HomeTimelineFilterNotifier::removeTimelineFilterSelection() {
  log().fine("removing home timeline filter selection");
  store().removeHomeTimelineFilter();
}

ListTimelineFilterNotifier::ListTimelineFilterNotifier(state::ProviderContainer& container, TimelineFilterListKey list)
    : TimelineFilterSelectionNotifier(container), list_(std::move(list)) {}

// Gives the assignment made for this list if there is one, else the general list assignment.
std::optional<ActiveTimelineFilter> ListTimelineFilterNotifier::activeFilterOf(const TimelineFilterState& s) const {
  return s.activeListFilter(list_.id);
}

void ListTimelineFilterNotifier::selectTimelineFilter(const std::string& uuid) {
  log().fine("selecting list timeline filter");
  if (state().isUnique()) {
    // Id and name are passed together, because the store treats the choice as general if either is
    // missing.
    store().selectListTimelineFilter(uuid, list_.id, list_.name);
  } else {
    store().selectListTimelineFilter(uuid, std::nullopt, std::nullopt);
  }
}

// With isUnique false this removes the general assignment, which affects every list that has none
// of its own.
void ListTimelineFilterNotifier::removeTimelineFilterSelection() {
  log().fine("removing list timeline filter selection");
  store().removeListTimelineFilter(state().isUnique() ? std::optional<std::string>(list_.id) : std::nullopt);
}

UserTimelineFilterNotifier::UserTimelineFilterNotifier(state::ProviderContainer& container, data::UserData user)
    : TimelineFilterSelectionNotifier(container), user_(std::move(user)) {}

std::optional<ActiveTimelineFilter> UserTimelineFilterNotifier::activeFilterOf(const TimelineFilterState& s) const {
  return s.activeUserFilter(user_.id);
}

void UserTimelineFilterNotifier::selectTimelineFilter(const std::string& uuid) {
  log().fine("selecting user timeline filter");
  // Passing no user makes the store set the general user assignment instead of one for user_.
  store().selectUserTimelineFilter(uuid, state().isUnique() ? std::optional<data::UserData>(user_) : std::nullopt);
}

void UserTimelineFilterNotifier::removeTimelineFilterSelection() {
  log().fine("removing user timeline filter selection");
  store().removeUserTimelineFilter(state().isUnique() ? std::optional<data::UserData>(user_) : std::nullopt);
}

namespace {

// The first sort happens here and not in the base constructor, where a call to activeFilterOf
// would not yet reach the subclass.
template <class N>
std::unique_ptr<TimelineFilterSelectionNotifier> sorted(std::unique_ptr<N> notifier) {
  notifier->sortTimelineFilters();
  return notifier;
}

}  // namespace

const state::StateNotifierProvider<TimelineFilterSelectionNotifier> homeTimelineFilterProvider(
    [](state::Ref& ref) { return sorted(std::make_unique<HomeTimelineFilterNotifier>(ref.container())); },
    {.name = "HomeTimelineFilterprovider", .autoDispose = true});

// The list key given to the family is passed on to the notifier, which uses its id for lookups and
// its name as the label stored with an own assignment.
const state::Family<state::StateNotifierProvider<TimelineFilterSelectionNotifier>, TimelineFilterListKey,
                    TimelineFilterListKeyHash>
    listTimelineFilterProvider(
        [](state::Ref& ref, const TimelineFilterListKey& list) {
          return sorted(std::make_unique<ListTimelineFilterNotifier>(ref.container(), list));
        },
        {.name = "ListTimelineFilterprovider", .autoDispose = true});

const state::Family<state::StateNotifierProvider<TimelineFilterSelectionNotifier>, data::UserData,
                    TimelineFilterUserHash>
    userTimelineFilterProvider(
        [](state::Ref& ref, const data::UserData& user) {
          return sorted(std::make_unique<UserTimelineFilterNotifier>(ref.container(), user));
        },
        {.name = "UserTimelineFilterprovider", .autoDispose = true});

}  // namespace murmel::timeline
