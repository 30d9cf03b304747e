// The home tab customisation in the program's light and dark themes, with a hidden built-in tab and a
// list: pictures home-customization-light.png and home-customization-dark.png. The cards follow the
// stored configuration, and the icon dialog closes on Escape without a change.

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <optional>
#include <set>
#include <string>

#include "murmel/home/home_tab_configuration.h"
#include "murmel/home/home_tab_configuration_notifier.h"
#include "murmel/home/home_tab_view.h"
#include "murmel/home/home_tab_customization.h"
#include "murmel/l10n/s.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/secrets/secret_store.h"
#include "murmel/services/overlay_host.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/themed_sheet.h"

namespace murmel::home {
namespace {

constexpr const char* kStored =
    R"({"entries":[{"id":"home","type":"defaultType","icon":"home","name":"For You","visible":true,"mediaModel":false},)"
    R"({"id":"following","type":"defaultType","icon":"following","name":"Following","visible":false,"mediaModel":false},)"
    R"({"id":"77","type":"list","icon":"T","name":"Tech","visible":true,"mediaModel":true}]})";

TEST(HomeViews, TheCustomisationShowsEveryTabAsACardInBothThemes) {
  testing::gtk::initToolkit();
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  testing::TempDir dir;
  auto store = prefs::PreferenceStore::load(dir / "preferences.json");
  (void)store->setString("userId", "42");
  (void)store->setString("42.homeTabConfiguration", kStored);
  Gtk::Window window;
  window.set_default_size(640, 420);
  testing::ThemedSheet sheet(window);
  std::unique_ptr<state::ProviderContainer> container;
  HomeTabCustomization* page = nullptr;
  OverlayHost* host = nullptr;
  sheet.drawLightAndDark("home-customization", [&](const BrindleTheme& theme) {
    if (window.get_child() != nullptr) window.remove();
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        sharedPreferencesProvider.overrideWithValue(store),
        secretStoreProvider.overrideWithValue(std::make_shared<secrets::MemorySecretStore>()),
        brindleThemeProvider.overrideWithValue(theme)});
    page = Gtk::make_managed<HomeTabCustomization>(*container);
    auto* scaffold = Gtk::make_managed<Gtk::ScrolledWindow>();
    scaffold->get_style_context()->add_class("brindle-scaffold");
    scaffold->add(*page);
    host = Gtk::make_managed<OverlayHost>();
    host->add(*scaffold);
    window.add(*host);
    window.show_all();
  });
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->cards().size(), 3u);
  EXPECT_TRUE(page->cards()[1]->get_style_context()->has_class("hidden-entry")) << "Following is hidden";
  EXPECT_NE(page->addListCard(), nullptr) << "fewer than ten lists";

  // A name field hints nothing: cleared, it stores an empty name (the tab then shows its icon alone) and
  // stands empty.
  const auto nameField = [&](std::size_t card) {
    return testing::gtk::find<Gtk::Entry>(*page->cards()[card], [](Gtk::Entry&) { return true; });
  };
  for (std::size_t card = 0; card < page->cards().size(); ++card) {
    ASSERT_NE(nameField(card), nullptr);
    EXPECT_EQ(nameField(card)->get_placeholder_text(), "") << card;
  }
  nameField(0)->set_text("");
  testing::runUntilIdle();
  EXPECT_EQ(container->read(homeTabConfigurationProvider).entries[0].name, "");
  EXPECT_EQ(nameField(0)->get_placeholder_text(), "");
  EXPECT_EQ(nameField(0)->get_accessible()->get_name(), S::current().tabName()) << "an empty field keeps its name";
  testing::gtk::waitForPaint(window);
  (void)sheet.draw("home-customization-unnamed-dark.png");  // the last theme drawn

  auto dialog = page->openIconDialog(2);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(host->dialogCount(), 1u) << "on the window's dialog stack";
  testing::runUntilIdle();
  testing::gtk::pressKey(window, GDK_KEY_Escape);
  testing::runUntilIdle();
  EXPECT_FALSE(dialog->isOpen());
  EXPECT_EQ(container->read(homeTabConfigurationProvider).entries[2].icon, "T") << "Escape leaves the icon";

  // A choice changes the icon and closes the dialog, though no one holds it.
  (void)page->openIconDialog(2);
  auto* icons = testing::gtk::find<Gtk::FlowBox>(*host, [](auto&) { return true; });
  ASSERT_NE(icons, nullptr);
  auto* choice = testing::gtk::find<Gtk::Button>(*icons, [](Gtk::Button& b) { return b.get_accessible()->get_name() != "T"; });
  ASSERT_NE(choice, nullptr);
  const std::string chosen = choice->get_accessible()->get_name();
  testing::gtk::pointerClick(*choice);
  testing::runUntilIdle();
  EXPECT_EQ(host->dialogCount(), 0u);
  EXPECT_EQ(container->read(homeTabConfigurationProvider).entries[2].icon, chosen);
  page = nullptr;
  if (window.get_child() != nullptr) window.remove();
  container.reset();
}

// Every icon key shows a line-style icon of its own (the desktop theme's, or one drawn for this program),
// never a character of a font, which may come out as a coloured emoji or a glyph of another meaning;
// an unknown key shows the circle, a one-character icon the letter. Pictures home-tab-icons-light.png and
// home-tab-icons-dark.png show them all in the key order.
TEST(HomeViews, EveryIconKeyShowsALineIconOfItsMeaning) {
  testing::gtk::initToolkit();
  Gtk::Window window;
  window.set_default_size(420, 120);
  testing::ThemedSheet sheet(window);
  Gtk::FlowBox icons;
  icons.set_max_children_per_line(12);
  icons.set_selection_mode(Gtk::SELECTION_NONE);
  const auto iconName = [&icons](const std::optional<std::string>& key) -> std::string {
    Gtk::Widget* glyph = homeTabEntryIcon(key, 24);
    icons.add(*glyph);
    auto* image = dynamic_cast<Gtk::Image*>(glyph);
    return image == nullptr ? "" : image->property_icon_name().get_value();
  };
  std::set<std::string> names;
  for (const std::string_view key : kHomeTabIconKeys) {
    const std::string name = iconName(std::string(key));
    SCOPED_TRACE(std::string(key) + " → " + name);
    ASSERT_FALSE(name.empty()) << "an icon, not a character";
    EXPECT_TRUE(name.ends_with("-symbolic"));
    EXPECT_TRUE(Gtk::IconTheme::get_default()->has_icon(name));
    names.insert(name);
  }
  EXPECT_EQ(names.size(), kHomeTabIconKeys.size()) << "each key its own glyph";
  const std::pair<const char*, const char*> meanings[] = {
      {"lightbulb", "murmel-lightbulb-symbolic"},   {"following", "system-users-symbolic"},
      {"sun_max", "display-brightness-symbolic"},   {"music_note_2", "murmel-music-notes-symbolic"},
      {"hand_thumbsup", "murmel-thumbs-up-symbolic"}, {"bookMarks", "murmel-circle-symbolic"},
  };
  for (const auto& [key, name] : meanings) EXPECT_EQ(iconName(std::string(key)), name) << key;
  EXPECT_EQ(iconName(std::nullopt), "murmel-circle-symbolic");
  Gtk::Widget* letter = homeTabEntryIcon(std::string("T"), 24);
  icons.add(*letter);
  auto* label = dynamic_cast<Gtk::Label*>(letter);
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(std::string(label->get_text()).starts_with("T"));

  sheet.drawLightAndDark("home-tab-icons", [&](const BrindleTheme&) {
    if (window.get_child() == nullptr) window.add(icons);
    window.show_all();
  });
  window.remove();
}

}  // namespace
}  // namespace murmel::home
