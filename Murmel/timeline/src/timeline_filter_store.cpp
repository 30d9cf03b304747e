/*
 * Keeps the filters and their assignments to timelines, and stores both in the preferences as
 * lists of JSON texts. The constructor loads them; after that, each change copies the state, edits
 * the copy and hands it to change, which publishes it and then writes both lists. Texts that
 * cannot be decoded are kept as they are and written back with the rest. Lookups go from a
 * timeline to its assignment and from there by uuid to the filter, with an assignment for one list
 * or user taking precedence over the general one of its kind.
 */
#include "murmel/timeline/timeline_filter_store.h"

#include <boost/json.hpp>
#include <glib.h>

#include <algorithm>

#include "murmel/async/crash.h"
#include "murmel/preferences/preferences_provider.h"

namespace murmel::timeline {

namespace {

// The first match in stored order wins. It is returned as a copy, so it does not depend on the
// list afterwards.
template <class Pred>
std::optional<ActiveTimelineFilter> first(const std::vector<ActiveTimelineFilter>& list, Pred&& pred) {
  auto it = std::ranges::find_if(list, pred);
  if (it == list.end()) return std::nullopt;
  return *it;
}

// The id is compared only after the data is known to be present and to hold a list.
bool isListFor(const ActiveTimelineFilter& a, const std::string& listId) {
  return a.type == TimelineFilterType::list && a.data && a.data->list() && a.data->list()->id == listId;
}

bool isUserFor(const ActiveTimelineFilter& a, const std::string& userId) {
  return a.type == TimelineFilterType::user && a.data && a.data->user() && a.data->user()->id == userId;
}

// An assignment without data is the general one for its kind and serves the users or lists that
// have none of their own.
bool isGeneral(const ActiveTimelineFilter& a, TimelineFilterType type) { return a.type == type && !a.data; }

// Gives nothing both when there is no assignment and when its uuid matches no stored filter.
std::optional<TimelineFilter> byAssignment(const TimelineFilterState& s, const std::optional<ActiveTimelineFilter>& a) {
  if (!a) return std::nullopt;
  return s.filterByUuid(a->uuid);
}

}  // namespace

std::optional<TimelineFilter> TimelineFilterState::filterByUuid(const std::optional<std::string>& uuid) const {
  if (!uuid) return std::nullopt;
  auto it = std::ranges::find_if(timelineFilters, [&](const TimelineFilter& f) { return f.uuid == *uuid; });
  if (it == timelineFilters.end()) return std::nullopt;
  return *it;
}

std::optional<ActiveTimelineFilter> TimelineFilterState::activeHomeFilter() const {
  return first(activeTimelineFilters, [](const auto& a) { return a.type == TimelineFilterType::home; });
}

std::optional<ActiveTimelineFilter> TimelineFilterState::activeFollowingFilter() const {
  return first(activeTimelineFilters, [](const auto& a) { return a.type == TimelineFilterType::following; });
}

// If the general list assignment names filter F1 and list 7 has its own naming F2, then list 7
// gets F2 and list 8 gets F1.
std::optional<ActiveTimelineFilter> TimelineFilterState::activeListFilter(const std::string& listId) const {
  if (auto own = first(activeTimelineFilters, [&](const auto& a) { return isListFor(a, listId); })) return own;
  return first(activeTimelineFilters, [](const auto& a) { return isGeneral(a, TimelineFilterType::list); });
}

std::optional<ActiveTimelineFilter> TimelineFilterState::activeUserFilter(const std::string& userId) const {
  if (auto own = first(activeTimelineFilters, [&](const auto& a) { return isUserFor(a, userId); })) return own;
  return first(activeTimelineFilters, [](const auto& a) { return isGeneral(a, TimelineFilterType::user); });
}

std::optional<TimelineFilter> homeFilterOf(const TimelineFilterState& s) { return byAssignment(s, s.activeHomeFilter()); }
std::optional<TimelineFilter> followingFilterOf(const TimelineFilterState& s) {
  return byAssignment(s, s.activeFollowingFilter());
}
// The assignment is settled before the filter is looked up. An own assignment with an unknown uuid
// therefore gives no filter; it does not fall back to the general one.
std::optional<TimelineFilter> listFilterOf(const TimelineFilterState& s, const std::string& listId) {
  return byAssignment(s, s.activeListFilter(listId));
}
std::optional<TimelineFilter> userFilterOf(const TimelineFilterState& s, const std::string& userId) {
  return byAssignment(s, s.activeUserFilter(userId));
}

TimelineFilterNotifier::TimelineFilterNotifier(ulo::Preferences preferences)
    : StateNotifier(TimelineFilterState{}), preferences_(std::move(preferences)) {
  // Runs in the body because loading needs preferences_, which is in place by then.
  initialize();
}

void TimelineFilterNotifier::initialize() {
  TimelineFilterState loaded;
  // Each element is read on its own: one that cannot be read costs only itself.
  auto read = [this](const char* key, std::vector<std::string>& unread, auto&& decode) {
    prefs::StringList stored;
    try {
      stored = preferences_.getStringList(key, {});
    } catch (...) {
      log().severe("unable to decode timeline filter", async::describe(std::current_exception()));
      return;
    }
    for (const auto& text : stored) {
      try {
        const boost::json::value value = boost::json::parse(text);
        // Valid JSON of another kind, such as a bare 5, is kept as unread too, but without a log
        // entry.
        if (!value.is_object()) {
          unread.push_back(text);
          continue;
        }
        // fromJson finishes before the entry is appended, so a throw leaves no partial entry
        // behind and the raw text goes to unread instead.
        decode(value.get_object());
      } catch (...) {
        log().severe("unable to decode timeline filter", async::describe(std::current_exception()));
        unread.push_back(text);
      }
    }
  };
  read(kTimelineFiltersKey, loaded.unreadableTimelineFilters,
       [&](const boost::json::object& o) { loaded.timelineFilters.push_back(TimelineFilter::fromJson(o)); });
  // Unread assignments are held in a member and not in the state, unlike unread filters, which
  // removeUnreadableTimelineFilter can take out one by one.
  read(kActiveTimelineFiltersKey, unreadActive_,
       [&](const boost::json::object& o) { loaded.activeTimelineFilters.push_back(ActiveTimelineFilter::fromJson(o)); });
  // Uses setState and not change, so loading does not write anything back.
  setState(std::move(loaded));
}

// The state has to be set first, because persist reads what it writes from state().
void TimelineFilterNotifier::change(TimelineFilterState next) {
  setState(std::move(next));
  persist();
}

// Both lists are encoded in full before either is written. If one entry cannot be encoded, the
// method returns and the stored lists stay as they were.
void TimelineFilterNotifier::persist() {
  prefs::StringList filters;
  prefs::StringList active;
  try {
    for (const auto& f : state().timelineFilters) filters.push_back(boost::json::serialize(f.toJson()));
    for (const auto& a : state().activeTimelineFilters) active.push_back(boost::json::serialize(a.toJson()));
  } catch (...) {
    log().severe("unable to encode timeline filter", async::describe(std::current_exception()));
    return;
  }
  const auto& unreadFilters = state().unreadableTimelineFilters;
  // Unread texts go to the end, so their place is not kept: a stored list of bad, A, B is saved as
  // A, B, bad.
  filters.insert(filters.end(), unreadFilters.begin(), unreadFilters.end());
  active.insert(active.end(), unreadActive_.begin(), unreadActive_.end());
  (void)preferences_.setStringList(kTimelineFiltersKey, std::move(filters));
  (void)preferences_.setStringList(kActiveTimelineFiltersKey, std::move(active));
}

// The new filter goes last, and sortedTimelineFilters keeps this order among filters of equal
// rank.
void TimelineFilterNotifier::addTimelineFilter(TimelineFilter filter) {
  auto next = state();
  next.timelineFilters.push_back(std::move(filter));
  change(std::move(next));
}

// The filter is replaced in place and found by uuid, so its position and its assignments hold
// after an edit. An unknown uuid changes nothing and writes nothing.
void TimelineFilterNotifier::updateTimelineFilter(TimelineFilter filter) {
  auto next = state();
  auto it = std::ranges::find_if(next.timelineFilters, [&](const TimelineFilter& f) { return f.uuid == filter.uuid; });
  if (it == next.timelineFilters.end()) return;
  *it = std::move(filter);
  change(std::move(next));
}

void TimelineFilterNotifier::duplicateTimelineFilter(const std::string& uuid) {
  auto original = state().filterByUuid(uuid);
  if (!original) return;
  TimelineFilter copy = *original;
  // A new uuid keeps the existing assignments with the original; the name and all conditions are
  // the same in both.
  copy.uuid = TimelineFilter::empty().uuid;
  addTimelineFilter(std::move(copy));
}

void TimelineFilterNotifier::removeTimelineFilter(const std::string& uuid) {
  auto next = state();
  std::erase_if(next.timelineFilters, [&](const TimelineFilter& f) { return f.uuid == uuid; });
  // Assignments of the removed filter go in the same step, so that none is left pointing to a uuid
  // that no longer exists.
  std::erase_if(next.activeTimelineFilters, [&](const ActiveTimelineFilter& a) { return a.uuid == uuid; });
  change(std::move(next));
}

// The raw text is the only handle on such an entry and must match exactly. If the same text is
// stored twice, one copy is removed per call.
void TimelineFilterNotifier::removeUnreadableTimelineFilter(const std::string& stored) {
  auto next = state();
  auto& unread = next.unreadableTimelineFilters;
  const auto it = std::ranges::find(unread, stored);
  if (it == unread.end()) return;
  unread.erase(it);
  change(std::move(next));
}

// The predicate finds the assignment for the same target. It is overwritten in place if present,
// else the new one is appended, so choosing another filter for a target does not add a second
// assignment for it.
void TimelineFilterNotifier::selectActive(ActiveTimelineFilter active,
                                          const std::function<bool(const ActiveTimelineFilter&)>& replaces) {
  auto next = state();
  auto it = std::ranges::find_if(next.activeTimelineFilters, replaces);
  if (it == next.activeTimelineFilters.end()) {
    next.activeTimelineFilters.push_back(std::move(active));
  } else {
    *it = std::move(active);
  }
  change(std::move(next));
}

// Removes all matches, not just the first. The state is set and saved even if nothing matched.
void TimelineFilterNotifier::removeActive(const std::function<bool(const ActiveTimelineFilter&)>& matches) {
  auto next = state();
  std::erase_if(next.activeTimelineFilters, matches);
  change(std::move(next));
}

void TimelineFilterNotifier::selectHomeTimelineFilter(const std::string& uuid) {
  selectActive({uuid, TimelineFilterType::home, std::nullopt},
               [](const ActiveTimelineFilter& a) { return a.type == TimelineFilterType::home; });
}

void TimelineFilterNotifier::selectListTimelineFilter(const std::string& uuid, const std::optional<std::string>& listId,
                                                      const std::optional<std::string>& listName) {
  // Without both id and name, the choice becomes the general one for lists. Own assignments of
  // single lists stay and still take precedence.
  if (listId && listName) {
    // The match is by id alone, so selecting again after a list was renamed also replaces the
    // stored name.
    selectActive({uuid, TimelineFilterType::list, TimelineFilterData{TimelineFilterList{*listName, *listId}}},
                 [&](const ActiveTimelineFilter& a) { return isListFor(a, *listId); });
  } else {
    selectActive({uuid, TimelineFilterType::list, std::nullopt},
                 [](const ActiveTimelineFilter& a) { return isGeneral(a, TimelineFilterType::list); });
  }
}

void TimelineFilterNotifier::selectUserTimelineFilter(const std::string& uuid, const std::optional<data::UserData>& user) {
  if (user) {
    // Only the screen name and the id of the user are stored. As with lists, the id identifies the
    // target and the name is refreshed on each selection.
    selectActive({uuid, TimelineFilterType::user, TimelineFilterData{TimelineFilterUser{user->screenName, user->id}}},
                 [&](const ActiveTimelineFilter& a) { return isUserFor(a, user->id); });
  } else {
    selectActive({uuid, TimelineFilterType::user, std::nullopt},
                 [](const ActiveTimelineFilter& a) { return isGeneral(a, TimelineFilterType::user); });
  }
}

void TimelineFilterNotifier::removeHomeTimelineFilter() {
  removeActive([](const ActiveTimelineFilter& a) { return a.type == TimelineFilterType::home; });
}

// With an id, only that list's own assignment goes, and the general one, if set, applies to it
// again. Without an id, the general one goes and own assignments remain.
void TimelineFilterNotifier::removeListTimelineFilter(const std::optional<std::string>& listId) {
  if (listId) {
    removeActive([&](const ActiveTimelineFilter& a) {
      return a.type == TimelineFilterType::list && a.data && a.data->id() == *listId;
    });
  } else {
    removeActive([](const ActiveTimelineFilter& a) { return isGeneral(a, TimelineFilterType::list); });
  }
}

void TimelineFilterNotifier::removeUserTimelineFilter(const std::optional<data::UserData>& user) {
  if (user) {
    removeActive([&](const ActiveTimelineFilter& a) {
      // The type is checked first, since id() returns the id of a user or a list alike and the two
      // could coincide.
      return a.type == TimelineFilterType::user && a.data && a.data->id() == user->id;
    });
  } else {
    removeActive([](const ActiveTimelineFilter& a) { return isGeneral(a, TimelineFilterType::user); });
  }
}

// The selection notifiers read their state and make their changes through this one provider.
// Unlike theirs, it does not ask for autoDispose.
const state::StateNotifierProvider<TimelineFilterNotifier> timelineFilterProvider(
    [](state::Ref& ref) {
      return std::make_unique<TimelineFilterNotifier>(ref.watch(preferencesProvider(std::nullopt)));
    },
    {.name = "TimelineFilterProvider"});

}  // namespace murmel::timeline
