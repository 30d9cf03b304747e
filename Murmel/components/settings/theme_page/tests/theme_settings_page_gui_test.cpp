// The theme page in the light and the dark desktop style: each card in its own theme, the marks and
// borders of the chosen themes, and what a click and the sheet's rows choose.

#include "murmel/settings/theme_settings_page.h"

#include <gtest/gtest.h>

#include "theme_page_fixture.h"
#include "ulo/widgets/controls.h"

namespace murmel {
namespace {

class ThemePageTest : public test::ThemePagesTest {
 protected:
  ThemePageTest() { start(R"({"lightThemeId": 0, "darkThemeId": 2})"); }

  ThemeSettingsPage& open() { return show(Gtk::make_managed<ThemeSettingsPage>(*container)); }
};

TEST_F(ThemePageTest, CardsShowTheirThemesAndTheChosenSides) {
  ThemeSettingsPage& shown = open();
  ASSERT_EQ(shown.cards().size(), 18u);
  EXPECT_EQ(shown.cards()[0]->theme().name(), "Fresh Sky");
  EXPECT_TRUE(shown.cards()[0]->selectedLight());
  EXPECT_FALSE(shown.cards()[0]->selectedDark());
  EXPECT_TRUE(shown.cards()[2]->selectedDark());
  draw("theme-page-light.png");

  brightness->change(ulo::Brightness::dark);
  testing::runUntilIdle();
  draw("theme-page-dark.png");
}

TEST_F(ThemePageTest, AClickChoosesForTheCurrentStyleAndTheSheetForEitherSide) {
  ThemeSettingsPage& shown = open();
  brightness->change(ulo::Brightness::dark);
  testing::runUntilIdle();
  testing::gtk::scrollIntoView(*shown.cards()[3]);
  testing::gtk::pointerClick(*shown.cards()[3]);  // "Sunset Glow" while the desktop is dark
  EXPECT_EQ(container->read(themePreferencesProvider).darkThemeId, 3);
  EXPECT_EQ(container->read(themePreferencesProvider).lightThemeId, 0);
  EXPECT_EQ(store->getInt("darkThemeId"), 3);
  EXPECT_FALSE(store->contains("lightThemeId") && store->getInt("lightThemeId") != 0);
  EXPECT_TRUE(shown.cards()[3]->selectedDark());
  EXPECT_FALSE(shown.cards()[2]->selectedDark());
  EXPECT_EQ(container->read(brindleThemeProvider).name(), "Sunset Glow");  // the window follows at once

  brightness->change(ulo::Brightness::light);
  testing::runUntilIdle();
  testing::gtk::scrollIntoView(*shown.cards()[6]);
  testing::gtk::pointerClick(*shown.cards()[6]);
  EXPECT_EQ(container->read(themePreferencesProvider).lightThemeId, 6);
  EXPECT_EQ(container->read(themePreferencesProvider).darkThemeId, 3);
  EXPECT_EQ(container->read(brindleThemeProvider).name(), "Arctic Frost");
}

// The account's own themes stand below the predefined ones, drawn in their own colours; their sheet
// also deletes them, and a deleted theme in use gives way to its side's fall-back.
TEST_F(ThemePageTest, CustomThemesAreChosenAndDeletedFromTheirCards) {
  auto& notifier = container->read(themePreferencesProvider.notifier());
  BrindleThemeData mine = predefinedThemeData()[4].copyWith({.name = std::string("Moss")});
  notifier.addCustomTheme(mine, std::nullopt, false, false);
  ThemeSettingsPage& shown = open();
  ASSERT_EQ(shown.customCards().size(), 1u);
  const auto [id, card] = shown.customCards().front();
  EXPECT_EQ(id, customThemeId(0));
  EXPECT_EQ(card->theme().name(), "Moss");

  testing::gtk::scrollIntoView(*card);
  testing::gtk::pointerClick(*card);  // the desktop is light
  EXPECT_EQ(container->read(themePreferencesProvider).lightThemeId, id);
  EXPECT_TRUE(shown.customCards().front().second->selectedLight());
  EXPECT_EQ(container->read(brindleThemeProvider).name(), "Moss");
  notifier.addCustomTheme(mine.copyWith({.name = std::string("Moss two")}), std::nullopt, false, false);
  testing::runUntilIdle();
  ASSERT_EQ(shown.customCards().size(), 2u);
  auto* scroll = testing::gtk::find<Gtk::ScrolledWindow>(shown, [](auto&) { return true; });
  ASSERT_NE(scroll, nullptr);
  testing::gtk::waitForPaint(window);
  scroll->get_vadjustment()->set_value(scroll->get_vadjustment()->get_upper());
  draw("theme-page-custom-themes.png");

  testing::gtk::pointerClick(*shown.customCards().front().second, 3);  // the right button opens its sheet
  testing::runUntilIdle();
  auto* remove = testing::gtk::find<ulo::UloListTile>(overlay, [](Gtk::Widget& w) { return w.get_name() == "delete-theme"; });
  ASSERT_NE(remove, nullptr);
  testing::gtk::pointerClick(*remove);
  testing::runUntilIdle();
  EXPECT_EQ(container->read(themePreferencesProvider).lightThemeId, kLightFallbackThemeId);
  EXPECT_EQ(container->read(brindleThemeProvider).name(), "Dark Ocean");
  ASSERT_EQ(shown.customCards().size(), 1u);
  EXPECT_EQ(shown.customCards().front().second->theme().name(), "Moss two");
  EXPECT_EQ(overlay.dialogCount(), 0u);  // the sheet closed before the theme went
}

// An account that never chose a theme has "Fresh Sky" on both sides: its card carries the sun and the
// moon, and the window shows it in the dark desktop style as in the light one.
class NewAccountThemePageTest : public test::ThemePagesTest {
 protected:
  NewAccountThemePageTest() { start("{}"); }
};

TEST_F(NewAccountThemePageTest, FreshSkyCarriesBothMarksInEitherStyle) {
  ThemeSettingsPage& shown = show(Gtk::make_managed<ThemeSettingsPage>(*container));
  for (const ulo::Brightness style : {ulo::Brightness::light, ulo::Brightness::dark}) {
    brightness->change(style);
    testing::runUntilIdle();
    EXPECT_TRUE(shown.cards()[0]->selectedLight());
    EXPECT_TRUE(shown.cards()[0]->selectedDark());
    for (std::size_t k = 1; k < shown.cards().size(); ++k) {
      EXPECT_FALSE(shown.cards()[k]->selectedLight() || shown.cards()[k]->selectedDark()) << k;
    }
    EXPECT_EQ(container->read(brindleThemeProvider).name(), "Fresh Sky");
  }
  draw("theme-page-new-account-dark.png");
}

TEST(ThemeLabels, PredefinedNamesShowTheirLabels) {
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  EXPECT_EQ(themeLabel("Fresh Sky"), "Light theme");
  EXPECT_EQ(themeLabel("Dark Ocean"), "Blue Serenity");
  EXPECT_EQ(themeLabel("Mystic Night"), "Dark Night Violet");
  EXPECT_EQ(themeLabel("Mine"), "Mine");
}

}  // namespace
}  // namespace murmel
