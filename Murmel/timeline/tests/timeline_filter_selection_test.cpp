// Which filter each kind of timeline gets on its filter page (home, one list, one user), the "only for"
// switch, and the filter editor's private copy.

#include <gtest/gtest.h>

#include "murmel/preferences/preferences_provider.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/timeline/timeline_filter_creation.h"
#include "murmel/timeline/timeline_filter_selection.h"

namespace murmel::timeline {
namespace {

TimelineFilter named(const std::string& name) {
  auto f = TimelineFilter::empty();
  f.name = name;
  return f;
}

data::UserData user(const std::string& id, const std::string& screenName) {
  data::UserData u;
  u.id = id;
  u.screenName = screenName;
  return u;
}

class FilterSelectionTest : public ::testing::Test {
 protected:
  FilterSelectionTest() {
    for (const auto* f : {&a, &b, &c}) store().addTimelineFilter(*f);
  }
  TimelineFilterNotifier& store() { return container.read(timelineFilterProvider.notifier()); }
  TimelineFilterSelectionNotifier& home() { return container.read(homeTimelineFilterProvider.notifier()); }
  TimelineFilterSelectionNotifier& list(const std::string& id, const std::string& name) {
    return container.read(listTimelineFilterProvider({id, name}).notifier());
  }
  TimelineFilterSelectionNotifier& userPage(const data::UserData& u) {
    return container.read(userTimelineFilterProvider(u).notifier());
  }
  static std::vector<std::string> order(const TimelineFilterSelectionNotifier& n) {
    std::vector<std::string> names;
    for (const auto& e : n.state().data()->sortedFilters)
      names.push_back(e.timelineFilter.name + (e.isSelected ? "*" : ""));
    return names;
  }

  testing::TempDir dir;
  state::ProviderContainer container{
      {sharedPreferencesProvider.overrideWithValue(prefs::PreferenceStore::load(dir / "prefs.json"))}};
  TimelineFilter a = named("A"), b = named("B"), c = named("C");
  data::UserData ada = user("42", "ada"), bob = user("43", "bob");
};

TEST_F(FilterSelectionTest, WhichFilterEachKindOfTimelineGets) {
  // Nothing assigned: every filter listed, none chosen, in the store's order.
  EXPECT_EQ(order(home()), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_FALSE(home().state().data()->activeFilter);

  // Home: the chosen filter first, then the ones some timeline uses; never the "only for" switch.
  home().selectTimelineFilter(c.uuid);
  store().selectListTimelineFilter(b.uuid, std::nullopt, std::nullopt);
  home().sortTimelineFilters();
  EXPECT_EQ(order(home()), (std::vector<std::string>{"C*", "B", "A"}));
  EXPECT_FALSE(home().state().data()->showUnique);
  EXPECT_FALSE(home().state().isUnique());
  EXPECT_EQ(homeFilterOf(container.read(timelineFilterProvider)), c);

  // A list gets the general list assignment (B) until it has its own, which no other list sees.
  auto& friends = list("7", "Friends");
  EXPECT_EQ(order(friends), (std::vector<std::string>{"B*", "C", "A"}));
  EXPECT_EQ(friends.state().data()->uniqueName, "Friends");
  EXPECT_TRUE(friends.state().data()->showUnique);
  EXPECT_FALSE(friends.state().isUnique());
  friends.toggleUnique(true);  // B now holds for list 7 on its own as well
  friends.selectTimelineFilter(a.uuid);
  friends.sortTimelineFilters();
  EXPECT_TRUE(friends.state().isUnique());
  EXPECT_EQ(listFilterOf(container.read(timelineFilterProvider), "7"), a);
  EXPECT_EQ(listFilterOf(container.read(timelineFilterProvider), "8"), b);
  EXPECT_EQ(order(list("8", "Work")), (std::vector<std::string>{"B*", "A", "C"}));

  // Removing on the list page with the switch on removes only the list's own assignment.
  friends.removeTimelineFilterSelection();
  friends.sortTimelineFilters();
  EXPECT_EQ(listFilterOf(container.read(timelineFilterProvider), "7"), b);
  EXPECT_FALSE(friends.state().isUnique());

  // A user page: the handle names the switch; without any filter applying, the switch is only a flag.
  auto& adaPage = userPage(ada);
  EXPECT_EQ(adaPage.state().data()->uniqueName, "@ada");
  const auto before = container.read(timelineFilterProvider);
  adaPage.toggleUnique(true);
  EXPECT_TRUE(adaPage.state().isUnique());
  EXPECT_EQ(container.read(timelineFilterProvider), before);
  adaPage.selectTimelineFilter(a.uuid);
  EXPECT_EQ(userFilterOf(container.read(timelineFilterProvider), "42"), a);
  EXPECT_EQ(userFilterOf(container.read(timelineFilterProvider), "43"), std::nullopt);

  // The card text names every timeline a filter serves.
  adaPage.sortTimelineFilters();
  const auto& first = adaPage.state().data()->sortedFilters.front();
  EXPECT_EQ(first.timelineFilter, a);
  EXPECT_EQ(appliedFiltersText(first.appliedFilters), "used for @ada");
  store().selectListTimelineFilter(c.uuid, std::string("9"), std::string("Work"));
  adaPage.sortTimelineFilters();
  EXPECT_EQ(appliedFiltersText(adaPage.state().data()->sortedFilters[1].appliedFilters), "used for list timeline");
  EXPECT_EQ(appliedFiltersText(adaPage.state().data()->sortedFilters[2].appliedFilters),
            "used for home timeline, Work");
  EXPECT_EQ(appliedFilterName({c.uuid, TimelineFilterType::following, std::nullopt}), "following timeline");
}

TEST_F(FilterSelectionTest, SwitchingOnlyForOffMakesTheOwnFilterTheGeneralOne) {
  store().selectUserTimelineFilter(a.uuid, std::nullopt);  // A for every user
  store().selectUserTimelineFilter(b.uuid, ada);           // B for ada alone
  auto& adaPage = userPage(ada);
  EXPECT_TRUE(adaPage.state().isUnique());
  EXPECT_EQ(order(adaPage), (std::vector<std::string>{"B*", "A", "C"}));

  adaPage.toggleUnique(false);
  const auto& s = container.read(timelineFilterProvider);
  EXPECT_EQ(s.activeTimelineFilters, (std::vector<ActiveTimelineFilter>{{b.uuid, TimelineFilterType::user, {}}}));
  EXPECT_EQ(userFilterOf(s, bob.id), b);
  EXPECT_FALSE(adaPage.state().isUnique());

  // General assignment only: the remove card takes it away for every user.
  userPage(bob).removeTimelineFilterSelection();
  EXPECT_TRUE(container.read(timelineFilterProvider).activeTimelineFilters.empty());
}

TEST_F(FilterSelectionTest, NoFiltersEvenWithStoredAssignments) {
  home().selectTimelineFilter(a.uuid);
  for (const auto* f : {&a, &b, &c}) store().removeTimelineFilter(f->uuid);
  store().selectHomeTimelineFilter("gone");
  home().sortTimelineFilters();
  EXPECT_TRUE(home().state().isNoFilters());
  EXPECT_EQ(homeFilterOf(container.read(timelineFilterProvider)), std::nullopt);
}

TEST(FilterCreationTest, EditsAPrivateCopyAndTellsWhenItChanged) {
  const auto start = TimelineFilter::empty();
  TimelineFilterCreationNotifier editor(start);
  EXPECT_EQ(editor.state().name, "New filter");
  EXPECT_TRUE(editor.valid());
  EXPECT_FALSE(editor.modified());

  // A switch turned on and off again, an empty add and a remove outside the list are no change.
  editor.updateIncludeGif(true);
  editor.updateIncludeGif(false);
  editor.addExcludingPhrase("");
  editor.removeIncludingHashtags(0);
  EXPECT_FALSE(editor.modified());

  editor.updateName("");
  EXPECT_FALSE(editor.valid());
  editor.updateName(" ");
  EXPECT_TRUE(editor.valid());

  // Every list keeps what was typed, repeats and signs included, and removes by position.
  using Add = void (TimelineFilterCreationNotifier::*)(const std::string&);
  using Remove = void (TimelineFilterCreationNotifier::*)(std::size_t);
  struct ListCase {
    Add add;
    Remove remove;
    const std::vector<std::string>& (*of)(const TimelineFilter&);
  };
  const std::vector<ListCase> lists{
      {&TimelineFilterCreationNotifier::addIncludingPhrase, &TimelineFilterCreationNotifier::removeIncludingPhrase,
       [](const TimelineFilter& f) -> const std::vector<std::string>& { return f.includes.phrases; }},
      {&TimelineFilterCreationNotifier::addIncludingHashtags, &TimelineFilterCreationNotifier::removeIncludingHashtags,
       [](const TimelineFilter& f) -> const std::vector<std::string>& { return f.includes.hashtags; }},
      {&TimelineFilterCreationNotifier::addIncludingMentions, &TimelineFilterCreationNotifier::removeIncludingMentions,
       [](const TimelineFilter& f) -> const std::vector<std::string>& { return f.includes.mentions; }},
      {&TimelineFilterCreationNotifier::addExcludingPhrase, &TimelineFilterCreationNotifier::removeExcludingPhrase,
       [](const TimelineFilter& f) -> const std::vector<std::string>& { return f.excludes.phrases; }},
      {&TimelineFilterCreationNotifier::addExcludingHashtags, &TimelineFilterCreationNotifier::removeExcludingHashtags,
       [](const TimelineFilter& f) -> const std::vector<std::string>& { return f.excludes.hashtags; }},
      {&TimelineFilterCreationNotifier::addExcludingMentions, &TimelineFilterCreationNotifier::removeExcludingMentions,
       [](const TimelineFilter& f) -> const std::vector<std::string>& { return f.excludes.mentions; }},
  };
  for (std::size_t i = 0; i < lists.size(); ++i) {
    TimelineFilterCreationNotifier e(start);
    (e.*lists[i].add)("#cats");
    (e.*lists[i].add)("cats");
    (e.*lists[i].add)("#cats");
    EXPECT_EQ(lists[i].of(e.state()), (std::vector<std::string>{"#cats", "cats", "#cats"})) << "list " << i;
    (e.*lists[i].remove)(1);
    (e.*lists[i].remove)(7);
    EXPECT_EQ(lists[i].of(e.state()), (std::vector<std::string>{"#cats", "#cats"})) << "list " << i;
    // Only that list changed.
    auto others = e.state();
    for (const auto& l : lists) {
      if (&l != &lists[i]) {
        EXPECT_TRUE(l.of(others).empty()) << "list " << i;
      }
    }
    EXPECT_TRUE(e.modified());
  }

  editor.updateExcludeRetweets(true);
  editor.updateIncludeVideo(true);
  EXPECT_TRUE(editor.modified());
  EXPECT_EQ(editor.state().uuid, start.uuid);
  EXPECT_EQ(editor.initial(), start);
}

TEST_F(FilterSelectionTest, SavingThroughTheStoreAddsUpdatesDuplicatesAndDeletes) {
  // A new filter is added; an edit replaces the stored one in place and keeps its assignments.
  home().selectTimelineFilter(b.uuid);
  TimelineFilterCreationNotifier edit(b);
  edit.updateName("B2");
  edit.addExcludingHashtags("#spoilers");
  store().updateTimelineFilter(edit.state());
  const auto& s = container.read(timelineFilterProvider);
  ASSERT_EQ(s.timelineFilters.size(), 3U);
  EXPECT_EQ(s.timelineFilters[1].name, "B2");
  EXPECT_EQ(homeFilterOf(s), edit.state());

  // An edit of a filter deleted meanwhile changes nothing.
  store().removeTimelineFilter(c.uuid);
  TimelineFilterCreationNotifier late(c);
  late.updateName("late");
  store().updateTimelineFilter(late.state());
  EXPECT_EQ(container.read(timelineFilterProvider).timelineFilters.size(), 2U);

  // A duplicate is used nowhere and named as the original.
  store().duplicateTimelineFilter(edit.state().uuid);
  home().sortTimelineFilters();
  EXPECT_EQ(order(home()), (std::vector<std::string>{"B2*", "A", "B2"}));

  // Deleting the chosen filter leaves the home timeline unfiltered.
  store().removeTimelineFilter(edit.state().uuid);
  home().sortTimelineFilters();
  EXPECT_EQ(order(home()), (std::vector<std::string>{"A", "B2"}));
  EXPECT_FALSE(home().state().data()->activeFilter);
  EXPECT_EQ(homeFilterOf(container.read(timelineFilterProvider)), std::nullopt);
}

}  // namespace
}  // namespace murmel::timeline
