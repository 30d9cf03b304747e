/*
 * Tests how theme choices and custom themes are kept in the state record and written to the store.
 * The fixture starts from a JSON text of stored settings and notes the key of each write, so tests
 * can check which keys were touched and in what order, besides the resulting record. A second
 * fixture starts from values of the wrong type.
 */
#include "murmel/settings/theme_preferences.h"

#include <gtest/gtest.h>

#include "../../tests/settings_fixture.h"
#include "murmel/log/logger.h"
#include "murmel/theme/default_themes.h"

namespace murmel {
namespace {

// Subclasses pass other stored settings to the constructor; without them the account starts empty.
class ThemePreferencesTest : public ::testing::Test {
 protected:
  explicit ThemePreferencesTest(std::string_view stored = "{}") : f(stored) {
    writes = f.store->listen([this](std::string_view key) { written.emplace_back(key); });
  }
  ThemePreferencesNotifier& notifier() { return f.container->read(themePreferencesProvider.notifier()); }
  const ThemePreferences& record() { return f.container->read(themePreferencesProvider); }

  test::SettingsFixture f;
  std::vector<std::string> written;
  // Holds the subscription to the store. Declared last, it is destroyed first, before the list its
  // callback appends to.
  std::shared_ptr<void> writes;
};

const BrindleThemeData kMine = freshSkyThemeData().copyWith({.name = "Mine", .primaryColor = 0xFF112233});
const BrindleThemeData kYours = darkOceanThemeData().copyWith({.name = "Yours"});

TEST_F(ThemePreferencesTest, AFreshAccountShowsFreshSkyInLightAndDarkAlike) {
  EXPECT_EQ(record(), (ThemePreferences{0, 0, {}}));
  EXPECT_EQ(record().toString(), "ThemePreferences(lightThemeId: 0, darkThemeId: 0, customThemes: [])");
  EXPECT_EQ(themePreferencesProvider.name(), "ThemePreferencesProvider");
}

// Only ids that are passed are written, and they are written without comparing them with the old
// value, which is why darkThemeId appears twice.
TEST_F(ThemePreferencesTest, SettingOneSideWritesOnlyThatSide) {
  notifier().setThemeId(std::nullopt, 3);
  EXPECT_EQ(record(), (ThemePreferences{0, 3, {}}));
  EXPECT_EQ(written, std::vector<std::string>{"darkThemeId"});
  notifier().setThemeId(6, 3);  // the same dark id is stored again
  EXPECT_EQ(written, (std::vector<std::string>{"darkThemeId", "lightThemeId", "darkThemeId"}));
  EXPECT_EQ(f.store->getInt("lightThemeId"), 6);
}

TEST_F(ThemePreferencesTest, ANewCustomThemeIsAppendedAndSelected) {
  notifier().addCustomTheme(kMine, std::nullopt, false, false);
  EXPECT_EQ(record(), (ThemePreferences{0, 0, {kMine.toJsonText()}}));
  // Forgets the write made for the first theme, so the list below shows the second call alone.
  written.clear();
  notifier().addCustomTheme(kYours, std::nullopt, true, true);
  // The second theme is at place 1 and so gets id 100 + 1 = 101. The list is written before the
  // ids that refer to it.
  EXPECT_EQ(record(), (ThemePreferences{101, 101, {kMine.toJsonText(), kYours.toJsonText()}}));
  EXPECT_EQ(written, (std::vector<std::string>{"customThemes", "lightThemeId", "darkThemeId"}));
  EXPECT_EQ(f.store->getStringList("customThemes"), record().customThemes);
}

TEST_F(ThemePreferencesTest, SavingAgainReplacesTheThemeItsIdNames) {
  notifier().addCustomTheme(kMine, std::nullopt, false, false);
  notifier().addCustomTheme(kYours, std::nullopt, false, false);
  const BrindleThemeData renamed = kMine.copyWith({.name = "Renamed"});
  // Id 100 is place 0: the first text is replaced, the second stays where it is, and only the dark
  // side is selected.
  notifier().addCustomTheme(renamed, 100, false, true);
  EXPECT_EQ(record(), (ThemePreferences{0, 100, {renamed.toJsonText(), kYours.toJsonText()}}));
}

TEST_F(ThemePreferencesTest, AnIdThatNamesNoStoredThemeChangesNothing) {
  notifier().addCustomTheme(kMine, std::nullopt, false, false);
  written.clear();
  log::Capture capture("ThemePreferencesNotifier");
  // With one theme stored, 101 is the first place past the end, while 3 and -1 lie below the
  // custom ids. The selection flags are set to show that a refused id does not get selected
  // either.
  for (const std::int64_t id : {101, 3, -1}) notifier().addCustomTheme(kYours, id, true, true);
  EXPECT_EQ(record(), (ThemePreferences{0, 0, {kMine.toJsonText()}}));
  EXPECT_TRUE(written.empty());
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].level, log::Level::severe);
  EXPECT_EQ(records[0].message, "unable to add custom theme");
}

// TEST_F builds its fixture without arguments, so other stored settings need a class of their own.
class StoredThemePreferencesTest : public ThemePreferencesTest {
 protected:
  StoredThemePreferencesTest()
      : ThemePreferencesTest(R"({"lightThemeId": "7", "darkThemeId": 5, "customThemes": "x", "9.darkThemeId": 2})") {}
};

// A string in place of a number and a string in place of a list give the defaults, without
// spoiling darkThemeId beside them. The key prefixed with "9." is another account's and is not
// read here.
TEST_F(StoredThemePreferencesTest, WronglyTypedKeysReadAsTheirDefaults) {
  EXPECT_EQ(record(), (ThemePreferences{0, 5, {}}));
}

}  // namespace
}  // namespace murmel
