// The home page follows the settings while it is on screen, as the root view runs it: the window's style
// sheet follows the theme in use, and the cards already shown follow the text size without being opened
// again, taking the stored line limit and action order as they are built again. Pictures:
// test-artifacts/home-theme-*.png (three predefined themes and a custom one) and home-text-larger.png.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <optional>

#include "murmel/data_test/captures.h"
#include "murmel/home/home_page.h"
#include "murmel/settings/display_preferences.h"
#include "murmel/settings/general_preferences.h"
#include "murmel/settings/theme_preferences.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/theme/default_themes.h"
#include "murmel/timeline/timelines.h"
#include "murmel/timeline_view_test/service_screens.h"
#include "murmel/tweet/tweet_card.h"
#include "ulo/text/twitter_text.h"
#include "ulo/widgets/children.h"

namespace murmel::home {
namespace {

namespace gtk = testing::gtk;
using testing::Reply;

const char* kOperations = R"({"HomeTimeline": {"queryId": "qHomeTimeline"}})";

ulo::Color backgroundOf(Gtk::Widget& widget) {
  GdkRGBA* rgba = nullptr;
  auto context = widget.get_style_context();
  gtk_style_context_get(context->gobj(), gtk_style_context_get_state(context->gobj()), "background-color", &rgba, nullptr);
  const auto channel = [](double v) { return static_cast<int>(std::lround(v * 255)); };
  const ulo::Color out = ulo::Color::fromArgb(channel(rgba->alpha), channel(rgba->red), channel(rgba->green), channel(rgba->blue));
  gdk_rgba_free(rgba);
  return out;
}

// In logical pixels, as the theme states text sizes (Pango gives points at 96 dots an inch).
double fontSizeOf(Gtk::Widget& widget) {
  PangoFontDescription* font = nullptr;
  auto context = widget.get_style_context();
  gtk_style_context_get(context->gobj(), gtk_style_context_get_state(context->gobj()), "font", &font, nullptr);
  const double size = pango_font_description_get_size(font) / static_cast<double>(PANGO_SCALE) * 96 / 72;
  pango_font_description_free(font);
  return size;
}

class HomeSettingsTest : public ::testing::Test, protected timeline_view_test::ServiceScreens {
 protected:
  static void SetUpTestSuite() { startAsTheProgram(); }

  HomeSettingsTest() {
    for (const char* method : {"GET", "POST"}) {
      service.on(method, "/i/api/graphql/qHomeTimeline/HomeTimeline",
                 Reply::json(data_test::homeTimelineReply("twscrape/raw_list_timeline.json")));
    }
    ServiceScreens::start(kOperations, kUser);
    // The root view's part: the window's sheet follows the theme in use.
    following = container->listen(brindleThemeProvider, [this](const BrindleTheme& theme) { (void)sheet.apply(theme); });
    EXPECT_TRUE(sheet.apply(container->read(brindleThemeProvider)));
    page = Gtk::make_managed<HomePage>(*container, false);
    window.set_default_size(720, 900);
    window.add(*page);
    window.show_all();
    EXPECT_TRUE(testing::runUntil([&] {
      const auto& home = container->read(timeline::homeTimelineProvider);
      return home.data() != nullptr && !home.tweets().empty() && firstCard() != nullptr;
    }));
    gtk::waitForPaint(window);
  }
  ~HomeSettingsTest() override {
    following.close();
    if (page != nullptr) ulo::destroyChild(window, *page);
    container.reset();
    testing::runUntilIdle();
  }

  // The first card shown in a list.
  tweet::TweetCard* firstCard() {
    return gtk::find<tweet::TweetCard>(*page, [](tweet::TweetCard& card) { return card.get_mapped(); });
  }
  void settle() {
    testing::runUntilIdle();
    gtk::waitForPaint(window);
    testing::runUntilIdle();
  }
  // The tooltips of a card's action buttons, in their order.
  static std::vector<std::string> actions(tweet::TweetCard& card) {
    std::vector<std::string> out;
    gtk::find<Gtk::Button>(card, [&](Gtk::Button& b) {
      if (b.get_style_context()->has_class("tweet-action")) out.push_back(b.get_accessible()->get_name());
      return false;
    });
    return out;
  }
  static Gtk::Label* timeOf(tweet::TweetCard& card) {
    return gtk::find<Gtk::Label>(card, [](Gtk::Label& l) { return l.get_text().find(" · ") != Glib::ustring::npos; });
  }
  static ulo::TwitterText* textOf(tweet::TweetCard& card) {
    return gtk::find<ulo::TwitterText>(card, [](auto&) { return true; });
  }

  const UserData kUser{"1500000000000000042", "Ada Murmel", "ada_murmel", std::nullopt};
  Gtk::Window window;
  testing::ThemedSheet sheet{window};
  HomePage* page = nullptr;
  state::Subscription following;
};

// The whole window, its cards included, takes each theme chosen while it is shown.
TEST_F(HomeSettingsTest, TheHomePageTakesEachThemeChosen) {
  auto& themes = container->read(themePreferencesProvider.notifier());
  const BrindleThemeData custom{"Harbour", {0xFF0B3954, 0xFF087E8B}, 0xFFFF5A5F, 0xFFBFD7EA, 0x33FFFFFF, 0x000B3954,
                                0x00087E8B};
  themes.addCustomTheme(custom, std::nullopt, false, false);
  struct Case {
    std::int64_t id;
    std::string file;
  };
  for (const Case& c : {Case{0, "fresh-sky"}, Case{2, "mystic-night"}, Case{5, "autumn-whisper"},
                        Case{customThemeId(0), "custom"}}) {
    themes.setThemeId(c.id, std::nullopt);  // the desktop is light
    settle();
    const BrindleTheme& shown = container->read(brindleThemeProvider);
    tweet::TweetCard* card = firstCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(backgroundOf(*card), shown.themeData().cardTheme.color) << shown.name();
    (void)sheet.draw("home-theme-" + c.file + ".png");
  }
  EXPECT_EQ(container->read(brindleThemeProvider).name(), "Harbour");
}

// The home screens' own parts (the floating tab bar) take their colours from the window's one sheet: a
// change of theme recolours them, and a home page of a later set of providers gets them too, also one
// made where the first set lay in memory.
TEST_F(HomeSettingsTest, TheTabBarFollowsTheWindowsThemeInEveryContainer) {
  following.close();
  ulo::destroyChild(window, *page);
  page = nullptr;
  // One place for both sets of providers, one after the other.
  std::optional<state::ProviderContainer> providers;
  state::Subscription theme;
  HomePage* shown = nullptr;
  const auto open = [&](std::int64_t themeId) {
    providers.emplace(timeline_view_test::serviceScreenOverrides(service.url(), kOperations, store, secrets, database,
                                                                 dir / "images"));
    timeline_view_test::signIn(*providers, kUser);
    providers->read(themePreferencesProvider.notifier()).setThemeId(themeId, std::nullopt);
    theme = providers->listen(brindleThemeProvider, [this](const BrindleTheme& t) { (void)sheet.apply(t); });
    EXPECT_TRUE(sheet.apply(providers->read(brindleThemeProvider)));
    shown = Gtk::make_managed<HomePage>(*providers, false);
    window.add(*shown);
    window.show_all();
    settle();
  };
  const auto close = [&] {
    theme.close();
    ulo::destroyChild(window, *shown);
    providers.reset();
    testing::runUntilIdle();
  };
  const auto tabBar = [&] {
    return gtk::find<Gtk::Widget>(*shown, [](Gtk::Widget& w) { return w.get_style_context()->has_class("home-tab-bar"); });
  };
  const auto pageColour = [&] {
    return providers->read(brindleThemeProvider).themeData().colorScheme.background.withAlpha(255);
  };

  open(0);
  ASSERT_NE(tabBar(), nullptr);
  EXPECT_EQ(backgroundOf(*tabBar()), pageColour());
  providers->read(themePreferencesProvider.notifier()).setThemeId(2, std::nullopt);
  settle();
  ASSERT_EQ(providers->read(brindleThemeProvider).name(), "Mystic Night");
  EXPECT_EQ(backgroundOf(*tabBar()), pageColour()) << "recoloured with the theme";
  (void)sheet.draw("home-tab-bar-after-theme-change.png");
  close();

  open(0);
  ASSERT_NE(tabBar(), nullptr);
  EXPECT_NE(providers->read(brindleThemeProvider).name(), "Mystic Night");
  EXPECT_EQ(backgroundOf(*tabBar()), pageColour()) << "the second set of providers' page has its style";
  (void)sheet.draw("home-tab-bar-second-container.png");
  close();
}

// The cards already on screen follow the text size. The line limit and the action order, which their
// editors write to the store, leave them as they are until a setting the cards are built from changes
// (select to copy): the same cards are built again and show all three.
TEST_F(HomeSettingsTest, CardsOnScreenTakeTheStoredLimitAndOrderWhenTheyAreBuiltAgain) {
  tweet::TweetCard* card = firstCard();
  ASSERT_NE(card, nullptr);
  ASSERT_NE(timeOf(*card), nullptr);
  ASSERT_NE(textOf(*card), nullptr);
  const std::vector<std::string> order = actions(*card);
  ASSERT_GE(order.size(), 4u);
  const double textSize = fontSizeOf(textOf(*card)->label());

  container->read(displayPreferencesProvider.notifier()).setFontSizeDeltaId(2);
  settle();
  EXPECT_EQ(firstCard(), card) << "the same card, not one opened again";
  EXPECT_NEAR(fontSizeOf(textOf(*card)->label()), textSize + 4, 0.01);
  const int lines = textOf(*card)->label().get_layout()->get_line_count();
  ASSERT_GT(lines, 1);

  (void)store->setInt(kListMaxLineKey, 1);
  std::vector<std::string> reversed = defaultListBottomActionButton();
  std::reverse(reversed.begin(), reversed.end());
  (void)store->setStringList(kListBottomActionButtonKey, reversed);
  settle();
  EXPECT_EQ(firstCard(), card);
  EXPECT_EQ(actions(*card), order) << "the order on screen stays";
  EXPECT_EQ(textOf(*card)->label().get_layout()->get_line_count(), lines) << "the lines on screen stay";

  container->read(generalPreferencesProvider.notifier()).setListCopyMode(false);
  settle();
  EXPECT_EQ(firstCard(), card) << "the same card, built again";
  EXPECT_NEAR(fontSizeOf(textOf(*card)->label()), textSize + 4, 0.01);
  EXPECT_LE(textOf(*card)->label().get_layout()->get_line_count(), 1) << "one line shown";
  std::vector<std::string> expected = order;
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(actions(*card), expected);
  (void)sheet.draw("home-text-larger.png");
}

}  // namespace
}  // namespace murmel::home
