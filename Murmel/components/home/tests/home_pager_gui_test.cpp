// The home page's pages following a drag, against the fake service serving real captured timeline
// pages: a touch drag moves nothing until it has gone a tenth of the width, then the neighbour page slides
// in under the finger (built as it comes into view) and the drawer's entries come in with the drawer;
// released, the pages settle on the nearest page, or the next one after a fling, gliding there. A
// touchpad's two-finger swipe does the same; a tilt wheel's click pages once. Pictures of the pages
// half-way: test-artifacts/home-pager-*-light.png and -dark.png.

#include <gtest/gtest.h>

#include <tuple>
#include <gtkmm.h>

#include <cmath>
#include <cstdlib>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/authentication/authentication.h"
#include "murmel/data_test/captures.h"
#include "murmel/home/home_drawer.h"
#include "murmel/home/home_page.h"
#include "murmel/home/home_tab_configuration_notifier.h"
#include "murmel/home/home_tab_view.h"
#include "murmel/l10n/s.h"
#include "murmel/live_audio/live_audio_player.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/router/router_view.h"
#include "murmel/secrets/secret_store.h"
#include "murmel/services/overlay_host.h"
#include "murmel/services/root_view_handle.h"
#include "murmel/services/time_ticker.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/interface_language.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/timeline/local_database_provider.h"
#include "murmel/timeline/timelines.h"
#include "murmel/preferences/layout_preferences.h"
#include "murmel/settings/general_preferences.h"
#include "murmel/timeline_view/media_timeline_view.h"
#include "murmel/timeline_view/my_pages.h"
#include "murmel/timeline_view/timeline_view.h"
#include "murmel/timeline_view_test/service_screens.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/tweet_test/offline_tweet_service.h"
#include "ulo/sliver/lazy_sliver_view.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/children.h"

namespace murmel::home {
namespace {

namespace gtk = testing::gtk;
using testing::FakeService;
using testing::Reply;

constexpr int kWidth = 800;

const char* kOperations = R"({
  "HomeTimeline": {"queryId": "qHomeTimeline"}, "HomeLatestTimeline": {"queryId": "qHomeLatestTimeline"}
})";

std::string graphql(const std::string& operation) { return "/i/api/graphql/q" + operation + "/" + operation; }

bool hasClass(Gtk::Widget* widget, const char* name) {
  return widget != nullptr && widget->get_style_context()->has_class(name);
}

class HomePagerTest : public ::testing::Test, protected timeline_view_test::ServiceScreens {
 protected:
  static void SetUpTestSuite() {
    startAsTheProgram();
  }

  HomePagerTest() {
    for (const char* method : {"GET", "POST"}) {
      service.on(method, graphql("HomeTimeline"),
                 Reply::json(data_test::homeTimelineReply("twscrape/raw_list_timeline.json")));
      service.on(method, graphql("HomeLatestTimeline"),
                 Reply::json(data_test::homeTimelineReply("twscrape/raw_user_tweets.json")));
    }
    // The drawer's entries fan in with the drawer.
    (void)store->setBool("performanceMode", false);
    ServiceScreens::start(kOperations, kUser);
  }
  ~HomePagerTest() override { stop(); }

  void stop() {
    if (page != nullptr) ulo::destroyChild(window, *page);
    page = nullptr;
    container.reset();
    testing::runUntilIdle();
  }

  // A new home page in `theme` over the service's first pages (the bookmark edition's with `trove`).
  void open(const BrindleTheme& theme, bool trove = false) {
    if (page != nullptr) {
      stop();
      ServiceScreens::start(kOperations, kUser);
    }
    container->read(lightThemeProvider.notifier()).set(theme);
    container->read(darkThemeProvider.notifier()).set(theme);
    ASSERT_TRUE(sheet.apply(theme));
    page = Gtk::make_managed<HomePage>(*container, trove);
    window.set_default_size(kWidth, 900);
    window.add(*page);
    window.show_all();
    if (!trove) {
      ASSERT_TRUE(testing::runUntil([&] { return loaded(timeline::homeTimelineProvider); }));
    }
    gtk::waitForPaint(window);
  }

  template <typename P>
  bool loaded(const P& provider) {
    return container->read(provider).data() != nullptr && !container->read(provider).tweets().empty();
  }

  HomeTabView& view() { return page->tabView(); }
  ulo::BrindleTabView& pager() { return *view().pager(); }

  // Drags the pages by `dx` pixels from where they stand, as the gesture reports it, and leaves the
  // finger there.
  void dragTo(double dx) {
    pager().dragBegin();
    pager().dragUpdate(dx / 2, 0);
    pager().dragUpdate(dx, 0);
    gtk::waitForPaint(window);
  }

  // Where page `index` stands in the view, in pixels from its left edge.
  int pageX(std::size_t index) {
    int x = 0, y = 0;
    Gtk::Widget* widget = view().pageWidget(index);
    if (widget == nullptr || !widget->translate_coordinates(view(), 0, 0, x, y)) return INT32_MIN;
    return x;
  }

  const UserData kUser{"1500000000000000042", "Ada Murmel", "ada_murmel", std::nullopt};
  Gtk::Window window;
  testing::ThemedSheet sheet{window};
  HomePage* page = nullptr;
};

TEST_F(HomePagerTest, ThePagesFollowADragPastATenthOfTheWidthAndSettleOnTheNearestPage) {
  for (const bool dark : {false, true}) {
    const std::string theme = dark ? "-dark.png" : "-light.png";
    open(dark ? testing::builtInDarkTheme() : testing::builtInLightTheme());
    ASSERT_EQ(view().pageCount(), 3u) << "drawer, For You, Following";
    EXPECT_EQ(view().selected(), 1u);
    EXPECT_EQ(view().pageWidget(0), nullptr) << "the drawer is built when it first comes into view";
    EXPECT_EQ(view().pageWidget(2), nullptr) << "so is Following";
    ASSERT_EQ(view().get_allocated_width(), kWidth);

    // Short of the threshold (80 px here) nothing moves: a slightly slanted scroll stays a scroll.
    dragTo(-79);
    EXPECT_DOUBLE_EQ(view().position(), 1);
    EXPECT_EQ(view().pageWidget(2), nullptr);
    // Past it the pages follow the finger from where the threshold was crossed.
    pager().dragUpdate(-400, 0);
    gtk::waitForPaint(window);
    EXPECT_NEAR(view().position(), 1.4, 1e-9);
    ASSERT_NE(view().pageWidget(2), nullptr) << "Following is built as it slides in";
    EXPECT_EQ(pageX(1), -320);
    EXPECT_EQ(pageX(2), 480);
    EXPECT_TRUE(hasClass(view().tabButton(1), "selected")) << "For You covers most of the view";
    ASSERT_TRUE(testing::runUntil([&] { return loaded(timeline::followingTimelineProvider); }));
    sheet.draw("home-pager-to-following" + theme);

    // Released before half-way: back to For You.
    pager().dragEnd(0);
    testing::runUntilIdle();
    EXPECT_DOUBLE_EQ(view().position(), 1);
    EXPECT_EQ(view().selected(), 1u);

    // Past half-way: on to Following.
    dragTo(-500);
    EXPECT_NEAR(view().position(), 1.525, 1e-9);
    EXPECT_TRUE(hasClass(view().tabButton(2), "selected"));
    pager().dragEnd(0);
    testing::runUntilIdle();
    EXPECT_DOUBLE_EQ(view().position(), 2);
    EXPECT_EQ(view().selected(), 2u);

    // A fling goes on to the next page however short the drag.
    dragTo(100);
    EXPECT_NEAR(view().position(), 2 - 20.0 / kWidth, 1e-9);
    pager().dragEnd(1200);
    testing::runUntilIdle();
    EXPECT_EQ(view().selected(), 1u);

    // Towards the drawer, its entries come in with it.
    dragTo(400);
    auto* drawer = dynamic_cast<HomeDrawer*>(view().pageWidget(0));
    ASSERT_NE(drawer, nullptr);
    EXPECT_NEAR(drawer->animationValue(), 0.4, 1e-9);
    sheet.draw("home-pager-to-drawer" + theme);

    pager().dragEnd(0);
    testing::runUntilIdle();
    EXPECT_EQ(view().selected(), 1u);
    EXPECT_DOUBLE_EQ(drawer->animationValue(), 0);
    // Paging between the tabs leaves the drawer where it is.
    view().select(2);
    testing::runUntilIdle();
    EXPECT_DOUBLE_EQ(drawer->animationValue(), 0);
  }
}

// The tab bar floats a tab high, half the base spacing above the window's edge. A tab not selected shows its
// icon alone; while the pages move, the labels of the two tabs between which they stand fold in and out
// with them. The tabs stay focus stops with their names, and the pointer and the keyboard still select.
// Pictures: home-tabs-at-rest-*.png and home-tabs-mid-swipe-*.png.
TEST_F(HomePagerTest, TabsNotSelectedShowTheirIconAloneAndTheLabelsFoldWhileThePagesMove) {
  for (const bool dark : {false, true}) {
    const BrindleTheme& theme = dark ? testing::builtInDarkTheme() : testing::builtInLightTheme();
    const std::string suffix = dark ? "-dark.png" : "-light.png";
    open(theme);
    const double base = ulo::UloSpacingThemeExtension::spacing(theme.themeData()).base;
    const int tabHeight = static_cast<int>(std::lround(2 * base + theme.themeData().iconTheme.size));
    ASSERT_EQ(view().pageCount(), 3u);
    const auto width = [&](std::size_t i) { return view().tabButton(i)->get_allocated_width(); };
    // The label of a tab, and the share of its width it shows (0 folded away).
    const auto label = [&](std::size_t i, const std::string& text) {
      return gtk::find<Gtk::Label>(*view().tabButton(i), [&](Gtk::Label& l) { return l.get_text() == text; });
    };
    const auto shown = [&](std::size_t i, const std::string& text) -> double {
      Gtk::Label* l = label(i, text);
      if (l == nullptr || !l->get_mapped()) return 0;
      int minimum = 0, natural = 0;
      l->get_preferred_width(minimum, natural);
      return static_cast<double>(l->get_parent()->get_allocated_width()) / natural;
    };

    // The bar: a tab high, half the base spacing above the bottom edge.
    Gtk::Box& bar = view().tabBar();
    int x = 0, barTop = 0;
    ASSERT_TRUE(bar.translate_coordinates(view(), 0, 0, x, barTop));
    EXPECT_EQ(bar.get_allocated_height(), tabHeight);
    EXPECT_EQ(view().get_allocated_height() - (barTop + bar.get_allocated_height()), static_cast<int>(base / 2));

    // At rest on For You: its label shows whole, Following shows its icon alone, as wide as the drawer's tab.
    EXPECT_DOUBLE_EQ(shown(1, "For You"), 1);
    EXPECT_EQ(shown(2, "Following"), 0);
    EXPECT_EQ(width(2), width(0));
    EXPECT_GT(width(1), width(0));
    sheet.draw("home-tabs-at-rest" + suffix);

    // Half-way to Following both labels are half wide and fully transparent.
    dragTo(-480);
    ASSERT_NEAR(view().position(), 1.5, 1e-9);
    EXPECT_NEAR(shown(1, "For You"), 0.5, 0.05);
    EXPECT_NEAR(shown(2, "Following"), 0.5, 0.05);
    ASSERT_NE(label(1, "For You"), nullptr);
    EXPECT_EQ(label(1, "For You")->get_opacity(), 0);
    sheet.draw("home-tabs-mid-swipe" + suffix);
    pager().dragEnd(0);
    testing::runUntilIdle();
    gtk::waitForPaint(window);
    EXPECT_EQ(view().selected(), 2u);
    EXPECT_DOUBLE_EQ(shown(2, "Following"), 1);
    EXPECT_EQ(shown(1, "For You"), 0);
    EXPECT_EQ(width(1), width(0)) << "For You folded to its icon";

    // Focus stops with their names; a click through the display server and Enter select.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(view().tabButton(i)->get_can_focus()) << i;
    EXPECT_EQ(view().tabButton(1)->get_accessible()->get_name(), "For You");
    EXPECT_EQ(view().tabButton(0)->get_accessible()->get_name(), S::current().menu());
    gtk::pointerClick(*view().tabButton(1));
    EXPECT_TRUE(testing::runUntil([&] { return view().selected() == 1u && view().position() == 1; }));
    view().tabButton(0)->grab_focus();
    gtk::pressKey(window, GDK_KEY_Return);
    EXPECT_TRUE(testing::runUntil([&] { return view().selected() == 0u; })) << "Enter on the drawer's tab";
  }
}

TEST_F(HomePagerTest, ReleasedPagesGlideToTheirPlace) {
  open(testing::builtInLightTheme());
  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  dragTo(-500);
  pager().dragEnd(0);
  EXPECT_NEAR(view().position(), 1.525, 1e-9) << "no jump on release";
  EXPECT_EQ(view().selected(), 2u) << "the page it settles on is selected at once";
  // On the window's frames.
  ASSERT_TRUE(testing::runUntil([&] { return view().position() > 1.525; }));
  EXPECT_LT(view().position(), 2);
  ASSERT_TRUE(testing::runUntil([&] { return view().position() == 2; }));
  EXPECT_DOUBLE_EQ(view().position(), 2);
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
}

TEST_F(HomePagerTest, ATouchpadSwipeFollowsTheFingersAndATiltWheelClickPagesOnce) {
  open(testing::builtInLightTheme());
  // Mostly upwards: the timeline's, not the pages'.
  view().scrollBy(0.5, 3, true);
  EXPECT_DOUBLE_EQ(view().position(), 1);
  // Two fingers to the left, 10 px per unit: nothing moves during the first 80 px.
  for (int i = 0; i < 8; ++i) view().scrollBy(1, 0, true);
  EXPECT_DOUBLE_EQ(view().position(), 1);
  for (int i = 0; i < 42; ++i) view().scrollBy(1, 0.2, true);
  EXPECT_NEAR(view().position(), 1 + 420.0 / kWidth, 1e-9);
  ASSERT_NE(view().pageWidget(2), nullptr);
  // Lifted with some speed (units per second): a fling to Following.
  view().scrollEnd(150);
  testing::runUntilIdle();
  EXPECT_EQ(view().selected(), 2u);

  // Smooth scrolling through the window system reaches the view over the pages. A mouse with smooth
  // scrolling never says that it stopped: the pages settle once it is quiet.
  auto scroll = [&](double dx) {
    GdkEvent* event = gdk_event_new(GDK_SCROLL);
    event->scroll.window = GDK_WINDOW(g_object_ref(pager().get_window()->gobj()));
    event->scroll.direction = GDK_SCROLL_SMOOTH;
    event->scroll.delta_x = dx;
    event->scroll.x = kWidth / 2.0;
    event->scroll.y = 300;
    event->scroll.time = GDK_CURRENT_TIME;
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_main_do_event(event);
    gdk_event_free(event);
  };
  for (int i = 0; i < 60; ++i) scroll(-1);
  EXPECT_NEAR(view().position(), 2 - 520.0 / kWidth, 1e-9);
  EXPECT_TRUE(testing::runUntil([&] { return view().selected() == 1u; })) << "settled on the nearest page";
  EXPECT_DOUBLE_EQ(view().position(), 1);

  // A tilt wheel's click (no smooth scrolling) pages once each way.
  view().scrollBy(1, 0, false);
  testing::runUntilIdle();
  EXPECT_EQ(view().selected(), 2u);
  view().scrollBy(1, 0, false);
  testing::runUntilIdle();
  EXPECT_EQ(view().selected(), 2u) << "Following is the last page";
  view().scrollBy(-1, 0, false);
  testing::runUntilIdle();
  EXPECT_EQ(view().selected(), 1u);
}

TEST_F(HomePagerTest, PagesThatStayKeepTheirTimelineWhenTheTabsChange) {
  open(testing::builtInLightTheme());
  view().select(2);
  testing::runUntilIdle();
  Gtk::Widget* forYou = view().pageWidget(1);
  ASSERT_NE(forYou, nullptr);
  auto* forYouCard = gtk::find<tweet::TweetCard>(*forYou, [](tweet::TweetCard&) { return true; });
  ASSERT_NE(forYouCard, nullptr);
  auto& tabs = container->read(homeTabConfigurationProvider.notifier());

  tabs.toggleVisible(1);  // Following hidden
  testing::runUntilIdle();
  ASSERT_EQ(view().pageCount(), 2u);
  EXPECT_EQ(view().selected(), 1u) << "For You, now the last page";
  EXPECT_EQ(view().pageWidget(1), forYou) << "For You was moved, not built anew";
  EXPECT_EQ(gtk::find<tweet::TweetCard>(*forYou, [](tweet::TweetCard&) { return true; }), forYouCard);
  EXPECT_DOUBLE_EQ(view().position(), 1);
  // The pages are placed at the next allocation after the change.
  EXPECT_TRUE(testing::runUntil([&] { return pageX(1) == 0; })) << pageX(1);

  tabs.toggleVisible(1);  // and shown again
  testing::runUntilIdle();
  ASSERT_EQ(view().pageCount(), 3u);
  EXPECT_EQ(view().selected(), 2u) << "the new last page";
  ASSERT_NE(view().pageWidget(2), nullptr);
  EXPECT_EQ(view().pageWidget(1), forYou);
  // The pages are placed at the next allocation after the change.
  EXPECT_TRUE(testing::runUntil([&] { return pageX(2) == 0; })) << pageX(2);
  // The drag threshold follows the view's width.
  window.resize(1000, 900);
  ASSERT_TRUE(testing::runUntil([&] { return view().get_allocated_width() == 1000; }));
  EXPECT_DOUBLE_EQ(pager().dragStartThreshold(), 100);
}

// Two built-in "home" entries and no "following" are two tabs, each under the name it was stored with,
// in whatever language that name is.
TEST_F(HomePagerTest, AHomeEntryStoredTwiceIsTwoTabsUnderTheirStoredNames) {
  (void)store->setString(kUser.id + "." + kHomeTabConfigurationKey,
                         R"({"entries":[{"id":"home","type":"defaultType","icon":"home","name":"Für dich"},)"
                         R"({"id":"home","type":"defaultType","icon":"home","name":"Start"}]})");
  open(testing::builtInLightTheme());
  ASSERT_EQ(view().pageCount(), 3u);
  ASSERT_NE(view().tabButton(1), nullptr);
  ASSERT_NE(view().tabButton(2), nullptr);
  EXPECT_NE(gtk::findLabel(*view().tabButton(1), "Für dich"), nullptr);
  // Not selected, a tab shows its icon alone: its name shows once it is selected.
  view().select(2);
  ASSERT_TRUE(testing::runUntil([&] { return view().pageWidget(2) != nullptr; }));
  EXPECT_NE(view().pageWidget(1), view().pageWidget(2));
  ASSERT_TRUE(testing::runUntil([&] { return gtk::findLabel(*view().tabButton(2), "Start") != nullptr; }));
}

// A live space plays over the full client's home only: the bookmark edition's home has no live page and
// hosts no control for one.
TEST_F(HomePagerTest, OnlyTheFullClientsHomeHostsTheLiveAudioControl) {
  open(testing::builtInLightTheme());
  const auto wrapper = [](Gtk::Widget& root) {
    return gtk::find<GlobalPlayerWrapper>(root, [](GlobalPlayerWrapper&) { return true; });
  };
  EXPECT_NE(wrapper(*page), nullptr);
  auto* trove = Gtk::make_managed<HomePage>(*container, true);
  EXPECT_EQ(wrapper(*trove), nullptr);
  delete trove;
}

// The bookmark edition's own tabs are its own pages: "My Tweets" and "Likes", each under its bar with the
// action that downloads the whole history. Pictures home-trove-*-light.png and -dark.png.
TEST_F(HomePagerTest, TheBookmarkEditionsOwnTabsShowTheOwnPagesWithTheirBar) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    open(dark ? testing::builtInDarkTheme() : testing::builtInLightTheme(), true);
    ASSERT_EQ(view().pageCount(), 4u) << "the drawer, BookMarks, MyTweets, MyFavorites";
    struct Case {
      std::size_t index;
      std::string title;
      const char* picture;
    };
    for (const Case& c : {Case{2, "My Tweets", "mytweets"}, Case{3, S::current().likes(), "myfavorites"}}) {
      SCOPED_TRACE(c.title);
      view().select(c.index, false);
      ASSERT_TRUE(testing::runUntil([&] { return view().pageWidget(c.index) != nullptr; }));
      auto* own = dynamic_cast<timeline_view::MyTimelinePage*>(view().pageWidget(c.index));
      ASSERT_NE(own, nullptr) << "a bare timeline without the page's bar";
      gtk::waitForPaint(window);
      EXPECT_NE(gtk::findLabel(*own, c.title), nullptr);
      EXPECT_NE(gtk::find<Gtk::Button>(*own, [](Gtk::Button& b) {
                  return b.get_mapped() && b.get_accessible()->get_name() == S::current().download();
                }),
                nullptr);
      sheet.draw(std::string("home-trove-") + c.picture + (dark ? "-dark.png" : "-light.png"));
    }
  }
}

// The For You tab's list / grid switch, pressed again and again: list, two columns, one column, list. A tab
// renamed and given another icon keeps a switch that works.
TEST_F(HomePagerTest, TheListGridSwitchCyclesThroughBothGridsAndFollowsAChangedTab) {
  open(testing::builtInLightTheme());
  auto& tabs = container->read(homeTabConfigurationProvider.notifier());
  const std::string id = container->read(homeTabConfigurationProvider).entries.at(0).id;
  tabs.changeName(0, "Mine");
  tabs.changeIcon(0, "star");
  testing::runUntilIdle();
  // What For You shows: 0 for the tweets, else the grid's columns.
  const auto shown = [&]() -> int {
    Gtk::Widget* forYou = view().pageWidget(1);
    if (forYou == nullptr) return -1;
    if (auto* grid = gtk::find<timeline_view::MediaGrid>(*forYou, [](auto&) { return true; })) return grid->columns();
    return gtk::find<tweet::TweetCard>(*forYou, [](auto&) { return true; }) != nullptr ? 0 : -1;
  };
  const auto press = [&] {
    Gtk::Widget* forYou = view().pageWidget(1);
    ASSERT_NE(forYou, nullptr);
    auto* button = gtk::find<Gtk::Button>(
        *forYou, [](Gtk::Button& b) { return b.get_accessible()->get_name() == "Switch between tweets and media"; });
    ASSERT_NE(button, nullptr);
    gtk::pointerClick(*button);
    testing::runUntilIdle();
  };
  ASSERT_TRUE(testing::runUntil([&] { return shown() == 0; }));
  for (const int columns : {2, 1, 0, 2}) {
    SCOPED_TRACE(columns);
    press();
    EXPECT_TRUE(testing::runUntil([&] { return shown() == columns; })) << shown();
    const HomeTabEntry& entry = container->read(homeTabConfigurationProvider).entries.at(0);
    EXPECT_EQ(entry.id, id);
    EXPECT_EQ(entry.showMediaModel(), columns != 0);
    EXPECT_EQ(container->read(layoutPreferencesProvider).mediaTiled, columns != 1);
  }
}

// Performance mode changed while the home page shows: the drawer's entries follow at once.
// The drawer's follow counts are written in the interface language's digits, as every other count:
// Arabic-Indic ones in the Arabic interface.
TEST_F(HomePagerTest, TheDrawersFollowCountsUseTheInterfaceLanguagesDigits) {
  UserData counted = kUser;
  counted.followingCount = 1234;
  counted.followersCount = 56;
  testing::InterfaceLanguage interface("ar");
  const auto arabicIndic = [](const std::string& text) {
    // U+0660 to U+0669 are D9 A0 to D9 A9 in UTF-8.
    bool arabic = false;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      arabic = arabic || (static_cast<unsigned char>(text[i]) == 0xD9 && static_cast<unsigned char>(text[i + 1]) >= 0xA0 &&
                          static_cast<unsigned char>(text[i + 1]) <= 0xA9);
    }
    return arabic && std::none_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  for (const auto& [theme, variant] : {std::pair{&testing::builtInLightTheme(), "light"},
                                       std::pair{&testing::builtInDarkTheme(), "dark"}}) {
    SCOPED_TRACE(variant);
    if (page != nullptr) {
      stop();
      ServiceScreens::start(kOperations, counted);
    } else {
      timeline_view_test::signIn(*container, counted);
    }
    open(*theme);
    view().select(0, false);
    testing::runUntilIdle();
    gtk::waitForPaint(window);
    auto* drawer = dynamic_cast<HomeDrawer*>(view().pageWidget(0));
    ASSERT_NE(drawer, nullptr);
    for (const char* name : {"drawer-following", "drawer-followers"}) {
      SCOPED_TRACE(name);
      auto* button = gtk::find<Gtk::Button>(*drawer, [&](Gtk::Button& b) { return b.get_name() == name; });
      ASSERT_NE(button, nullptr);
      auto* label = gtk::find<Gtk::Label>(*button, [](Gtk::Label&) { return true; });
      ASSERT_NE(label, nullptr);
      EXPECT_TRUE(arabicIndic(label->get_text())) << label->get_text();
      // The exact count shows on hover only where the short form is not already the whole number.
      if (std::string(name) == "drawer-following") {
        EXPECT_TRUE(arabicIndic(button->get_tooltip_text())) << button->get_tooltip_text();
      } else {
        EXPECT_EQ(button->get_tooltip_text(), "") << "56 reads the same in full";
      }
    }
    // The signed-in user here has no picture: its place stays empty, with nothing to wait for.
    gtk::drawToPng(window, std::string("home-drawer-ar-") + variant + ".png");
  }
}

// A home tab's tweets end with the bar's room below them and nothing more: scrolled to the end, the last
// row meets the room the floating bar keeps.
TEST_F(HomePagerTest, AHomeTabsTweetsEndWithTheBarsRoomAlone) {
  open(testing::builtInLightTheme());
  const int room = static_cast<int>(appBarHeight(testing::builtInLightTheme().themeData()) + 0.5);
  for (const std::size_t tab : {1u, 2u}) {
    SCOPED_TRACE(tab);
    view().select(tab, false);
    testing::runUntilIdle();
    auto* timeline = gtk::find<timeline_view::TimelineView>(*view().pageWidget(tab), [](auto&) { return true; });
    ASSERT_NE(timeline, nullptr);
    ASSERT_FALSE(timeline->endSlivers().empty());
    timeline->list().jumpTo(timeline->list().metrics().maxScrollExtent);
    timeline->list().layoutNow();
    gtk::waitForPaint(window);
    EXPECT_EQ(timeline->endSlivers().back()->get_allocated_height(), room);
  }
}

// The drawer's column takes the page's width inside the base spacing, and the signed-in user stands on
// a card, as the follow counts do, which a click opens as a whole.
TEST_F(HomePagerTest, TheDrawerTakesThePagesWidthAndTheUserStandsOnACard) {
  open(testing::builtInLightTheme());
  view().select(0, false);
  testing::runUntilIdle();
  gtk::waitForPaint(window);
  auto* drawer = dynamic_cast<HomeDrawer*>(view().pageWidget(0));
  ASSERT_NE(drawer, nullptr);
  const auto named = [&](const char* name) {
    return gtk::find<Gtk::Widget>(*drawer, [&](Gtk::Widget& w) { return w.get_name() == name; });
  };
  Gtk::Widget* user = named("drawer-user");
  Gtk::Widget* following = named("drawer-following");
  ASSERT_NE(user, nullptr);
  ASSERT_NE(following, nullptr);
  const int base = static_cast<int>(ulo::UloSpacingThemeExtension::spacing(testing::builtInLightTheme().themeData()).base);
  EXPECT_EQ(user->get_allocated_width(), drawer->get_allocated_width() - 2 * base);
  EXPECT_EQ(following->get_parent()->get_allocated_width(), user->get_allocated_width());

  // In the card's padding at its end: the card's colour (a follow count's), not the page's just above;
  // away from the focus and the pointer, which highlight a card.
  window.unset_focus();
  ASSERT_TRUE(testing::xvfb::movePointer(1900, 1070));
  testing::runUntilIdle();
  gtk::waitForPaint(window);
  auto picture = gtk::drawToPng(window, "home-drawer-user-card-light.png");
  picture->flush();
  const auto pixel = [&](Gtk::Widget& w, int x, int y) {
    int wx = 0, wy = 0;
    EXPECT_TRUE(w.translate_coordinates(window, x, y, wx, wy));
    const unsigned char* at = picture->get_data() + wy * picture->get_stride() + wx * 4;
    return std::tuple{at[0], at[1], at[2]};
  };
  const auto onCard = pixel(*user, user->get_allocated_width() - 4, user->get_allocated_height() / 2);
  EXPECT_EQ(onCard, pixel(*following, following->get_allocated_width() - 4, following->get_allocated_height() / 2));
  EXPECT_NE(onCard, pixel(*user, user->get_allocated_width() - 4, -4));
}

TEST_F(HomePagerTest, ADrawerAlreadyShownFollowsPerformanceMode) {
  open(testing::builtInLightTheme());
  dragTo(400);
  auto* drawer = dynamic_cast<HomeDrawer*>(view().pageWidget(0));
  ASSERT_NE(drawer, nullptr);
  const auto faded = [&] {
    return gtk::find<Gtk::Widget>(*drawer, [](Gtk::Widget& w) { return w.get_opacity() < 0.99; }) != nullptr;
  };
  EXPECT_TRUE(faded()) << "without performance mode the entries fade in with the drawer";
  container->read(generalPreferencesProvider.notifier()).setPerformanceMode(true);
  testing::runUntilIdle();
  EXPECT_FALSE(faded()) << "with it they stand still and opaque";
  pager().dragUpdate(300, 0);
  EXPECT_FALSE(faded());
  container->read(generalPreferencesProvider.notifier()).setPerformanceMode(false);
  testing::runUntilIdle();
  EXPECT_TRUE(faded());
  pager().dragEnd(0);
  testing::runUntilIdle();
}

// Scrolled to its end, every page's last row stands above the floating tab bar, whole: the timelines'
// last card with its counts and actions, and the drawer's last entry.
// The tab bar is its rounded box in the alternate card colour and nothing around it: no shadow and no
// ring reach past the box (either would widen what the bar draws beyond its place).
TEST_F(HomePagerTest, TheTabBarDrawsNothingBeyondItsBox) {
  for (const bool dark : {false, true}) {
    open(dark ? testing::builtInDarkTheme() : testing::builtInLightTheme());
    Gtk::Box& bar = view().tabBar();
    const Gtk::Allocation place = bar.get_allocation();
    const Gtk::Allocation drawn = bar.get_clip();
    EXPECT_EQ(std::tuple(drawn.get_x(), drawn.get_y(), drawn.get_width(), drawn.get_height()),
              std::tuple(place.get_x(), place.get_y(), place.get_width(), place.get_height()))
        << (dark ? "dark" : "light");
    sheet.draw(std::string("home-tab-bar-") + (dark ? "dark.png" : "light.png"));
  }
}

TEST_F(HomePagerTest, PolishTheLastRowOfEveryPageClearsTheFloatingTabBar) {
  for (const bool dark : {false, true}) {
    open(dark ? testing::builtInDarkTheme() : testing::builtInLightTheme());
    struct Case {
      std::size_t page;
      const char* name;
    };
    for (const Case& c : {Case{1, "for-you"}, Case{2, "following"}, Case{0, "drawer"}}) {
      SCOPED_TRACE(c.name);
      view().select(c.page, false);
      testing::runUntilIdle();
      if (c.page == 2) {
        ASSERT_TRUE(testing::runUntil([&] { return loaded(timeline::followingTimelineProvider); }));
      }
      Gtk::Widget* page = view().pageWidget(c.page);
      ASSERT_NE(page, nullptr);
      gtk::waitForPaint(window);
      int barTop = 0, x = 0;
      ASSERT_TRUE(view().tabBar().translate_coordinates(view(), 0, 0, x, barTop));
      ASSERT_GT(barTop, view().get_allocated_height() / 2) << "the bar floats at the bottom";
      int lastBottom = 0;
      if (auto* list = gtk::find<ulo::LazySliverView>(*page, [](auto&) { return true; })) {
        ASSERT_GT(list->count(), 0u);
        // To the end, measured as the list lays it out (the rows' heights settle as they are built).
        for (int pass = 0; pass < 3; ++pass) {
          list->jumpTo(list->metrics().maxScrollExtent);
          list->layoutNow();
        }
        const std::size_t last = list->count() - 1;
        int listTop = 0;
        ASSERT_TRUE(list->translate_coordinates(view(), 0, 0, x, listTop));
        lastBottom = listTop + static_cast<int>(list->geometry().offsetOf(last) + list->geometry().heightOf(last) -
                                                list->offset());
      } else {
        auto* drawer = dynamic_cast<Gtk::ScrolledWindow*>(page);
        ASSERT_NE(drawer, nullptr);
        const auto adjustment = drawer->get_vadjustment();
        adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
        gtk::waitForPaint(window);
        Gtk::Widget* entry = nullptr;
        gtk::find<Gtk::Widget>(*drawer, [&](Gtk::Widget& w) {
          if (w.get_name().raw().rfind("drawer-entry-", 0) == 0) entry = &w;
          return false;
        });
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->translate_coordinates(view(), 0, entry->get_allocated_height(), x, lastBottom));
      }
      EXPECT_LE(lastBottom, barTop) << "the last row runs under the tab bar";
      EXPECT_GT(lastBottom, barTop - 200) << "scrolled to the end, the last row is at the bottom";
      sheet.draw(std::string("home-pager-end-") + c.name + (dark ? "-dark.png" : "-light.png"));
    }
  }
}

// The mouse's back button on home with nothing below it: the first press shows "press back again to exit
// murmel" for 4 s and keeps the window, a second within 5 s closes it, one later than that asks again.
TEST_F(HomePagerTest, ABackRequestOnHomeAsksOnceBeforeTheWindowCloses) {
  auto now = std::make_shared<std::chrono::system_clock::time_point>(std::chrono::system_clock::now());
  container.reset();
  auto overrides = timeline_view_test::serviceScreenOverrides(service.url(), kOperations, store, secrets, database,
                                                              dir / "images");
  overrides.push_back(clockProvider.overrideWithValue([now] { return *now; }));
  container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  timeline_view_test::signIn(*container, kUser);

  router::Navigator navigator(router::NavigatorKey("home"));
  router::Page home;
  home.build = [&](router::BuildContext&) -> Gtk::Widget* {
    page = Gtk::make_managed<HomePage>(*container, false);
    return page;
  };
  (void)navigator.push(std::make_shared<router::PageRoute>(std::move(home)));
  auto* host = Gtk::make_managed<OverlayHost>();
  auto* view = Gtk::make_managed<router::NavigatorView>(navigator);
  view->update();
  host->add(*view);
  rootViewHandle().attachOverlay(*host);
  int closes = 0;
  auto closing = window.signal_delete_event().connect([&](GdkEventAny*) {
    ++closes;
    return true;  // the test's window stays
  });
  window.set_default_size(kWidth, 900);
  window.add(*host);
  window.show_all();
  ASSERT_TRUE(testing::runUntil([&] { return page != nullptr && loaded(timeline::homeTimelineProvider); }));
  gtk::waitForPaint(window);

  const auto backPress = [&] {
    gtk::pointerClick(*page, 8);
    testing::runUntilIdle();
  };
  const auto message = [&]() -> std::string {
    const auto bar = host->currentMessageBar();
    return bar != nullptr && !bar->isClosed() ? bar->bar().text : "";
  };
  backPress();
  EXPECT_EQ(message(), "press back again to exit murmel");
  ASSERT_NE(host->currentMessageBar(), nullptr);
  EXPECT_EQ(host->currentMessageBar()->bar().duration, std::chrono::seconds(4));
  EXPECT_EQ(closes, 0);
  sheet.drawLightAndDark("home-back-request", [&](const BrindleTheme& theme) {
    container->read(lightThemeProvider.notifier()).set(theme);
    container->read(darkThemeProvider.notifier()).set(theme);
  });

  *now += std::chrono::seconds(4);
  backPress();
  EXPECT_EQ(closes, 1) << "a second request within 5 s closes the window";

  host->currentMessageBar()->close();
  *now += std::chrono::seconds(6);
  backPress();
  EXPECT_EQ(closes, 1) << "6 s later it asks again";
  EXPECT_EQ(message(), "press back again to exit murmel");

  closing.disconnect();
  page = nullptr;
  rootViewHandle().detachOverlay(*host);
  ulo::destroyChild(window, *host);  // the view goes before its navigator
  testing::runUntilIdle();
}

}  // namespace
}  // namespace murmel::home
