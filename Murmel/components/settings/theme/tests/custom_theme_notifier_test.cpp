/*
 * Tests the editor for custom themes: the rule for names, when saving is allowed, the limits and
 * order of the background colours, and which theme an id opens. Most tests build a
 * CustomThemeNotifier directly from known data, change it and compare its state. Whether it counts
 * as modified is judged against the data it started with, not by whether a setter was called. The
 * last test goes through customThemeProvider and a settings fixture, because there the starting
 * data depends on what is stored and in use.
 */
#include "murmel/settings/custom_theme_notifier.h"

#include <gtest/gtest.h>

#include "../../tests/settings_fixture.h"
#include "fake_dynamic_color.h"
#include "murmel/settings/theme_preferences.h"
#include "murmel/settings/theme_providers.h"
#include "murmel/theme/default_themes.h"

namespace murmel {
namespace {

constexpr std::int64_t A = 0xFF111111, B = 0xFF222222, C = 0xFF333333;

// Fresh Sky under the name "Mine". Tests that undo a change rely on this name and on Fresh Sky's
// other colours being the starting values.
BrindleThemeData withBackgrounds(std::vector<std::int64_t> colours) {
  return freshSkyThemeData().copyWith({.name = "Mine", .backgroundColors = std::move(colours)});
}

// A name of spaces alone is accepted, while the empty name, a dot, a tab and characters outside
// ASCII are refused.
TEST(CustomThemeEditor, NamesFollowTheRule) {
  for (const char* name : {"new theme", "Dusk-2_b", "   ", "a"}) EXPECT_TRUE(validThemeName(name)) << name;
  for (const char* name : {"", "v1.2", "Düne", "tab\there", "emoji 🙂"}) EXPECT_FALSE(validThemeName(name)) << name;
}

// An untouched theme cannot be saved although its name is valid: saving needs both a difference
// and a valid name.
TEST(CustomThemeEditor, SavingNeedsAChangeAndAValidName) {
  CustomThemeNotifier editor(withBackgrounds({A}));
  EXPECT_FALSE(editor.modified());
  EXPECT_FALSE(editor.canSaveTheme());
  editor.rename("Renamed");
  EXPECT_TRUE(editor.canSaveTheme());
  editor.changePrimaryColor(ulo::Color(0xFF00FF00));
  editor.rename("");
  EXPECT_TRUE(editor.modified());
  EXPECT_FALSE(editor.canSaveTheme());  // an invalid name blocks saving whatever else changed
  editor.rename("Mine");
  editor.changePrimaryColor(ulo::Color(static_cast<std::uint32_t>(freshSkyThemeData().primaryColor)));
  EXPECT_FALSE(editor.modified());  // every change undone by hand
}

TEST(CustomThemeEditor, BackgroundColoursStayBetweenOneAndFive) {
  CustomThemeNotifier editor(withBackgrounds({A, B}));
  editor.addBackgroundColor();
  // The added colour is a copy of the last one, so {A, B} becomes {A, B, B}.
  EXPECT_EQ(editor.state().backgroundColors, (std::vector<std::int64_t>{A, B, B}));
  editor.addBackgroundColor();
  EXPECT_TRUE(editor.canAddBackgroundColor());
  editor.addBackgroundColor();
  EXPECT_EQ(editor.state().backgroundColors.size(), 5u);
  EXPECT_FALSE(editor.canAddBackgroundColor());
  // Four removals take the five colours down to one, the lower limit.
  for (int i = 0; i < 4; ++i) editor.removeBackgroundColor(0);
  EXPECT_EQ(editor.state().backgroundColors.size(), 1u);
  EXPECT_FALSE(editor.canRemoveBackgroundColor());
  EXPECT_TRUE(editor.canAddBackgroundColor());
}

// The target index refers to the list after the colour has been taken out. For 0 to 2, taking A
// out of {A, B, C} leaves {B, C}, and inserting at 2 gives {B, C, A}. For 0 to 3, the target lies
// past the end of the remaining two, and the list stays as it was.
TEST(CustomThemeEditor, ReorderCountsTheNewIndexAfterRemoval) {
  struct Case {
    std::size_t from, to;
    std::vector<std::int64_t> expected;
  };
  for (const Case& c : std::vector<Case>{{0, 2, {B, C, A}}, {2, 0, {C, A, B}}, {1, 1, {A, B, C}}, {0, 3, {A, B, C}}}) {
    CustomThemeNotifier editor(withBackgrounds({A, B, C}));
    editor.reorderBackgroundColor(c.from, c.to);
    EXPECT_EQ(editor.state().backgroundColors, c.expected) << c.from << "->" << c.to;
  }
  CustomThemeNotifier editor(withBackgrounds({A, B, C}));
  editor.reorderBackgroundColor(0, 2);
  editor.reorderBackgroundColor(2, 0);
  EXPECT_FALSE(editor.modified());  // moved and moved back
}

// The alpha 0x4D is neither opaque nor zero, so a setter that forced either would be caught.
TEST(CustomThemeEditor, ColoursKeepTheirAlpha) {
  CustomThemeNotifier editor(withBackgrounds({A}));
  const ulo::Color translucent(0x4D123456);
  editor.changeCardColor(translucent);
  editor.changeStatusBarColor(translucent);
  editor.changeNavBarColor(translucent);
  editor.changeSecondaryColor(translucent);
  editor.changeBackgroundColor(0, translucent);
  const BrindleThemeData& d = editor.state();
  for (const std::int64_t v : {d.cardColor, d.statusBarColor, d.navBarColor, d.secondaryColor, d.backgroundColors[0]})
    EXPECT_EQ(v, 0x4D123456);
}

TEST(CustomThemeEditor, OpensTheThemeItsIdNamesOrANewCopyOfTheThemeInUse) {
  test::SettingsFixture f(R"({"lightThemeId": 3})", {dynamicColorProvider.overrideWithValue(
                                                        std::make_shared<test::FakeDynamicColor>(std::nullopt))});
  // Stored without being selected, so the theme in use is still predefined theme 3 while "Mine"
  // takes the first custom id.
  f.container->read(themePreferencesProvider.notifier()).addCustomTheme(withBackgrounds({A}), std::nullopt, false, false);
  auto fresh = f.container->listen(customThemeProvider(std::nullopt), [](const BrindleThemeData&) {});
  const BrindleThemeData& created = f.container->read(customThemeProvider(std::nullopt));
  EXPECT_EQ(created.name, "new theme");
  EXPECT_EQ(created.primaryColor, predefinedThemeData()[3].primaryColor);  // the theme in use
  // The copy already renamed to "new theme" is the starting point, so the new name alone does not
  // count as a change.
  EXPECT_FALSE(f.container->read(customThemeProvider(std::nullopt).notifier()).canSaveTheme());
  auto existing = f.container->listen(customThemeProvider(kFirstCustomThemeId), [](const BrindleThemeData&) {});
  EXPECT_EQ(f.container->read(customThemeProvider(kFirstCustomThemeId)).name, "Mine");
  // An id past the stored themes opens a new copy, just like no id at all.
  auto missing = f.container->listen(customThemeProvider(kFirstCustomThemeId + 7), [](const BrindleThemeData&) {});
  EXPECT_EQ(f.container->read(customThemeProvider(kFirstCustomThemeId + 7)).name, "new theme");
}

}  // namespace
}  // namespace murmel
