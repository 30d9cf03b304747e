#pragma once
// What the theme page's and the theme editor's display tests share: a preference store with the
// account's theme keys, a desktop style that can switch, no accent colour, and a window whose overlay
// host opens the pages' dialogs and sheets.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <fstream>
#include <memory>
#include <string>

#include "murmel/l10n/s.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/prefs/preference_store.h"
#include "murmel/secrets/secret_store.h"
#include "murmel/services/overlay_host.h"
#include "murmel/services/root_view_handle.h"
#include "murmel/settings/theme_preferences.h"
#include "murmel/settings/theme_providers.h"
#include "murmel/test_support/fake_platform.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/testing/xvfb.h"

namespace murmel::test {

class NoAccentColour : public plugins::DynamicColor {
  bool available() const override { return false; }
  void requestAccentColor(AccentColorCallback done) override { done(std::nullopt); }
};

class ThemePagesTest : public ::testing::Test {
 protected:
  // `stored`: the preference file's JSON. Again for a fresh store, once the page shown before is gone.
  void start(const std::string& stored) {
    std::ofstream(dir / "preferences.json") << stored;
    store = prefs::PreferenceStore::load(dir / "preferences.json");
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        sharedPreferencesProvider.overrideWithValue(store),
        secretStoreProvider.overrideWithValue(std::make_shared<secrets::MemorySecretStore>()),
        brightnessSourceProvider.overrideWithValue(brightness),
        dynamicColorProvider.overrideWithValue(std::make_shared<NoAccentColour>())});
  }
  ThemePagesTest() {
    window.set_default_size(560, 1000);
    window.add(overlay);
    rootViewHandle().attachOverlay(overlay);
  }
  ~ThemePagesTest() override {
    overlay.remove();  // the page goes before the providers it listens to
    rootViewHandle().detachOverlay(overlay);
  }

  // Shows `page` in the window.
  template <typename Page>
  Page& show(Page* page) {
    overlay.add(*page);
    window.show_all();
    testing::runUntilIdle();
    return *page;
  }

  // Draws the window in the window's own theme (the one in use).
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
  OverlayHost overlay;
};

}  // namespace murmel::test
