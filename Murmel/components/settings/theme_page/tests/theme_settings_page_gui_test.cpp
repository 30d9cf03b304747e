// The theme page in the light and the dark desktop style: each card in its own theme, the marks and
// borders of the chosen themes, and what a click and the sheet's rows choose.

#include "murmel/settings/theme_settings_page.h"

#include <gtest/gtest.h>

#include <fstream>

#include "murmel/l10n/s.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/prefs/preference_store.h"
#include "murmel/secrets/secret_store.h"
#include "murmel/settings/theme_preferences.h"
#include "murmel/settings/theme_providers.h"
#include "murmel/test_support/fake_platform.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/testing/xvfb.h"

namespace murmel {
namespace {

class NoAccentColour : public plugins::DynamicColor {
  bool available() const override { return false; }
  void requestAccentColor(AccentColorCallback done) override { done(std::nullopt); }
};

class ThemePageTest : public ::testing::Test {
 protected:
  ThemePageTest() {
    std::ofstream(dir / "preferences.json") << R"({"lightThemeId": 0, "darkThemeId": 2})";
    store = prefs::PreferenceStore::load(dir / "preferences.json");
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        sharedPreferencesProvider.overrideWithValue(store),
        secretStoreProvider.overrideWithValue(std::make_shared<secrets::MemorySecretStore>()),
        brightnessSourceProvider.overrideWithValue(brightness),
        dynamicColorProvider.overrideWithValue(std::make_shared<NoAccentColour>())});
    window.set_default_size(560, 1000);
  }

  ThemeSettingsPage& open() {
    page = Gtk::make_managed<ThemeSettingsPage>(*container);
    window.add(*page);
    window.show_all();
    return *page;
  }

  void draw(const std::string& name) {
    testing::ThemedSheet sheet(window);
    ASSERT_TRUE(sheet.apply(container->read(brindleThemeProvider)));
    (void)sheet.draw(name);
  }

  struct Toolkit {
    Toolkit() {
      testing::gtk::initToolkit();
      S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
    }
  } toolkit;  // first: the window needs the display
  testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> store;
  std::shared_ptr<test::SwitchableBrightness> brightness = std::make_shared<test::SwitchableBrightness>();
  std::unique_ptr<state::ProviderContainer> container;
  Gtk::Window window;
  ThemeSettingsPage* page = nullptr;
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
  shown.cards()[3]->tap();  // "Sunset Glow" while the desktop is dark
  EXPECT_EQ(container->read(themePreferencesProvider).darkThemeId, 3);
  EXPECT_EQ(container->read(themePreferencesProvider).lightThemeId, 0);
  EXPECT_EQ(store->getInt("darkThemeId"), 3);
  EXPECT_FALSE(store->contains("lightThemeId") && store->getInt("lightThemeId") != 0);
  EXPECT_TRUE(shown.cards()[3]->selectedDark());
  EXPECT_FALSE(shown.cards()[2]->selectedDark());
  EXPECT_EQ(container->read(brindleThemeProvider).name(), "Sunset Glow");  // the window follows at once

  brightness->change(ulo::Brightness::light);
  testing::runUntilIdle();
  shown.cards()[6]->tap();
  EXPECT_EQ(container->read(themePreferencesProvider).lightThemeId, 6);
  EXPECT_EQ(container->read(themePreferencesProvider).darkThemeId, 3);
  EXPECT_EQ(container->read(brindleThemeProvider).name(), "Arctic Frost");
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
