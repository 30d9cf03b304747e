// The home tab customisation in the program's light and dark themes, with a hidden built-in tab and a
// list: pictures home-customization-light.png and home-customization-dark.png. The cards follow the
// stored configuration, and the icon dialog closes on Escape without a change.

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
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
#include "ulo/theme/geometry.h"

namespace murmel::home {
namespace {

constexpr const char* kStored =
    R"({"entries":[{"id":"home","type":"defaultType","icon":"home","name":"For You","visible":true,"mediaModel":false},)"
    R"({"id":"following","type":"defaultType","icon":"following","name":"Following","visible":false,"mediaModel":false},)"
    R"({"id":"77","type":"list","icon":"T","name":"Tech","visible":true,"mediaModel":true}]})";

// The signed-in account's preferences holding the tabs above, in the English interface.
std::shared_ptr<prefs::PreferenceStore> storedTabs(const testing::TempDir& dir) {
  testing::gtk::initToolkit();
  S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  auto store = prefs::PreferenceStore::load(dir / "preferences.json");
  (void)store->setString("userId", "42");
  (void)store->setString("42.homeTabConfiguration", kStored);
  return store;
}

// A window for the customisation over the stored tabs, drawn in the program's themes.
struct Shown {
  Shown() { window.set_default_size(640, 420); }
  testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> store = storedTabs(dir);
  Gtk::Window window;
  testing::ThemedSheet sheet{window};
};

TEST(HomeViews, TheCustomisationShowsEveryTabAsACardInBothThemes) {
  Shown on;
  auto& [dir, store, window, sheet] = on;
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

// The cards take the page's width under the small gap (the bar floats at the bottom, so no room is kept
// above), each a small gap above the next; a name is an underlined field with no room at its sides; the
// handle is three bars with the base spacing above, below and at its end; the icon dialog's icons are the
// theme's icon size; a card shown or hidden fades to its new opacity.
TEST(HomeViews, TheCardsFillThePageAndAShownOrHiddenCardFades) {
  Shown on;
  auto& [dir, store, window, sheet] = on;
  ASSERT_TRUE(sheet.apply(testing::builtInLightTheme()));
  state::ProviderContainer container(std::vector<state::Override>{
      sharedPreferencesProvider.overrideWithValue(store),
      secretStoreProvider.overrideWithValue(std::make_shared<secrets::MemorySecretStore>()),
      brindleThemeProvider.overrideWithValue(testing::builtInLightTheme())});
  const ulo::ThemeData& theme = container.read(brindleThemeProvider).themeData();
  const auto& spacing = ulo::UloSpacingThemeExtension::spacing(theme);
  auto* page = Gtk::make_managed<HomeTabCustomization>(container);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->add(*page);
  auto* host = Gtk::make_managed<OverlayHost>();
  host->add(*scroller);
  window.add(*host);
  window.show_all();
  testing::runUntilIdle();
  testing::gtk::waitForPaint(window);
  ASSERT_EQ(page->cards().size(), 3u);

  int x = 0, y = 0;
  for (std::size_t i = 0; i < page->cards().size(); ++i) {
    Gtk::Box& card = *page->cards()[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(card.get_allocated_width(), page->get_allocated_width()) << "the card takes the page's width";
    ASSERT_TRUE(card.translate_coordinates(*page, 0, 0, x, y));
    EXPECT_EQ(x, 0);
    if (i == 0) {
      EXPECT_EQ(y, ulo::px(spacing.small)) << "the small gap above the first card";
    } else {
      Gtk::Box& above = *page->cards()[i - 1];
      int aboveTop = 0;
      ASSERT_TRUE(above.translate_coordinates(*page, 0, 0, x, aboveTop));
      EXPECT_EQ(y - aboveTop - above.get_allocated_height(), ulo::px(spacing.small));
    }
  }

  // The name: an underline only, in every state, with 4 above and below and nothing at the sides.
  auto* name = testing::gtk::find<Gtk::Entry>(*page->cards()[0], [](Gtk::Entry&) { return true; });
  ASSERT_NE(name, nullptr);
  for (const bool focused : {false, true}) {
    SCOPED_TRACE(focused ? "focused" : "enabled");
    if (focused) name->grab_focus();
    testing::runUntilIdle();
    auto style = name->get_style_context();
    const Gtk::Border border = style->get_border(style->get_state());
    const Gtk::Border padding = style->get_padding(style->get_state());
    EXPECT_EQ(border.get_left(), 0);
    EXPECT_EQ(border.get_right(), 0);
    EXPECT_EQ(border.get_top(), 0);
    EXPECT_EQ(border.get_bottom(), 1);
    EXPECT_EQ(padding.get_left(), 0);
    EXPECT_EQ(padding.get_right(), 0);
    EXPECT_EQ(padding.get_top(), 4);
    EXPECT_EQ(padding.get_bottom(), 4);
  }

  // The handle: three bars, the base spacing above, below and at the end, none towards the name.
  auto* handle = testing::gtk::find<Gtk::EventBox>(*page->cards()[0], [](Gtk::EventBox& w) {
    return w.get_name() == "home-tab-handle";
  });
  ASSERT_NE(handle, nullptr);
  auto* bars = testing::gtk::find<Gtk::Image>(*handle, [](Gtk::Image&) { return true; });
  ASSERT_NE(bars, nullptr);
  EXPECT_EQ(bars->property_icon_name().get_value(), "open-menu-symbolic");
  ASSERT_TRUE(bars->translate_coordinates(*handle, 0, 0, x, y));
  const int base = ulo::px(spacing.base);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, base);
  EXPECT_EQ(handle->get_allocated_width() - x - bars->get_allocated_width(), base);
  EXPECT_EQ(handle->get_allocated_height() - y - bars->get_allocated_height(), base);

  // The icon dialog's icons: the theme's icon size.
  ASSERT_NE(page->openIconDialog(0), nullptr);
  testing::runUntilIdle();
  auto* icons = testing::gtk::find<Gtk::FlowBox>(*host, [](auto&) { return true; });
  ASSERT_NE(icons, nullptr);
  std::size_t sized = 0;
  testing::gtk::find<Gtk::Image>(*icons, [&](Gtk::Image& image) {
    EXPECT_EQ(image.get_pixel_size(), ulo::px(theme.iconTheme.size)) << image.property_icon_name().get_value();
    ++sized;
    return false;
  });
  EXPECT_EQ(sized, kHomeTabIconKeys.size());
  testing::gtk::pressKey(window, GDK_KEY_Escape);
  testing::runUntilIdle();

  // Following is hidden: its card stands faded; shown again, it fades up to full opacity.
  EXPECT_DOUBLE_EQ(page->cards()[1]->get_opacity(), 0.6);
  EXPECT_DOUBLE_EQ(page->cards()[0]->get_opacity(), 1.0);
  auto* visibility = testing::gtk::find<Gtk::Button>(*page->cards()[1], [](Gtk::Button& b) {
    return b.get_name() == "home-tab-visibility";
  });
  ASSERT_NE(visibility, nullptr);
  auto settings = Gtk::Settings::get_default();
  settings->property_gtk_enable_animations() = true;
  testing::gtk::pointerClick(*visibility);
  std::vector<double> fading;
  const bool shown = testing::runUntil([&] {
    testing::gtk::waitForPaint(window);
    fading.push_back(page->cards()[1]->get_opacity());
    return fading.back() == 1.0;
  });
  settings->property_gtk_enable_animations() = false;
  EXPECT_TRUE(shown);
  EXPECT_TRUE(container.read(homeTabConfigurationProvider).entries[1].visible);
  EXPECT_TRUE(std::any_of(fading.begin(), fading.end(), [](double v) { return v > 0.6 && v < 1; }))
      << "it faded up";
  window.remove();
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
