/*
 * Checks the general settings record against a store filled from JSON: reading, fallbacks,
 * setters, the build number and the printed and hashed forms. Most tests go through the provider
 * in a fixture's container and compare the record with what the store holds. Two tests build
 * notifiers by hand, one to see a second read of the same store and one to choose the device
 * information.
 */
#include "murmel/settings/general_preferences.h"

#include <gtest/gtest.h>

#include "../../tests/settings_fixture.h"
#include "murmel/log/logger.h"

namespace murmel {
namespace {

using test::SettingsFixture;

// Each call has a store and container of its own, so nothing carries over between reads. The
// record is returned by value and outlives the fixture.
GeneralPreferences readGeneral(std::string_view json) {
  SettingsFixture f(json);
  return f.container->read(generalPreferencesProvider);
}

TEST(GeneralPreferences, StoredFormReadsIntoTheRecord) {
  const GeneralPreferences defaults;
  EXPECT_EQ(readGeneral("{}"), defaults);
  EXPECT_EQ(defaults.listBottomActionButton,
            (std::vector<std::string>{"reply", "showReplies", "retweet", "favorite", "bookmark", "share", "translate"}));
  EXPECT_FALSE(defaults.keepLastHomeTimelinePosition());
  EXPECT_FALSE(defaults.keepLastFollowingTimelinePosition());

  // Each setting differs from its default, so a key that is misspelt or not read at all shows up
  // as a failed expectation. The two position values, 0 and 5, lie on either side of 2 and both
  // mean that the position is kept.
  const GeneralPreferences stored = readGeneral(R"({
    "showChangelogDialog": true, "lastShownVersion": 57, "performanceMode": false,
    "timeLinePerformanceMode": false, "listCopyMode": false, "mlApple": true, "disabledVibration": true,
    "crashReports": true, "homeTimelinePositionBehavior": 0, "followingTimelinePositionBehavior": 5,
    "floatingComposeButton": true, "homeTimelineRefreshBehavior": true, "followingTimelineRefreshBehavior": true,
    "hideHomeTabBar": false, "hideHomeAppBar": true, "bottomAppBar": false, "alwaysUse24HourFormat": true,
    "autoTransateTweets": true, "ipadWideModeLayout": true, "listBottomActionButton": ["share", "reply"]})");
  EXPECT_TRUE(stored.showChangelogDialog);
  EXPECT_EQ(stored.lastShownVersion, 57);
  EXPECT_FALSE(stored.performanceMode);
  EXPECT_FALSE(stored.timeLinePerformanceMode);
  EXPECT_FALSE(stored.listCopyMode);
  EXPECT_TRUE(stored.mlApple && stored.disabledVibration && stored.crashReports);
  EXPECT_TRUE(stored.keepLastHomeTimelinePosition());
  EXPECT_TRUE(stored.keepLastFollowingTimelinePosition());
  EXPECT_TRUE(stored.floatingComposeButton && stored.homeTimelineRefreshBehavior &&
              stored.followingTimelineRefreshBehavior);
  EXPECT_FALSE(stored.hideHomeAppBar);  // read from "hideHomeTabBar"; a key named after the field is no setting
  EXPECT_FALSE(stored.bottomAppBar);
  EXPECT_TRUE(stored.alwaysUse24HourFormat && stored.autoTransateTweets && stored.ipadWideModeLayout);
  EXPECT_EQ(stored.listBottomActionButton, (std::vector<std::string>{"share", "reply"}));
}

TEST(GeneralPreferences, WronglyTypedValuesReadAsTheirDefaultsAndAreLoggedByKey) {
  log::Capture capture("PreferenceStore");
  const GeneralPreferences stored = readGeneral(R"({
    "performanceMode": "no", "lastShownVersion": "57", "homeTimelinePositionBehavior": true,
    "listBottomActionButton": "share", "bottomAppBar": 0, "listCopyMode": null})");
  // Nothing is converted: the text "57" doesn't become 57, and the number 0 doesn't become false
  // for bottomAppBar, which stays true.
  EXPECT_EQ(stored, GeneralPreferences{});
  // listCopyMode is left out of this list: its null is checked only for giving the default, not
  // for being logged.
  for (const char* key : {"performanceMode", "lastShownVersion", "homeTimelinePositionBehavior",
                          "listBottomActionButton", "bottomAppBar"}) {
    bool named = false;
    for (const std::string& message : capture.messages()) named = named || message.find(key) != std::string::npos;
    EXPECT_TRUE(named) << key;
  }
}

// An empty list is a value of the right type, so it must not be mistaken for a missing key and
// replaced by the seven default buttons.
TEST(GeneralPreferences, AnEmptyStoredButtonListStaysEmpty) {
  EXPECT_TRUE(readGeneral(R"({"listBottomActionButton": []})").listBottomActionButton.empty());
}

// The values surround 2 and include a negative and a large one, so the test fails if the
// comparison becomes a range check or a test for known values.
TEST(GeneralPreferences, OnlyPositionBehaviourTwoTurnsKeepingOff) {
  for (const int behaviour : {-1, 0, 1, 3, 5, 1000}) {
    GeneralPreferences p;
    p.homeTimelinePositionBehavior = behaviour;
    EXPECT_TRUE(p.keepLastHomeTimelinePosition()) << behaviour;
  }
  EXPECT_FALSE(GeneralPreferences{}.keepLastHomeTimelinePosition());
}

// Each row ties a setter to its field and its key, so a setter that changes the right field but
// writes another key is caught. A new bool setter needs a row here.
TEST(GeneralPreferences, SettersPublishThenStoreTheirKey) {
  SettingsFixture f;
  auto& notifier = f.container->read(generalPreferencesProvider.notifier());
  struct Case {
    void (GeneralPreferencesNotifier::*set)(bool);
    bool GeneralPreferences::*field;
    const char* key;
  };
  for (const Case& c : std::vector<Case>{
           {&GeneralPreferencesNotifier::setPerformanceMode, &GeneralPreferences::performanceMode, "performanceMode"},
           {&GeneralPreferencesNotifier::setTimeLinePerformanceMode, &GeneralPreferences::timeLinePerformanceMode,
            "timeLinePerformanceMode"},
           {&GeneralPreferencesNotifier::setListCopyMode, &GeneralPreferences::listCopyMode, "listCopyMode"},
           {&GeneralPreferencesNotifier::setDisabledVibration, &GeneralPreferences::disabledVibration,
            "disabledVibration"},
           {&GeneralPreferencesNotifier::setAutoTransateTweets, &GeneralPreferences::autoTransateTweets,
            "autoTransateTweets"}}) {
    // Flipping the current value makes sure that the setter has something to change; passing the
    // default could succeed without any effect.
    const bool flipped = !(f.container->read(generalPreferencesProvider).*c.field);
    (notifier.*c.set)(flipped);
    EXPECT_EQ(f.container->read(generalPreferencesProvider).*c.field, flipped) << c.key;
    EXPECT_EQ(f.store->getBool(c.key), flipped) << c.key;
  }
  // The same value again is still written.
  f.store->remove("listCopyMode");
  // Removing the key changed the store alone, so the record still holds the value set in the loop.
  // Passing it back changes nothing in the record, and the key returns only because the write is
  // unconditional.
  notifier.setListCopyMode(f.container->read(generalPreferencesProvider).listCopyMode);
  EXPECT_TRUE(f.store->contains("listCopyMode"));
}

// The action order written by its own editor straight to the store changes neither the record nor its
// listeners: the record holds the order it was read with until it is made again.
TEST(GeneralPreferences, AnActionOrderWrittenByOtherCodeWaitsForTheNextRecord) {
  SettingsFixture f;
  std::vector<std::vector<std::string>> heard;
  auto subscription = f.container->listen(generalPreferencesProvider,
                                          [&](const GeneralPreferences& p) { heard.push_back(p.listBottomActionButton); });
  f.store->setStringList("listBottomActionButton", {"share", "favorite"});
  // A key outside the record must not wake the listener either.
  f.store->setBool("unrelated", true);
  EXPECT_EQ(f.container->read(generalPreferencesProvider).listBottomActionButton,
            defaultListBottomActionButton());
  EXPECT_EQ(heard.size(), 0u);
  // A second notifier on the same preferences reads the store in its constructor and so sees the
  // new order. Empty device information is enough, since reading the record doesn't use it.
  const GeneralPreferencesNotifier again(DeviceInfo{}, f.container->read(preferencesProvider(std::nullopt)));
  EXPECT_EQ(again.state().listBottomActionButton, (std::vector<std::string>{"share", "favorite"}));
}

// Only "57" is digits to the end. "1.0" and "12a" begin with a number but leave a rest, and "" has
// no digits, so for these three the record and the store must stay untouched.
TEST(GeneralPreferences, TheLastShownVersionIsTheBuildNumberWhenItIsAWholeNumber) {
  for (const auto& [build, expected] : std::vector<std::pair<std::string, std::optional<std::int64_t>>>{
           {"57", 57}, {"1.0", std::nullopt}, {"", std::nullopt}, {"12a", std::nullopt}}) {
    SettingsFixture f;
    DeviceInfo device;
    device.packageInfo = PackageInfo{};
    device.packageInfo->buildNumber = build;
    GeneralPreferencesNotifier notifier(device, f.container->read(preferencesProvider(std::nullopt)));
    notifier.updateLastShownVersion();
    // Where no number is expected, 0 is the record's default; the next line tells that apart from
    // a written 0, because the key must be absent from the store.
    EXPECT_EQ(notifier.state().lastShownVersion, expected.value_or(0)) << build;
    EXPECT_EQ(f.store->getInt("lastShownVersion"), expected) << build;
  }
  SettingsFixture f;  // device information not read yet
  // Without package information the update returns before it parses anything, so not even a 0 may
  // be stored.
  GeneralPreferencesNotifier notifier(DeviceInfo{}, f.container->read(preferencesProvider(std::nullopt)));
  notifier.updateLastShownVersion();
  EXPECT_FALSE(f.store->contains("lastShownVersion"));
}

// The two records come from separate stores, so the equal hashes rest on their contents.
TEST(GeneralPreferences, EqualRecordsHashAlikeAndPrintTheirFields) {
  const GeneralPreferences a = readGeneral(R"({"performanceMode": false})");
  const GeneralPreferences b = readGeneral(R"({"performanceMode": false})");
  EXPECT_EQ(std::hash<GeneralPreferences>{}(a), std::hash<GeneralPreferences>{}(b));
  EXPECT_EQ(generalPreferencesProvider.name(), "GeneralPreferencesProvider");
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix
  // and leaves the remaining fields open.
  EXPECT_EQ(GeneralPreferences{}.toString().rfind("GeneralPreferences(showChangelogDialog: false, lastShownVersion: 0, "
                                                  "performanceMode: true",
                                                  0),
            0u);
}

}  // namespace
}  // namespace murmel
