// The filter records' stored JSON and the filter store with its lookups.

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "murmel/preferences/preferences_provider.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/timeline/timeline_filter_store.h"

namespace murmel::timeline {
namespace {

// Checks filter records through their JSON form, and the filter store through its notifier and the
// lookups over its state. sample() is the known record that results are compared with, while
// TimelineFilter::empty() supplies further records with new uuids. The store tests either drive
// the notifier's calls, or put raw strings under the store's keys first and then construct a
// notifier to see what it loads. Lookups take a state as argument, so they are given n.state()
// afresh after each change.
TimelineFilter sample() {
  TimelineFilter f;
  f.uuid = "3f1c2a9e-0000-4000-8000-000000000001";
  f.name = "Pictures";
  f.includes.image = true;
  f.includes.hashtags = {"#Cats", "dogs"};
  f.excludes.retweets = true;
  f.excludes.phrases = {"spoiler", "ad"};
  return f;
}

TEST(TimelineFilterJsonTest, RoundTripAndKeyOrder) {
  const auto f = sample();
  const std::string text = boost::json::serialize(f.toJson());
  // Compares the exact text, so member order counts as well as values: a reordered toJson fails
  // here even if the round trip below still passes.
  EXPECT_EQ(text,
            "{\"uuid\":\"3f1c2a9e-0000-4000-8000-000000000001\",\"name\":\"Pictures\",\"includes\":{\"image\":true,"
            "\"gif\":false,\"video\":false,\"phrases\":[],\"hashtags\":[\"#Cats\",\"dogs\"],\"mentions\":[]},"
            "\"excludes\":{\"replies\":false,\"retweets\":true,\"phrases\":[\"spoiler\",\"ad\"],\"hashtags\":[],"
            "\"mentions\":[]}}");
  EXPECT_EQ(TimelineFilter::fromJson(boost::json::parse(text).as_object()), f);

  const auto fresh = TimelineFilter::empty();
  EXPECT_EQ(fresh.name, "New filter");
  EXPECT_EQ(fresh.uuid.size(), 36U);
  // In the 8-4-4-4-12 text form, index 14 (8 + 1 + 4 + 1) is the version digit, and '4' marks a
  // random uuid.
  EXPECT_EQ(fresh.uuid[14], '4');
  EXPECT_NE(TimelineFilter::empty().uuid, fresh.uuid);
}

TEST(TimelineFilterJsonTest, StrictReading) {
  auto base = sample().toJson();
  struct Case {
    const char* name;
    std::function<void(boost::json::object&)> change;
  };
  // Each change spoils one thing in an otherwise valid object, so a throw can be put down to it. A
  // missing flag does not default to false, and the text "true" is not converted to a boolean.
  const std::vector<Case> failing = {
      {"missing video", [](auto& o) { o["includes"].as_object().erase("video"); }},
      {"video as text", [](auto& o) { o["includes"].as_object()["video"] = "true"; }},
      {"number in phrases", [](auto& o) { o["excludes"].as_object()["phrases"] = boost::json::array{1}; }},
      {"null name", [](auto& o) { o["name"] = nullptr; }},
      {"no excludes", [](auto& o) { o.erase("excludes"); }},
  };
  for (const auto& c : failing) {
    // A fresh copy for each case, or the damage of earlier cases would make later ones throw as
    // well.
    auto o = base;
    c.change(o);
    EXPECT_THROW((void)TimelineFilter::fromJson(o), FilterDecodeError) << c.name;
  }
  // Strictness covers the expected members only: an unknown one is ignored and the result still
  // equals the sample.
  auto extra = base;
  extra["colour"] = "red";
  EXPECT_EQ(TimelineFilter::fromJson(extra), sample());
}

TEST(ActiveTimelineFilterJsonTest, DataCasesAndFailures) {
  // The kind is written twice: as "type" on the assignment, and as "runtimeType" inside data,
  // after the members of the chosen case.
  const ActiveTimelineFilter user{"u1", TimelineFilterType::user, TimelineFilterData{TimelineFilterUser{"ada", "42"}}};
  EXPECT_EQ(boost::json::serialize(user.toJson()),
            "{\"uuid\":\"u1\",\"type\":\"user\",\"data\":{\"screenName\":\"ada\",\"id\":\"42\",\"runtimeType\":\"user\"}}");
  EXPECT_EQ(ActiveTimelineFilter::fromJson(user.toJson()), user);
  const ActiveTimelineFilter list{"l1", TimelineFilterType::list, TimelineFilterData{TimelineFilterList{"Friends", "7"}}};
  EXPECT_EQ(ActiveTimelineFilter::fromJson(list.toJson()), list);

  const ActiveTimelineFilter home{"h", TimelineFilterType::home, std::nullopt};
  EXPECT_EQ(boost::json::serialize(home.toJson()), "{\"uuid\":\"h\",\"type\":\"home\",\"data\":null}");
  // Missing data reads the same as the null that toJson writes.
  EXPECT_EQ(ActiveTimelineFilter::fromJson(boost::json::parse("{\"uuid\":\"h\",\"type\":\"home\"}").as_object()), home);

  try {
    (void)ActiveTimelineFilter::fromJson(
        boost::json::parse("{\"uuid\":\"x\",\"type\":\"user\",\"data\":{\"id\":\"1\",\"runtimeType\":\"group\"}}").as_object());
    // Reached only when nothing was thrown; without it, accepting "group" would pass unnoticed.
    FAIL();
  } catch (const FilterDecodeError& e) {
    EXPECT_NE(std::string(e.what()).find("Invalid union type \"group\"!"), std::string::npos);
  }
  // The outer type does not stand in for a missing runtimeType, even though the other members fit
  // a user.
  EXPECT_THROW((void)ActiveTimelineFilter::fromJson(
                   boost::json::parse("{\"uuid\":\"x\",\"type\":\"user\",\"data\":{\"id\":\"1\",\"screenName\":\"a\"}}")
                       .as_object()),
               FilterDecodeError);
  // Type names are case-sensitive: "home" is read above, "Home" is refused.
  EXPECT_THROW((void)ActiveTimelineFilter::fromJson(boost::json::parse("{\"uuid\":\"x\",\"type\":\"Home\"}").as_object()),
               FilterDecodeError);
}

// Members are built in the order declared: the folder must exist before the store takes a path in
// it, and the store before the preferences that wrap it. GoogleTest makes a new fixture for each
// test, so nothing stored carries over.
class FilterStoreTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> store = prefs::PreferenceStore::load(dir / "prefs.json");
  ulo::Preferences prefs{store};
};

TEST_F(FilterStoreTest, SelectionsLookupsAndRemoval) {
  TimelineFilterNotifier n(prefs);
  EXPECT_EQ(n.state(), TimelineFilterState{});
  EXPECT_FALSE(homeFilterOf(n.state()));

  auto a = sample();
  auto b = TimelineFilter::empty();
  n.addTimelineFilter(a);
  n.addTimelineFilter(b);
  n.selectHomeTimelineFilter(a.uuid);
  n.selectHomeTimelineFilter(b.uuid);
  // The second selection replaced the first, so home has one assignment, not two.
  ASSERT_EQ(n.state().activeTimelineFilters.size(), 1U);
  EXPECT_EQ(homeFilterOf(n.state()), b);

  n.selectListTimelineFilter(a.uuid, std::nullopt, std::nullopt);    // every list
  n.selectListTimelineFilter(b.uuid, std::string("7"), std::string("Friends"));  // list 7 only
  // The assignment for list 7 wins over the general one, and list 8, having none of its own, falls
  // back to the general one.
  EXPECT_EQ(listFilterOf(n.state(), "7"), b);
  EXPECT_EQ(listFilterOf(n.state(), "8"), a);

  data::UserData ada;
  ada.id = "42";
  ada.screenName = "ada";
  n.selectUserTimelineFilter(a.uuid, std::nullopt);
  n.selectUserTimelineFilter(b.uuid, ada);
  EXPECT_EQ(userFilterOf(n.state(), "42"), b);
  n.removeUserTimelineFilter(ada);
  // With ada's own assignment gone, the lookup falls back to the one made for every user.
  EXPECT_EQ(userFilterOf(n.state(), "42"), a);

  n.removeTimelineFilter(a.uuid);
  // List 8 depended on the general assignment of the removed filter and now has none; list 7 keeps
  // its own.
  EXPECT_EQ(listFilterOf(n.state(), "8"), std::nullopt);
  EXPECT_EQ(listFilterOf(n.state(), "7"), b);
  EXPECT_EQ(n.state().timelineFilters, std::vector<TimelineFilter>{b});

  n.duplicateTimelineFilter(b.uuid);
  // The copy goes after the original and gets its own uuid, so the two stay distinguishable under
  // the same name.
  ASSERT_EQ(n.state().timelineFilters.size(), 2U);
  EXPECT_EQ(n.state().timelineFilters[1].name, b.name);
  EXPECT_NE(n.state().timelineFilters[1].uuid, b.uuid);

  // Written and read back by a new store.
  TimelineFilterNotifier again(prefs);
  EXPECT_EQ(again.state(), n.state());
}

TEST_F(FilterStoreTest, UpdateKeepsPositionAndUnknownUuidWritesNothing) {
  TimelineFilterNotifier n(prefs);
  auto a = sample();
  n.addTimelineFilter(a);
  n.addTimelineFilter(TimelineFilter::empty());
  a.name = "Renamed";
  n.updateTimelineFilter(a);
  EXPECT_EQ(n.state().timelineFilters[0].name, "Renamed");

  // Overwrites the stored list behind the notifier's back. Any write by the notifier would replace
  // the marker, so its survival shows that the unknown uuid caused none.
  store->setStringList(kTimelineFiltersKey, {"marker"});
  auto unknown = TimelineFilter::empty();
  n.updateTimelineFilter(unknown);
  EXPECT_EQ(prefs.getStringList(kTimelineFiltersKey, {}), prefs::StringList{"marker"});
}

TEST_F(FilterStoreTest, UnreadableElementsAreSkippedAndKeptWhenWrittenBack) {
  const std::string good = boost::json::serialize(sample().toJson());
  const std::string second = boost::json::serialize(TimelineFilter::empty().toJson());
  // Three kinds of unreadable text lie between two good records: broken JSON, JSON that is not an
  // object, and an object lacking members. Loading must go on past them to reach the last one.
  store->setStringList(kTimelineFiltersKey, {good, "{not json", "[1,2]", "{\"uuid\":\"x\"}", second});
  const std::string active = boost::json::serialize(
      ActiveTimelineFilter{sample().uuid, TimelineFilterType::home, std::nullopt}.toJson());
  store->setStringList(kActiveTimelineFiltersKey, {active});

  TimelineFilterNotifier n(prefs);
  ASSERT_EQ(n.state().timelineFilters.size(), 2U);  // the rest of the list still loads
  EXPECT_EQ(homeFilterOf(n.state()), sample());     // and so do the assignments

  n.addTimelineFilter(TimelineFilter::empty());
  const auto written = prefs.getStringList(kTimelineFiltersKey, {});
  // Three readable filters (two loaded, one added) come first, then the three unreadable texts in
  // their stored order, so the original interleaving is not kept.
  ASSERT_EQ(written.size(), 6U);
  EXPECT_EQ(written[3], "{not json");
  EXPECT_EQ(written[4], "[1,2]");
  EXPECT_EQ(written[5], "{\"uuid\":\"x\"}");

  // The unreadable ones are shown as broken, and deleting one drops only its text.
  EXPECT_EQ(n.state().unreadableTimelineFilters, (std::vector<std::string>{"{not json", "[1,2]", "{\"uuid\":\"x\"}"}));
  n.removeUnreadableTimelineFilter("[1,2]");
  // Removal goes by the exact text; one that matches nothing changes nothing.
  n.removeUnreadableTimelineFilter("never stored");
  EXPECT_EQ(n.state().unreadableTimelineFilters, (std::vector<std::string>{"{not json", "{\"uuid\":\"x\"}"}));
  EXPECT_EQ(n.state().timelineFilters.size(), 3U);
  EXPECT_EQ(homeFilterOf(n.state()), sample());
  // A new notifier reads the preferences again, which shows the deletion was stored and not just
  // dropped from the state.
  EXPECT_EQ(TimelineFilterNotifier(prefs).state().unreadableTimelineFilters,
            (std::vector<std::string>{"{not json", "{\"uuid\":\"x\"}"}));
}

TEST_F(FilterStoreTest, SecondStoredHomeAssignmentIsFoundFirstAndRemovedWithIt) {
  const std::string first = boost::json::serialize(ActiveTimelineFilter{"one", TimelineFilterType::home, {}}.toJson());
  const std::string again = boost::json::serialize(ActiveTimelineFilter{"two", TimelineFilterType::home, {}}.toJson());
  // Selecting twice leaves one home assignment, so the pair is stored directly.
  store->setStringList(kActiveTimelineFiltersKey, {first, again});
  TimelineFilterNotifier n(prefs);
  // The earlier assignment wins, and it is returned although no filter with that uuid is stored.
  EXPECT_EQ(n.state().activeHomeFilter()->uuid, "one");
  n.removeHomeTimelineFilter();
  // Both must go: if only "one" were removed, "two" would take over as the home assignment.
  EXPECT_TRUE(n.state().activeTimelineFilters.empty());
}

}  // namespace
}  // namespace murmel::timeline
