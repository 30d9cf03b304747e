/*
 * Checks how stored JSON becomes the display record, how steps turn into pixels, and what the one
 * setter changes. Reading tests go through readDisplay, which builds a container over the given
 * JSON; setter tests keep their fixture, so they can look at both the published state and the
 * store after a call.
 */
#include "murmel/settings/display_preferences.h"

#include <gtest/gtest.h>

#include "../../tests/settings_fixture.h"

namespace murmel {
namespace {

using test::SettingsFixture;

// Returns by value because the fixture and its container end with this call.
DisplayPreferences readDisplay(std::string_view json) {
  SettingsFixture f(json);
  return f.container->read(displayPreferencesProvider);
}

TEST(DisplayPreferences, StoredFormReadsIntoTheRecord) {
  const DisplayPreferences defaults = readDisplay("{}");
  EXPECT_TRUE(defaults.compactMode);
  EXPECT_EQ(defaults.displayFont, "");
  EXPECT_EQ(defaults.bodyFont, "");
  EXPECT_EQ(defaults.fontSizeDeltaId, 0);
  EXPECT_FALSE(defaults.absoluteTweetTime);

  // The last key carries the name of the field, not the key that is read. It says false, so the
  // expected true can only come from `showAbsoluteTime`.
  const DisplayPreferences stored = readDisplay(R"({"compactMode": false, "displayFontFamily": "Noto Serif",
      "bodyFontFamily": "Noto Sans", "fontSizeDeltaId": 2, "showAbsoluteTime": true, "absoluteTweetTime": false})");
  EXPECT_EQ(stored, (DisplayPreferences{false, "Noto Serif", "Noto Sans", 2, true}));
  // Four values of the wrong type and one missing key: each falls back to its own default, and the
  // text "2" is not converted to a number.
  EXPECT_EQ(readDisplay(R"({"compactMode": 1, "displayFontFamily": 3, "fontSizeDeltaId": "2", "showAbsoluteTime": "true"})"),
            DisplayPreferences{});
}

TEST(DisplayPreferences, TextSizeStepsGiveTwoPixelsEachWithinTheirRange) {
  // The last two ids lie outside the range on either side and must add nothing.
  for (const auto& [id, delta] : std::vector<std::pair<std::int64_t, double>>{
           {-2, -4.0}, {-1, -2.0}, {0, 0.0}, {1, 2.0}, {2, 4.0}, {3, 0.0}, {-5, 0.0}}) {
    const DisplayPreferences p = readDisplay(R"({"fontSizeDeltaId": )" + std::to_string(id) + "}");
    // The id is kept even where it gives no pixels, as with 3 and -5.
    EXPECT_EQ(p.fontSizeDeltaId, id);
    EXPECT_DOUBLE_EQ(p.fontSizeDelta(), delta) << id;
  }
}

TEST(DisplayPreferences, TheStepSetterPublishesAndStores) {
  SettingsFixture f;
  int heard = 0;
  auto subscription = f.container->listen(displayPreferencesProvider, [&](const DisplayPreferences&) { ++heard; });
  f.container->read(displayPreferencesProvider.notifier()).setFontSizeDeltaId(-1);
  // Exactly one call: listening alone reports nothing, and the setter publishes once.
  EXPECT_EQ(heard, 1);
  EXPECT_DOUBLE_EQ(f.container->read(displayPreferencesProvider).fontSizeDelta(), -2.0);
  // Read directly after the setter, so the store must already hold the new step.
  EXPECT_EQ(f.store->getInt("fontSizeDeltaId"), -1);
  EXPECT_EQ(DisplayPreferences{}.toString(),
            "DisplayPreferences(compactMode: true, displayFont: , bodyFont: , fontSizeDeltaId: 0, absoluteTweetTime: "
            "false)");
  EXPECT_EQ(displayPreferencesProvider.name(), "DisplayPreferencesProvider");
}

// Absolute times and the two font families have no writer: stored values are read (above), and nothing of
// the record but the text size step can be changed or written.
template <typename Notifier>
constexpr bool writesTimeOrFonts = requires(Notifier& n) { n.setAbsoluteTweetTime(true); } ||
                                   requires(Notifier& n) { n.setDisplayFont(std::string()); } ||
                                   requires(Notifier& n) { n.setBodyFont(std::string()); };

TEST(DisplayPreferences, OnlyTheStepHasAWriter) {
  // The setters are looked up on a template parameter, so a missing one yields false instead of a
  // compile error.
  EXPECT_FALSE(writesTimeOrFonts<DisplayPreferencesNotifier>);
  SettingsFixture f(R"({"showAbsoluteTime": true, "displayFontFamily": "Noto Serif", "bodyFontFamily": "Noto Sans"})");
  f.container->read(displayPreferencesProvider.notifier()).setFontSizeDeltaId(1);
  // The first `true` is the default of compactMode, which the JSON leaves out; the rest shows that
  // the setter kept what was loaded.
  EXPECT_EQ(f.container->read(displayPreferencesProvider), (DisplayPreferences{true, "Noto Serif", "Noto Sans", 1, true}));
  EXPECT_EQ(f.store->getBool("showAbsoluteTime"), true);
  EXPECT_EQ(f.store->getString("displayFontFamily"), "Noto Serif");
  EXPECT_EQ(f.store->getString("bodyFontFamily"), "Noto Sans");
}

}  // namespace
}  // namespace murmel
