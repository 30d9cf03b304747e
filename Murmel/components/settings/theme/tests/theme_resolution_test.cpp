/*
 * Tests the path from a stored id to the theme on screen: resolution of ids, themes made from the
 * accent colour, and the reaction to changes of brightness, choice, account and text size. Nearly
 * all tests build a settings fixture from stored JSON, replace the plugin and where needed the
 * brightness source with fakes, and read the providers. The palette and brightness changes arrive
 * through the main loop, so it has to run until idle before results that depend on them are read.
 * Two tests count log messages to see how often stored themes are decoded.
 */
#include "murmel/settings/theme_resolution.h"

#include <gtest/gtest.h>

#include "../../tests/settings_fixture.h"
#include "fake_dynamic_color.h"
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include "murmel/log/logger.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/settings/theme_preferences.h"
#include "murmel/settings/theme_providers.h"
#include "murmel/test_support/fake_platform.h"
#include "murmel/testing/main_loop.h"
#include "murmel/theme/default_themes.h"

namespace murmel {
namespace {

constexpr plugins::AccentColor kAccent{0x35, 0x84, 0xE4};

BrindleThemeData custom(const char* name, std::int64_t primary) {
  return freshSkyThemeData().copyWith({.name = name, .primaryColor = primary});
}

// Stored custom themes: "Mine" at 100, an entry that cannot be read at 101, "Yours" at 102.
std::string storedJson(std::int64_t lightId, std::int64_t darkId) {
  // toJsonText() already returns JSON, but the store keeps each theme as a string. Serialising
  // that text once more adds the quotes and escapes it needs inside the list.
  return R"({"lightThemeId": )" + std::to_string(lightId) + R"(, "darkThemeId": )" + std::to_string(darkId) +
         R"(, "customThemes": [)" + boost::json::serialize(boost::json::value(custom("Mine", 0xFF112233).toJsonText())) +
         R"(, "{broken", )" + boost::json::serialize(boost::json::value(custom("Yours", 0xFF445566).toJsonText())) +
         "]}";
}

// Holds copies of names and colours, because the container that owns the themes is gone when
// resolve returns.
struct Themes {
  std::string light, dark;
  std::int64_t lightPrimary, darkPrimary;
};

// Builds a fresh container for each call, so no palette or choice carries over from one case to
// the next.
Themes resolve(std::int64_t lightId, std::int64_t darkId, std::optional<plugins::AccentColor> accent) {
  auto brightness = std::make_shared<test::SwitchableBrightness>();
  test::SettingsFixture f(storedJson(lightId, darkId),
                          {dynamicColorProvider.overrideWithValue(std::make_shared<test::FakeDynamicColor>(accent)),
                           brightnessSourceProvider.overrideWithValue(brightness)});
  (void)f.container->read(corePaletteProvider);
  // Reading the palette only starts the request. Without running the loop, a dynamic id would
  // still show its side's fallback.
  testing::runUntilIdle();
  const BrindleTheme& light = f.container->read(lightThemeProvider);
  const BrindleTheme& dark = f.container->read(darkThemeProvider);
  return {light.name(), dark.name(), light.data().primaryColor, dark.data().primaryColor};
}

TEST(ThemeResolution, EveryIdResolvesToItsThemeOrTheSidesFallback) {
  const auto& predefined = predefinedThemeData();
  // The same id is set on both sides: a predefined theme looks the same whichever side uses it.
  for (std::int64_t id = 0; id < 18; ++id) {
    const Themes t = resolve(id, id, std::nullopt);
    EXPECT_EQ(t.light, predefined[id].name) << id;
    EXPECT_EQ(t.dark, predefined[id].name) << id;
    EXPECT_EQ(t.lightPrimary, predefined[id].primaryColor) << id;
  }
  struct Case {
    std::int64_t id;
    std::optional<plugins::AccentColor> accent;
    const char* light;
    const char* dark;
  };
  // The dynamic ids are not bound to a side: -2 gives the light dynamic theme even in dark use. 18
  // is the first id past the predefined themes, and 99 the last before the custom ones. Whatever
  // cannot be found gives Dark Ocean on the light side and Fresh Sky on the dark side.
  for (const Case& c : std::vector<Case>{
           {-2, kAccent, "Material You · light", "Material You · light"},
           {-1, kAccent, "Material You · dark", "Material You · dark"},
           {-2, std::nullopt, "Dark Ocean", "Fresh Sky"},   // no accent colour: the fall-backs
           {-1, std::nullopt, "Dark Ocean", "Fresh Sky"},
           {-3, kAccent, "Dark Ocean", "Fresh Sky"},
           {18, kAccent, "Dark Ocean", "Fresh Sky"},
           {99, kAccent, "Dark Ocean", "Fresh Sky"},
           {100, std::nullopt, "Mine", "Mine"},
           {101, std::nullopt, "Dark Ocean", "Fresh Sky"},  // the entry that cannot be read
           {102, std::nullopt, "Yours", "Yours"},           // keeps its id past the broken one
           {103, std::nullopt, "Dark Ocean", "Fresh Sky"},  // a custom theme that no longer exists
       }) {
    const Themes t = resolve(c.id, c.id, c.accent);
    EXPECT_EQ(t.light, c.light) << c.id;
    EXPECT_EQ(t.dark, c.dark) << c.id;
  }
  // Different ids on the two sides show that each reads its own; equal ids, as used above, could
  // not reveal a mix-up.
  EXPECT_EQ(resolve(100, 102, std::nullopt).lightPrimary, 0xFF112233);
  EXPECT_EQ(resolve(100, 102, std::nullopt).darkPrimary, 0xFF445566);
}

// Both themes come from one palette and differ in tone: the light one takes the primary colour at
// tone 40, the dark one at tone 80.
TEST(ThemeResolution, DynamicThemesComeFromTheAccentColoursPalette) {
  const Themes t = resolve(-2, -1, kAccent);
  const ulo::CorePalette palette = ulo::CorePalette::of(ulo::Color::fromArgb(0xFF, 0x35, 0x84, 0xE4));
  EXPECT_EQ(t.lightPrimary, palette.primary.tone(40).value);
  EXPECT_EQ(t.darkPrimary, palette.primary.tone(80).value);
}

TEST(ThemeResolution, ThePaletteIsAskedForOnceAndAFailureMeansNone) {
  auto source = std::make_shared<test::FakeDynamicColor>(kAccent);
  test::SettingsFixture f(R"({"lightThemeId": -2})", {dynamicColorProvider.overrideWithValue(source)});
  (void)f.container->read(lightThemeProvider);
  // The first read set off the request. Once the loop has run, the watching provider is rebuilt
  // with the palette.
  testing::runUntilIdle();
  EXPECT_EQ(f.container->read(lightThemeProvider).name(), "Material You · light");
  // Leaving the dynamic theme and coming back must reuse the palette already held, so the request
  // count stays at one.
  f.container->read(themePreferencesProvider.notifier()).setThemeId(3, std::nullopt);
  f.container->read(themePreferencesProvider.notifier()).setThemeId(-2, std::nullopt);
  EXPECT_EQ(source->requests, 1);

  // Throws from inside the request, unlike a desktop that answers without a colour. The error has
  // to be logged and then treated as having no palette.
  class Failing : public plugins::DynamicColor {
    bool available() const override { return true; }
    void requestAccentColor(AccentColorCallback) override { throw std::runtime_error("portal gone"); }
  };
  log::Capture capture("error handler");
  test::SettingsFixture broken(R"({"lightThemeId": -2})",
                               {dynamicColorProvider.overrideWithValue(std::make_shared<Failing>())});
  (void)broken.container->read(lightThemeProvider);
  testing::runUntilIdle();
  EXPECT_EQ(broken.container->read(lightThemeProvider).name(), "Dark Ocean");
  EXPECT_TRUE(capture.contains("silently ignoring error"));
}

// Walks one container through several changes in a row. The light id is not stored and so defaults
// to 0, Fresh Sky; the dark id 2 is Mystic Night and shows only once the brightness turns dark.
TEST(ThemeResolution, TheThemeInUseFollowsBrightnessChoiceAndTextSize) {
  auto brightness = std::make_shared<test::SwitchableBrightness>();
  test::SettingsFixture f(R"({"darkThemeId": 2})",
                          {dynamicColorProvider.overrideWithValue(std::make_shared<test::FakeDynamicColor>(std::nullopt)),
                           brightnessSourceProvider.overrideWithValue(brightness)});
  std::vector<std::string> heard;
  auto subscription =
      f.container->listen(brindleThemeProvider, [&](const BrindleTheme& theme) { heard.push_back(theme.name()); });
  EXPECT_EQ(f.container->read(brindleThemeProvider).name(), "Fresh Sky");
  brightness->change(ulo::Brightness::dark);
  testing::runUntilIdle();
  EXPECT_EQ(f.container->read(brindleThemeProvider).name(), "Mystic Night");
  f.container->read(themePreferencesProvider.notifier()).setThemeId(std::nullopt, 4);
  EXPECT_EQ(f.container->read(brindleThemeProvider).name(), "Enchanted Forest");
  // The listener hears changes only, so Fresh Sky, the theme at the time of subscribing, is
  // missing from the list.
  EXPECT_EQ(heard, (std::vector<std::string>{"Mystic Night", "Enchanted Forest"}));
  f.container->read(displayPreferencesProvider.notifier()).setFontSizeDeltaId(2);
  // Text size is part of the built theme, so changing it rebuilds the theme in use; choice 2
  // stands for a delta of 4.
  EXPECT_DOUBLE_EQ(f.container->read(brindleThemeProvider).fontSizeDelta(), 4.0);
  EXPECT_FALSE(f.store->contains("lightThemeId"));  // brightness alone writes nothing
  EXPECT_EQ(brindleThemeProvider.name(), "BrindleThemeProvider");
}

// A widget made with the program's theme reads the theme in use each time: a change of theme replaces the
// value it was given. A theme of the caller's own (a preview's) stays the one it reads.
TEST(ThemeResolution, AReaderOfTheProgramsThemeFollowsEveryChangeAndKeepsACallersOwn) {
  auto brightness = std::make_shared<test::SwitchableBrightness>();
  test::SettingsFixture f(R"({"darkThemeId": 2})",
                          {dynamicColorProvider.overrideWithValue(std::make_shared<test::FakeDynamicColor>(std::nullopt)),
                           brightnessSourceProvider.overrideWithValue(brightness)});
  // Built by hand and not by a provider, so the container does not know this theme.
  const BrindleTheme preview(darkOceanThemeData(), false, 0, "", "");
  const ThemeReader program(*f.container, f.container->read(brindleThemeProvider).themeData());
  const ThemeReader own(*f.container, preview.themeData());
  const auto primary = [](const ulo::ThemeData& theme) { return theme.colorScheme.primary; };
  const auto inUse = [&] { return primary(f.container->read(brindleThemeProvider).themeData()); };
  // Kept as a value, since the theme it was read from is replaced further down.
  const ulo::Color first = inUse();
  EXPECT_EQ(primary(program), first);
  brightness->change(ulo::Brightness::dark);
  testing::runUntilIdle();
  f.container->read(themePreferencesProvider.notifier()).setThemeId(std::nullopt, 4);
  // If both themes had the same primary colour, the next check would pass even for a reader that
  // never followed the change, so the test stops here in that case.
  ASSERT_NE(inUse(), first);
  EXPECT_EQ(primary(program), inUse()) << "the theme in use now";
  // Comparing addresses shows that the reader hands out the very object it should, not an equal
  // copy.
  EXPECT_EQ(&program.get(), &f.container->read(brindleThemeProvider).themeData());
  EXPECT_EQ(&own.get(), &preview.themeData()) << "the caller's own theme";
}

// With user 42 signed in, the prefixed key counts and 7 gives Cherry Blossom. Clearing the sign-in
// goes back to the key without a prefix, where 5 gives Autumn Whisper. Nothing else is touched, so
// the change has to travel through the watched user id.
TEST(ThemeResolution, AnotherAccountBringsItsOwnChoice) {
  test::SettingsFixture f(R"({"lightThemeId": 5, "42.lightThemeId": 7, "userId": "42"})",
                          {dynamicColorProvider.overrideWithValue(std::make_shared<test::FakeDynamicColor>(std::nullopt))});
  EXPECT_EQ(f.container->read(lightThemeProvider).name(), "Cherry Blossom");
  f.container->read(authPreferencesProvider.notifier()).clearAuth();
  EXPECT_EQ(f.container->read(lightThemeProvider).name(), "Autumn Whisper");
}

// Each decoding of the stored list logs one message for its broken entry, so the number of
// messages counts the decodings. It must stay at one after the ids change, which works because the
// providers in between pass on only the list of texts.
TEST(ThemeResolution, ChangingOnlyTheIdsDoesNotDecodeTheCustomThemesAgain) {
  log::Capture capture("_decodeThemeData");
  test::SettingsFixture f(storedJson(100, 100),
                          {dynamicColorProvider.overrideWithValue(std::make_shared<test::FakeDynamicColor>(std::nullopt))});
  const auto& themes = f.container->read(customBrindleThemesProvider);
  ASSERT_EQ(themes.size(), 2u);
  // The second readable theme stands third in the store and keeps the id of that place.
  EXPECT_EQ(themes[1].id, 102);
  EXPECT_EQ(capture.messages().size(), 1u);
  f.container->read(themePreferencesProvider.notifier()).setThemeId(3, 4);
  (void)f.container->read(lightThemeProvider);
  EXPECT_EQ(capture.messages().size(), 1u);
  EXPECT_EQ(f.container->read(themePreferencesProvider).customThemes.size(), 3u);  // the broken text stays stored
}

// A stored theme with a colour that is not a number, null or missing is left out whole (nothing is filled
// in from another theme); the themes after it keep the ids of their places.
TEST(ThemeResolution, AStoredThemeWithAColourThatIsNoNumberIsLeftOut) {
  log::Capture capture("_decodeThemeData");
  const BrindleThemeData kept = freshSkyThemeData().copyWith({.name = std::string("Kept")});
  // The first entry has several faults at once: a word among the background colours, a text as
  // primary colour, a null status bar and no navigation bar colour. It still yields a single
  // message, and the theme after it keeps id 101 instead of moving up to 100.
  const auto themes = decodeCustomThemeList({R"({"name": "Odd", "backgroundColors": [4278190335, "blue"],)"
                                             R"( "primaryColor": "#ff0000", "secondaryColor": 4294967296,)"
                                             R"( "cardColor": 352321535, "statusBarColor": null})",
                                             kept.toJsonText()});
  ASSERT_EQ(themes.size(), 1u);
  EXPECT_EQ(themes[0].data, kept);
  EXPECT_EQ(themes[0].id, customThemeId(1));
  const auto messages = capture.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "unable to decode custom theme data");
}

}  // namespace
}  // namespace murmel
