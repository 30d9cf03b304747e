// The search screens on the fake service with captured replies, in the light and the dark theme: the
// search page with the trends of the captured trending timeline, the results in their five tabs, the
// advanced filter page filled in and applied, and the service refusing a search (the tweet search and the
// people search say so in their own words alone). Pictures go to test-artifacts/search-*.png.

#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/application/application_state.h"
#include "murmel/data_test/captures.h"
#include "murmel/home/home_layout.h"
#include "murmel/search/search_pages.h"
#include "murmel/search/user_search.h"
#include "murmel/services/overlay_host.h"
#include "murmel/services/root_view_handle.h"
#include "murmel/settings/general_preferences.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/testing/floating_bar.h"
#include "murmel/theme/brindle_theme_css.h"
#include "murmel/timeline_view/timeline_view.h"
#include "murmel/timeline_view_test/floating_marks.h"
#include "murmel/timeline_view_test/service_screens.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/user_rows/user_rows.h"
#include "ulo/image/brindle_image.h"
#include "ulo/text/twitter_text.h"
#include "ulo/theme/geometry.h"
#include "ulo/widgets/page_frame.h"

namespace murmel::search {
namespace {

namespace gtk = testing::gtk;
using testing::FakeService;
using testing::Reply;

const char* kOperations = R"({
  "SearchTimeline": {"queryId": "qSearchTimeline", "variables": {}}, "GenericTimelineById": {"queryId": "qGenericTimelineById", "variables": {}}
})";
const std::string kSearchPath = "/i/api/graphql/qSearchTimeline/SearchTimeline";
const std::string kTrendsPath = "/i/api/graphql/qGenericTimelineById/GenericTimelineById";

// One search reply for every tab: the captured search page's tweets with the captured followers page's
// accounts after them (the tweet tabs pass over accounts, the people tab over tweets).
std::string searchReply() {
  auto tweets = boost::json::parse(data_test::captureTimelineJson("twscrape/raw_search.json"));
  const auto users = boost::json::parse(data_test::captureTimelineJson("twscrape/raw_followers.json"));
  boost::json::array* into = nullptr;
  for (auto& instruction : tweets.at("instructions").as_array())
    if (auto* entries = instruction.as_object().if_contains("entries")) into = &entries->as_array();
  for (const auto& instruction : users.at("instructions").as_array()) {
    const auto* entries = instruction.as_object().if_contains("entries");
    if (!entries) continue;
    for (const auto& entry : entries->as_array())
      if (entry.at("entryId").as_string().starts_with("user-")) into->push_back(entry);
  }
  return R"({"data":{"search_by_raw_query":{"search_timeline":{"timeline":)" + boost::json::serialize(tweets) + "}}}}";
}

class SearchScreensTest : public ::testing::Test, protected timeline_view_test::ServiceScreens {
 protected:
  static void SetUpTestSuite() {
    startAsTheProgram();
    registerSearchScreens();
  }

  SearchScreensTest() {
    service.on("GET", "/", Reply::html(FakeService::fixture("web_root.html")));
    service.on("GET", kSearchPath, Reply::json(searchReply()));
    service.on("GET", kTrendsPath, Reply::json(data_test::readCapture("twscrape/raw_trends.json")));
    restart();
    window.set_default_size(560, 860);
  }
  // New providers and a new router, as a fresh start of the program.
  void restart() {
    window.remove();
    page.reset();
    scope.reset();
    router.reset();
    start(kOperations, kUser);
    container->read(applicationStateProvider.notifier()).set(ApplicationState::initialized);
    router = std::make_shared<router::Router>(murmelRouterConfig(*container, murmelRoutes(*container, true), true));
    router->start();
    scope = std::make_unique<state::ProviderContainer>(*container, std::vector<state::Override>{
                                                                       routerProvider().overrideWithValue(router)});
    service.clearRequests();
  }
  ~SearchScreensTest() override {
    window.remove();
    page.reset();
    scope.reset();
    router.reset();
    container.reset();
    testing::runUntilIdle();
  }

  void useTheme(bool dark) {
    const BrindleTheme& theme = dark ? testing::builtInDarkTheme() : testing::builtInLightTheme();
    container->read(lightThemeProvider.notifier()).set(theme);
    container->read(darkThemeProvider.notifier()).set(theme);
    ASSERT_TRUE(css.apply(theme));
  }
  // Shows `widget` (owned by the test) alone in the window.
  template <class W>
  W& show(W* widget) {
    window.remove();
    page.reset(widget);
    window.add(*widget);
    window.show_all();
    testing::runUntilIdle();
    return *widget;
  }
  Gtk::Widget* build(const std::string& screen, std::any arguments) {
    router::BuildContext context;
    return buildScreen(ScreenRequest{screen, std::move(arguments), scope.get()}, context);
  }
  // Waits for the pictures on screen (those of tabs out of view never load) and saves the window.
  void shoot(const std::string& name) {
    testing::runUntilIdle();
    EXPECT_TRUE(testing::runUntil([&] {
      bool loading = false;
      gtk::find<ulo::BrindleImage>(window, [&](ulo::BrindleImage& image) {
        loading = loading || (image.get_mapped() && image.state() == ulo::BrindleImage::State::loading);
        return false;
      });
      return !loading;
    })) << name << ": pictures still loading";
    gtk::waitForPaint(window);
    gtk::drawToPng(window, name);
  }
  std::vector<std::string> products() {
    std::vector<std::string> out;
    for (const auto& r : service.requests()) {
      if (r.path != kSearchPath) continue;
      const auto vars = boost::json::parse(r.queryValue("variables").value_or("{}")).as_object();
      const auto* product = vars.if_contains("product");
      out.push_back(product ? std::string(product->as_string()) : "(none)");
    }
    return out;
  }
  static std::string suffix(bool dark) { return dark ? "-dark.png" : "-light.png"; }

  const UserData kUser{"1500000000000000042", "Ada Murmel", "ada_murmel", std::nullopt};
  Gtk::Window window;
  std::unique_ptr<Gtk::Widget> page;
  BrindleThemeCssProvider css;
  std::shared_ptr<router::Router> router;
  std::unique_ptr<state::ProviderContainer> scope;
};

TEST_F(SearchScreensTest, TheSearchPageListsTheTrendsAndOpensTheirResults) {
  for (const bool dark : {false, true}) {
    useTheme(dark);
    auto& search = show(dynamic_cast<SearchPage*>(build("SearchPage", {})));
    ASSERT_TRUE(testing::runUntil([&] { return search.trends().shownNames().size() == 5; }));
    EXPECT_NE(gtk::findLabel(window, "Spain Wins 2026 World Cup with Extra-Time Victory Over Argentina"), nullptr);
    EXPECT_NE(gtk::findLabel(window, "1 day ago \u00b7 Sports \u00b7 152K posts"), nullptr);
    shoot("search-page" + suffix(dark));
  }
  // The trends were asked for once: the page shown again within five minutes shows the same ones.
  const auto requests = service.requests();
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.path == kTrendsPath; }), 1);

  // Enter in the field opens the results for the text as typed; a trend card opens its own.
  auto& search = *dynamic_cast<SearchPage*>(page.get());
  search.field().entry().set_text("cats OR \"big dogs\" -spam");
  search.field().entry().activate();
  testing::runUntilIdle();
  ASSERT_EQ(router->currentPage()->screen, "AllSearchPage");
  EXPECT_EQ(std::any_cast<const SearchQueryArgs&>(router->currentPage()->arguments).query,
            "cats OR \"big dogs\" -spam");
  auto* trend = gtk::find<ulo::UloListTile>(window, [](ulo::UloListTile& t) {
    return t.titleLabel() != nullptr && t.titleLabel()->get_text().find("Kevin Keegan") != std::string::npos;
  });
  ASSERT_NE(trend, nullptr);
  gtk::pointerClick(*trend);
  testing::runUntilIdle();
  EXPECT_EQ(std::any_cast<const SearchQueryArgs&>(router->currentPage()->arguments).query,
            "Football Legend Kevin Keegan Dies at 75 After Cancer Battle");
}

// In a short window the search page's bars (its app bar and the field's) float over the trends, which
// carry the scroll-to-top button.
TEST_F(SearchScreensTest, TheBarsFloatOverTheTrends) {
  useTheme(false);
  window.set_default_size(600, 200);
  window.resize(600, 200);
  auto& search = show(dynamic_cast<SearchPage*>(build("SearchPage", {})));
  ASSERT_TRUE(testing::runUntil([&] { return search.trends().shownNames().size() == 5; }));
  gtk::waitForPaint(window);
  auto* bars = gtk::find<ulo::FloatingAppBar>(search, [](ulo::FloatingAppBar&) { return true; });
  ASSERT_NE(bars, nullptr);
  EXPECT_TRUE(search.field().is_ancestor(bars->bar())) << "the field's bar floats with the app bar";
  EXPECT_TRUE(testing::appBarFloats(search, true, [&] { shoot("search-page-scrolled-light.png"); }));
}

// Trends the service refuses show "error requesting trends" alone: not the service's words, and no retry
// (they load again when the page is made anew). The field above them shows no hint.
TEST_F(SearchScreensTest, TrendsTheServiceRefusesShowTheMessageAlone) {
  service.enqueue("GET", kTrendsPath, Reply::rateLimited(4102444800));
  service.enqueue("GET", kTrendsPath, Reply::rateLimited(4102444800));
  for (const bool dark : {false, true}) {
    useTheme(dark);
    restart();
    auto& search = show(dynamic_cast<SearchPage*>(build("SearchPage", {})));
    EXPECT_EQ(search.field().entry().get_placeholder_text(), "");
    const char* name = atk_object_get_name(gtk_widget_get_accessible(search.field().entry().Gtk::Widget::gobj()));
    EXPECT_EQ(std::string(name != nullptr ? name : ""), "Search");
    ASSERT_TRUE(testing::runUntil([&] { return gtk::findLabel(window, "error requesting trends") != nullptr; }));
    testing::runUntilIdle();
    EXPECT_EQ(gtk::findLabel(window, "error requesting trends\nRate limit exceeded"), nullptr);
    EXPECT_EQ(gtk::findButton(search.trends(), "retry"), nullptr);
    shoot("search-trends-error" + suffix(dark));
  }
}

// The results page has the four tabs latest, photos, videos and people, in that order, and opens on the
// latest tweets: the first request asks for them.
TEST_F(SearchScreensTest, TheResultsHaveFourTabsAndOpenOnTheLatest) {
  service.clearRequests();
  auto& results = show(dynamic_cast<AllSearchPage*>(build("AllSearchPage", SearchQueryArgs{"#gtk"})));
  std::vector<std::string> tabs;
  gtk::find<Gtk::Widget>(results, [&](Gtk::Widget& w) {
    if (w.get_name().raw().starts_with("search-tab-")) tabs.push_back(w.get_name().raw().substr(11));
    return false;
  });
  EXPECT_EQ(tabs, (std::vector<std::string>{"Latest", "Photo", "Videos", "People"}));
  EXPECT_EQ(results.selected(), SearchTab::latest);
  ASSERT_TRUE(testing::runUntil([&] { return !products().empty(); }));
  EXPECT_EQ(products(), std::vector<std::string>{"Latest"});
}

TEST_F(SearchScreensTest, TheResultTabsLoadWhenFirstShown) {
  for (const bool dark : {false, true}) {
    useTheme(dark);
    service.clearRequests();
    const std::string query = dark ? "#linux" : "#gtk";
    auto& results = show(dynamic_cast<AllSearchPage*>(build("AllSearchPage", SearchQueryArgs{query})));
    // A tab is chosen with a click on it.
    const auto pressTab = [&](const std::string& name) {
      auto* tab = gtk::find<Gtk::Widget>(results, [&](Gtk::Widget& w) { return w.get_name() == "search-tab-" + name; });
      ASSERT_NE(tab, nullptr) << name;
      gtk::pointerClick(*tab);
    };
    EXPECT_NE(gtk::findLabel(window, "Search  " + query + "  results"), nullptr);
    ASSERT_TRUE(testing::runUntil([&] { return container->read(latestTimelineProvider(query)).data() != nullptr; }));
    testing::runUntilIdle();
    EXPECT_EQ(products(), std::vector<std::string>{"Latest"});  // only the tab on screen asked
    EXPECT_TRUE(testing::runUntil([&] {
      return gtk::find<tweet::TweetCard>(window, [](tweet::TweetCard&) { return true; }) != nullptr;
    }));
    shoot("search-results-latest" + suffix(dark));

    for (const auto& [tab, provider] :
         {std::pair{"Photo", &photosTimelineProvider}, std::pair{"Videos", &videosTimelineProvider}}) {
      pressTab(tab);
      ASSERT_TRUE(testing::runUntil([&] { return container->read((*provider)(query)).data() != nullptr; }));
    }
    shoot("search-results-videos" + suffix(dark));
    pressTab("People");
    EXPECT_EQ(results.selected(), SearchTab::people);
    ASSERT_TRUE(testing::runUntil([&] { return container->read(userSearchProvider).data() != nullptr; }));
    testing::runUntilIdle();
    EXPECT_EQ(products(), (std::vector<std::string>{"Latest", "Photos", "Videos", "People"}));
    EXPECT_TRUE(testing::runUntil([&] {
      return gtk::find<user_rows::LegacyUserCard>(window, [](auto&) { return true; }) != nullptr;
    }));
    shoot("search-results-people" + suffix(dark));
    // Back on a tab seen before: no new first request.
    pressTab("Latest");
    EXPECT_EQ(results.selected(), SearchTab::latest);
    testing::runUntilIdle();
    EXPECT_EQ(products().size(), 4u);
  }
}

TEST_F(SearchScreensTest, TheSameQueryOpenedAgainSoonShowsWhatItFoundWithoutAskingAgain) {
  show(dynamic_cast<AllSearchPage*>(build("AllSearchPage", SearchQueryArgs{"#gtk"})));
  ASSERT_TRUE(testing::runUntil([&] { return container->read(latestTimelineProvider("#gtk")).data() != nullptr; }));
  window.remove();
  page.reset();
  testing::runUntilIdle();
  auto& again = show(dynamic_cast<AllSearchPage*>(build("AllSearchPage", SearchQueryArgs{"#gtk"})));
  testing::runUntilIdle();
  EXPECT_TRUE(testing::runUntil([&] {
    return gtk::find<tweet::TweetCard>(window, [](tweet::TweetCard&) { return true; }) != nullptr;
  })) << "the tweets found before are shown";
  EXPECT_EQ(products(), std::vector<std::string>{"Latest"});
  // Ctrl+Page Down goes on to the next tab, which asks for its own results.
  GdkEvent* key = gdk_event_new(GDK_KEY_PRESS);
  key->key.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
  key->key.keyval = GDK_KEY_Page_Down;
  key->key.state = GDK_CONTROL_MASK;
  gdk_event_set_device(key, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  again.event(key);
  gdk_event_free(key);
  testing::runUntilIdle();
  EXPECT_EQ(again.selected(), SearchTab::photos);
  ASSERT_TRUE(testing::runUntil([&] { return container->read(photosTimelineProvider("#gtk")).data() != nullptr; }));
}

TEST_F(SearchScreensTest, TheFilterPageFilledInAndAppliedSearchesWithItsQuery) {
  for (const bool dark : {false, true}) {
    restart();
    useTheme(dark);
    auto& tweets = show(dynamic_cast<TweetSearchPage*>(build("TweetSearchPage", SearchQueryArgs{std::nullopt})));
    testing::runUntilIdle();
    auto* advanced = gtk::findButton(window, "advanced query");
    ASSERT_NE(advanced, nullptr) << "a page without a query offers the filter";
    EXPECT_TRUE(products().empty());
    gtk::pointerClick(*advanced);
    testing::runUntilIdle();
    ASSERT_EQ(router->currentPage()->screen, "TweetSearchFilter");
    auto* filterPage = dynamic_cast<TweetSearchFilterPage*>(build("TweetSearchFilter", router->currentPage()->arguments));
    ASSERT_NE(filterPage, nullptr);
    Gtk::Window dialog;
    dialog.set_default_size(560, 1000);
    dialog.add(*Gtk::manage(filterPage));
    dialog.show_all();
    testing::runUntilIdle();
    EXPECT_FALSE(filterPage->hintShown());
    EXPECT_FALSE(filterPage->searchButton().get_sensitive());

    // Pictures alone are no query: the hint shows and the search stays off.
    auto* images = gtk::find<ulo::FilterSwitchTile>(dialog, [](Gtk::Widget& w) { return w.get_name() == "filter-include-images"; });
    ASSERT_NE(images, nullptr);
    gtk::scrollIntoView(*images);
    gtk::pointerClick(*images);
    testing::runUntilIdle();
    EXPECT_TRUE(filterPage->hintShown());
    EXPECT_FALSE(filterPage->searchButton().get_sensitive());
    auto* excludedImages = gtk::find<ulo::FilterSwitchTile>(dialog, [](Gtk::Widget& w) { return w.get_name() == "filter-exclude-images"; });
    ASSERT_NE(excludedImages, nullptr);
    EXPECT_FALSE(excludedImages->toggle().get_sensitive());
    gtk::scrollIntoView(*excludedImages);
    gtk::pointerClick(*excludedImages);  // pictures cannot be wanted and left out at once
    testing::runUntilIdle();
    EXPECT_FALSE(filterPage->filter().excludesImages);

    auto* author = gtk::find<ulo::ClearableTextField>(dialog, [](Gtk::Widget& w) { return w.get_name() == "filter-author"; });
    ASSERT_NE(author, nullptr);
    // The page's field labels are its own fixed words, as "tweet author" is, not the compose page's.
    auto* replying = gtk::find<ulo::ClearableTextField>(dialog, [](Gtk::Widget& w) { return w.get_name() == "filter-replying-to"; });
    ASSERT_NE(replying, nullptr);
    EXPECT_EQ(std::string(replying->entry().get_placeholder_text()), "replying to");
    EXPECT_EQ(std::string(author->entry().get_placeholder_text()), "tweet author");
    author->entry().set_text("@ada");
    testing::runUntilIdle();
    EXPECT_EQ(std::string(author->entry().get_text()), "ada") << "the field follows the stored account";
    auto* hashtags = gtk::find<ulo::FilterListEntry>(dialog, [](Gtk::Widget& w) { return w.get_name() == "filter-include-hashtag"; });
    ASSERT_NE(hashtags, nullptr);
    hashtags->entry().set_text("gtk");
    hashtags->entry().activate();
    testing::runUntilIdle();
    auto* phrases = gtk::find<ulo::FilterListEntry>(dialog, [](Gtk::Widget& w) { return w.get_name() == "filter-exclude-keyword / phrase"; });
    ASSERT_NE(phrases, nullptr);
    phrases->entry().set_text("buy now");
    phrases->entry().activate();
    testing::runUntilIdle();
    EXPECT_FALSE(filterPage->hintShown());
    EXPECT_TRUE(filterPage->searchButton().get_sensitive());
    EXPECT_NE(gtk::findLabel(dialog, "#gtk"), nullptr);
    testing::runUntilIdle();
    gtk::waitForPaint(dialog);
    gtk::drawToPng(dialog, "search-filter" + suffix(dark));

    // The bar may have floated away with the fields: the reader scrolls back up to it.
    auto* fields = gtk::find<Gtk::ScrolledWindow>(dialog, [](Gtk::ScrolledWindow&) { return true; });
    ASSERT_NE(fields, nullptr);
    fields->get_vadjustment()->set_value(0);
    testing::runUntilIdle();
    gtk::waitForPaint(dialog);
    gtk::pointerClick(filterPage->searchButton());
    ASSERT_TRUE(testing::runUntil([&] { return container->read(tweetSearchProvider).as<TweetSearchData>() != nullptr; }));
    EXPECT_NE(router->currentPage()->screen, "TweetSearchFilter") << "the filter page closed itself";
    const auto* found = container->read(tweetSearchProvider).as<TweetSearchData>();
    EXPECT_EQ(found->query, "from:ada -\"buy now\" #gtk filter:images");
    ASSERT_TRUE(found->filter);
    EXPECT_EQ(found->filter->includesHashtags, std::vector<std::string>{"#gtk"});
    ASSERT_EQ(products(), std::vector<std::string>{"(none)"});
    dialog.remove();
    ASSERT_TRUE(testing::runUntil([&] { return !tweets.list().tweets().empty(); }));
    shoot("search-tweets" + suffix(dark));
    window.remove();
    page.reset();
    testing::runUntilIdle();
  }
}

TEST_F(SearchScreensTest, ARefusedSearchShowsTheServicesWordsAndARetry) {
  for (const bool dark : {false, true}) {
    useTheme(dark);
    const std::string query = dark ? "from:" : "from: ";
    service.enqueue("GET", kSearchPath, Reply::errors(47, "Query is invalid"));
    auto& results = show(dynamic_cast<AllSearchPage*>(build("AllSearchPage", SearchQueryArgs{query})));
    ASSERT_TRUE(testing::runUntil([&] { return container->read(latestTimelineProvider(query)).isError(); }));
    testing::runUntilIdle();
    EXPECT_NE(gtk::findLabel(window, S::current().errorLoading()), nullptr);
    shoot("search-error" + suffix(dark));
    auto* retry = gtk::findButton(*results.tabContent(SearchTab::latest), "retry");
    ASSERT_NE(retry, nullptr);
    gtk::pointerClick(*retry);
    ASSERT_TRUE(testing::runUntil([&] { return container->read(latestTimelineProvider(query)).data() != nullptr; }));
  }
  // The tweet search says "error searching tweets" alone, under its app bar (the way back); only a search
  // by a filter offers to try again, with that filter.
  for (const bool dark : {false, true}) {
    restart();
    useTheme(dark);
    service.enqueue("GET", kSearchPath, Reply::errors(47, "Query is invalid"));
    show(dynamic_cast<TweetSearchPage*>(build("TweetSearchPage", SearchQueryArgs{"from: gtk"})));
    ASSERT_TRUE(testing::runUntil([&] { return container->read(tweetSearchProvider).as<TweetSearchError>() != nullptr; }));
    testing::runUntilIdle();
    EXPECT_NE(gtk::findLabel(window, "error searching tweets"), nullptr);
    EXPECT_EQ(gtk::findLabel(window, "error searching tweets\nQuery is invalid"), nullptr);
    EXPECT_NE(gtk::find<ulo::BrindleSliverAppBar>(window, [](auto&) { return true; }), nullptr);
    shoot("search-tweets-error" + suffix(dark));
  }
  auto& tweets = *dynamic_cast<TweetSearchPage*>(page.get());
  EXPECT_EQ(gtk::findButton(tweets, "retry"), nullptr) << "a typed query is not tried again";
  TweetSearchFilterData filter;
  filter.tweetAuthor = "gtk";
  service.enqueue("GET", kSearchPath, Reply::errors(47, "Query is invalid"));
  testing::runSync(container->read(tweetSearchProvider.notifier()).search(std::string(), std::nullopt, filter));
  testing::runUntilIdle();
  auto* retry = gtk::findButton(tweets, "retry");
  ASSERT_NE(retry, nullptr) << "a search by a filter is tried again";
  gtk::pointerClick(*retry);
  ASSERT_TRUE(testing::runUntil([&] { return container->read(tweetSearchProvider).as<TweetSearchData>() != nullptr; }));
  EXPECT_EQ(container->read(tweetSearchProvider).as<TweetSearchData>()->filter, filter);
}

// A refused people search shows "error searching users" alone: no retry, the search runs again when the
// page is made anew.
TEST_F(SearchScreensTest, ARefusedPeopleSearchShowsItsMessageWithoutRetry) {
  for (const bool dark : {false, true}) {
    useTheme(dark);
    service.enqueue("GET", kSearchPath, Reply::errors(47, "Query is invalid"));
    auto& people = show(new UserSearchPage(*scope, container->read(brindleThemeProvider).themeData(), "from:"));
    ASSERT_TRUE(testing::runUntil([&] {
      return container->read(userSearchProvider).is<timeline::PaginatedUsersState::Error>();
    }));
    testing::runUntilIdle();
    EXPECT_NE(gtk::findLabel(window, "error searching users"), nullptr);
    EXPECT_EQ(gtk::findButton(people, "retry"), nullptr);
    EXPECT_EQ(products(), std::vector<std::string>{"People"});
    shoot("search-people-error" + suffix(dark));
    restart();
  }
}

// Each search screen shows what its page gives and no more: the search page leaves the focus where it
// was, the result tabs are text alone, the tweet search's bar is the way back without a title, and a
// refused search says so on its page without a message bar on top.
TEST_F(SearchScreensTest, EachScreenShowsWhatItsPageGivesAndNoMore) {
  struct Case {
    const char* name;
    std::function<Gtk::Widget*()> build;
    std::function<bool()> ready;
    std::function<void(Gtk::Widget&, OverlayHost&)> check;
  };
  const auto noImage = [](Gtk::Widget& tab) {
    return gtk::find<Gtk::Image>(tab, [](Gtk::Image&) { return true; }) == nullptr;
  };
  const auto isError = [this] { return container->read(tweetSearchProvider).as<TweetSearchError>() != nullptr; };
  const auto peopleError = [this] { return container->read(userSearchProvider).is<timeline::PaginatedUsersState::Error>(); };
  const std::vector<Case> cases = {
      {"search page", [&] { return build("SearchPage", {}); },
       [&] { return gtk::findLabel(window, "Spain Wins 2026 World Cup with Extra-Time Victory Over Argentina") != nullptr; },
       [&](Gtk::Widget& shown, OverlayHost&) {
         auto& search = dynamic_cast<SearchPage&>(shown);
         EXPECT_NE(window.get_focus(), &search.field().entry()) << "the field waits for a click";
       }},
      {"result tabs", [&] { return build("AllSearchPage", SearchQueryArgs{"#gtk"}); }, [] { return true; },
       [&](Gtk::Widget& shown, OverlayHost&) {
         std::vector<std::string> tabs;
         gtk::find<Gtk::Widget>(shown, [&](Gtk::Widget& w) {
           if (!w.get_name().raw().starts_with("search-tab-")) return false;
           tabs.push_back(w.get_name().raw().substr(11));
           EXPECT_TRUE(noImage(w)) << w.get_name() << " has an icon";
           EXPECT_NE(gtk::findLabel(w, tabs.back()), nullptr) << tabs.back();
           return false;
         });
         EXPECT_EQ(tabs.size(), 4u);
       }},
      {"tweet search refused",
       [&] {
         service.enqueue("GET", kSearchPath, Reply::errors(47, "Query is invalid"));
         return build("TweetSearchPage", SearchQueryArgs{"from: gtk"});
       },
       isError,
       [&](Gtk::Widget& shown, OverlayHost& host) {
         auto* bar = gtk::find<ulo::BrindleSliverAppBar>(shown, [](auto&) { return true; });
         ASSERT_NE(bar, nullptr) << "the way back";
         EXPECT_EQ(bar->title().get_text(), "");
         EXPECT_EQ(gtk::findLabel(shown, "search tweets"), nullptr);
         EXPECT_EQ(gtk::findLabel(shown, "from: gtk"), nullptr);
         EXPECT_NE(gtk::findLabel(shown, "error searching tweets"), nullptr);
         EXPECT_EQ(host.currentMessageBar(), nullptr) << "a message bar on top of the page's own";
       }},
      {"people search refused",
       [&] {
         service.enqueue("GET", kSearchPath, Reply::errors(47, "Query is invalid"));
         return new UserSearchPage(*scope, container->read(brindleThemeProvider).themeData(), "from:");
       },
       peopleError,
       [&](Gtk::Widget& shown, OverlayHost& host) {
         EXPECT_NE(gtk::findLabel(shown, "error searching users"), nullptr);
         EXPECT_EQ(host.currentMessageBar(), nullptr) << "a message bar on top of the page's own";
       }},
  };
  for (const bool dark : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (dark ? " dark" : " light"));
      restart();
      useTheme(dark);
      // The window's host, as the program has it: the message bars of failed requests show there.
      window.remove();
      page.reset();
      auto* host = Gtk::manage(new OverlayHost());
      rootViewHandle().attachOverlay(*host);
      window.add(*host);
      // The window is up before the page comes, as in the program: nothing has the focus yet.
      window.show_all();
      window.unset_focus();
      testing::runUntilIdle();
      Gtk::Widget* shown = c.build();
      ASSERT_NE(shown, nullptr);
      host->add(*Gtk::manage(shown));
      window.show_all();
      ASSERT_TRUE(testing::runUntil(c.ready));
      testing::runUntilIdle();
      c.check(*shown, *host);
      window.remove();
      testing::runUntilIdle();
    }
  }
}

// The Videos tab keeps its scroll-to-top button above the home bar when the bar stands at the bottom, and
// its pull-to-refresh mark below it when the bar stands at the top; the Latest and Photo tabs keep both in
// their own places whichever way.
TEST_F(SearchScreensTest, TheVideosTabsButtonsKeepClearOfTheHomeBar) {
  const ulo::ThemeData& theme = container->read(brindleThemeProvider).themeData();
  const auto& spacing = ulo::UloSpacingThemeExtension::spacing(theme);
  const double bar = home::homeAppBarHeight(spacing.base, theme.iconTheme.size);
  struct Case {
    bool barAtBottom;
    SearchTab tab;
    double buttonGap;   // under the scroll-to-top button
    double markMargin;  // above the pull-to-refresh mark
  };
  const std::vector<Case> cases = {
      {true, SearchTab::latest, spacing.base, spacing.small},
      {true, SearchTab::photos, spacing.base, spacing.small},
      {true, SearchTab::videos, bar + spacing.base, spacing.small},
      {false, SearchTab::latest, spacing.base, spacing.small},
      {false, SearchTab::photos, spacing.base, spacing.small},
      {false, SearchTab::videos, spacing.base, bar + spacing.small},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "tab " << static_cast<int>(c.tab) << (c.barAtBottom ? ", bar at the bottom" : ", bar at the top"));
    store->setBool("bottomAppBar", c.barAtBottom);
    restart();
    ASSERT_EQ(container->read(generalPreferencesProvider).bottomAppBar, c.barAtBottom);
    auto& results = show(dynamic_cast<AllSearchPage*>(build("AllSearchPage", SearchQueryArgs{"#gtk"})));
    results.select(c.tab, false);
    testing::runUntilIdle();
    auto* timeline = dynamic_cast<timeline_view::TimelineView*>(results.tabContent(c.tab));
    ASSERT_NE(timeline, nullptr);
    const auto marks = timeline_view_test::floatingMarks(*timeline);
    EXPECT_EQ(marks.buttonGap, ulo::px(c.buttonGap));
    EXPECT_EQ(marks.markMargin, ulo::px(c.markMargin));
  }
}

// The result lists end at their last row (the window's foot has no inset on the desktop); the tweet tabs keep
// the home bar's room twice above their tweets when the bar sits at the top, none when it sits at the bottom.
TEST_F(SearchScreensTest, EveryResultListEndsAtItsLastRowAndTheTweetTabsKeepTheBarsRoomAbove) {
  const ulo::ThemeData& theme = container->read(brindleThemeProvider).themeData();
  const double bar = home::appBarHeight(theme);
  for (const bool barAtBottom : {true, false}) {
    SCOPED_TRACE(barAtBottom ? "bar at the bottom" : "bar at the top");
    store->setBool("bottomAppBar", barAtBottom);
    restart();
    const double above = barAtBottom ? 0 : 2 * bar;

    auto& tweets = show(dynamic_cast<TweetSearchPage*>(build("TweetSearchPage", SearchQueryArgs{"from:ada"})));
    ASSERT_TRUE(testing::runUntil([&] { return container->read(tweetSearchProvider).as<TweetSearchData>() != nullptr; }));
    testing::runUntilIdle();
    tweets.list().layoutNow();
    // The tweet list's own spacing at both ends, nothing more below.
    EXPECT_EQ(tweets.list().geometry().trailingExtent(), tweets.list().geometry().leadingExtent()) << "the tweet search";

    auto& results = show(dynamic_cast<AllSearchPage*>(build("AllSearchPage", SearchQueryArgs{"#gtk"})));
    for (const SearchTab tab : {SearchTab::latest, SearchTab::photos, SearchTab::videos}) {
      SCOPED_TRACE(static_cast<int>(tab));
      results.select(tab, false);
      testing::runUntilIdle();
      auto* timeline = dynamic_cast<timeline_view::TimelineView*>(results.tabContent(tab));
      ASSERT_NE(timeline, nullptr);
      ASSERT_TRUE(testing::runUntil([&] { return timeline->list().count() > 0; }));
      timeline->list().layoutNow();
      gtk::waitForPaint(window);
      // The height each sliver asks for: what the list lays out.
      const auto height = [](const std::vector<Gtk::Widget*>& slivers) {
        int sum = 0;
        for (Gtk::Widget* sliver : slivers) {
          int minimum = 0, natural = 0;
          sliver->get_preferred_height(minimum, natural);
          sum += natural;
        }
        return sum;
      };
      EXPECT_EQ(height(timeline->beginSlivers()), ulo::px(above));
      EXPECT_EQ(height(timeline->endSlivers()), 0);
    }
    results.select(SearchTab::people, false);
    ASSERT_TRUE(testing::runUntil([&] { return container->read(userSearchProvider).data() != nullptr; }));
    testing::runUntilIdle();
    auto* people = dynamic_cast<UserSearchPage*>(results.tabContent(SearchTab::people));
    ASSERT_NE(people, nullptr);
    people->list().layoutNow();
    EXPECT_EQ(people->list().geometry().trailingExtent(), 0) << "the people found";
  }
}

// A tab is made anew each time it comes back into view: the people tab searches again from the first page,
// a tweet tab shows what its timeline still holds without asking again.
TEST_F(SearchScreensTest, ATabShownAgainIsMadeAnewAndThePeopleAreSearchedAgain) {
  auto& results = show(dynamic_cast<AllSearchPage*>(build("AllSearchPage", SearchQueryArgs{"#gtk"})));
  ASSERT_TRUE(testing::runUntil([&] { return container->read(latestTimelineProvider("#gtk")).data() != nullptr; }));
  const auto asked = [&](const std::string& product) {
    const auto all = products();
    return std::count(all.begin(), all.end(), product);
  };
  results.select(SearchTab::people, false);
  ASSERT_TRUE(testing::runUntil([&] { return container->read(userSearchProvider).data() != nullptr; }));
  EXPECT_EQ(asked("People"), 1);
  results.select(SearchTab::latest, false);
  testing::runUntilIdle();
  EXPECT_EQ(results.tabContent(SearchTab::people), nullptr) << "the people tab out of view is kept";
  ASSERT_NE(results.tabContent(SearchTab::latest), nullptr);
  EXPECT_TRUE(testing::runUntil([&] {
    return gtk::find<tweet::TweetCard>(*results.tabContent(SearchTab::latest), [](auto&) { return true; }) != nullptr;
  })) << "the tweets found before";
  EXPECT_EQ(asked("Latest"), 1);
  results.select(SearchTab::people, false);
  EXPECT_TRUE(testing::runUntil([&] { return asked("People") == 2; })) << "the people tab made anew searches again";
  EXPECT_EQ(results.tabContent(SearchTab::latest), nullptr);
}

// In a short window the filter page's bar floats over its fields: it scrolls away with them and comes back
// as soon as the reader scrolls back.
TEST_F(SearchScreensTest, TheFilterPagesBarFloatsOverItsFields) {
  useTheme(false);
  window.set_default_size(600, 200);
  window.resize(600, 200);
  auto& filter = show(dynamic_cast<TweetSearchFilterPage*>(build("TweetSearchFilter", TweetSearchFilterArgs{})));
  gtk::waitForPaint(window);
  EXPECT_TRUE(testing::appBarFloats(filter, false, [&] { shoot("search-filter-scrolled-light.png"); }));
}

// While the next page comes the tweets found so far give way to the loading placeholder; they come back
// with the new ones after them.
TEST_F(SearchScreensTest, TheTweetSearchShowsThePlaceholderWhileTheNextPageComes) {
  useTheme(false);
  auto& tweets = show(dynamic_cast<TweetSearchPage*>(build("TweetSearchPage", SearchQueryArgs{"from:ada"})));
  ASSERT_TRUE(testing::runUntil([&] { return container->read(tweetSearchProvider).as<TweetSearchData>() != nullptr; }));
  testing::runUntilIdle();
  const std::size_t firstPage = tweets.list().tweets().size();
  ASSERT_GT(firstPage, 0u);
  const auto shimmering = [&] {
    return gtk::find<Gtk::Box>(tweets, [](Gtk::Box& b) {
             return b.get_mapped() && b.get_style_context()->has_class("loading-shimmer");
           }) != nullptr;
  };
  EXPECT_FALSE(shimmering());
  service.enqueue("GET", kSearchPath, Reply::held(Reply::json(searchReply())));
  auto& notifier = container->read(tweetSearchProvider.notifier());
  notifier.tasks().fireAndForget(notifier.loadMore());
  ASSERT_TRUE(testing::runUntil([&] { return service.heldCount() == 1; }));
  testing::runUntilIdle();
  EXPECT_TRUE(tweets.list().tweets().empty()) << "the placeholder stands in for the tweets";
  EXPECT_TRUE(shimmering());
  gtk::waitForPaint(window);
  gtk::drawToPng(window, "search-tweets-loading-more-light.png");
  service.releaseHeld();
  ASSERT_TRUE(testing::runUntil([&] { return tweets.list().tweets().size() == 2 * firstPage; }));
  testing::runUntilIdle();
  EXPECT_FALSE(shimmering());
}

// While a list loads for the first time its placeholders stand for a screenful and more: 25 trends on the
// search page, 15 tweets on a result tab and on the tweet search, 25 accounts on the people tab. Pictures:
// search-trends-loading-light.png and search-people-loading-light.png.
TEST_F(SearchScreensTest, ListsLoadingForTheFirstTimeShowTheirPlaceholders) {
  useTheme(false);
  // The rows of the loading shimmer on screen.
  const auto placeholders = [&]() -> std::size_t {
    auto* shimmer = gtk::find<Gtk::Box>(window, [](Gtk::Box& b) {
      return b.get_mapped() && b.get_style_context()->has_class("loading-shimmer");
    });
    return shimmer != nullptr ? shimmer->get_children().size() : 0;
  };
  const auto held = [&](std::size_t count) { return testing::runUntil([&] { return service.heldCount() == count; }); };

  service.enqueue("GET", kTrendsPath, Reply::held(Reply::json(data_test::readCapture("twscrape/raw_trends.json"))));
  show(dynamic_cast<SearchPage*>(build("SearchPage", {})));
  ASSERT_TRUE(held(1));
  EXPECT_EQ(placeholders(), 25u) << "trends";
  gtk::waitForPaint(window);
  gtk::drawToPng(window, "search-trends-loading-light.png");
  service.releaseHeld();

  service.enqueue("GET", kSearchPath, Reply::held(Reply::json(searchReply())));
  service.enqueue("GET", kSearchPath, Reply::held(Reply::json(searchReply())));
  auto& results = show(dynamic_cast<AllSearchPage*>(build("AllSearchPage", SearchQueryArgs{"#gtk"})));
  ASSERT_TRUE(held(1));
  testing::runUntilIdle();
  EXPECT_EQ(placeholders(), 15u) << "the latest tweets";
  auto* people = gtk::find<Gtk::Widget>(results, [](Gtk::Widget& w) { return w.get_name() == "search-tab-People"; });
  ASSERT_NE(people, nullptr);
  gtk::pointerClick(*people);
  ASSERT_TRUE(held(2));
  // The latest tweets' placeholders stand until the pages have moved.
  EXPECT_TRUE(testing::runUntil([&] { return placeholders() == 25u; })) << "the people found: " << placeholders();
  gtk::waitForPaint(window);
  gtk::drawToPng(window, "search-people-loading-light.png");
  service.releaseHeld();

  service.enqueue("GET", kSearchPath, Reply::held(Reply::json(searchReply())));
  show(dynamic_cast<TweetSearchPage*>(build("TweetSearchPage", SearchQueryArgs{"from:ada"})));
  ASSERT_TRUE(held(1));
  testing::runUntilIdle();
  EXPECT_EQ(placeholders(), 15u) << "the tweet search";
  service.releaseHeld();
  testing::runUntilIdle();
}

TEST_F(SearchScreensTest, AHashtagInACardOpensItsResults) {
  // A captured page whose tweets carry hashtags, as the results of a first search.
  service.on("GET", kSearchPath,
             Reply::json(R"({"data":{"search_by_raw_query":{"search_timeline":{"timeline":)" +
                         data_test::captureTimelineJson("twscrape/raw_list_timeline.json") + "}}}}"));
  useTheme(false);
  auto& first = show(dynamic_cast<AllSearchPage*>(build("AllSearchPage", SearchQueryArgs{"gtk"})));
  ASSERT_TRUE(testing::runUntil([&] { return container->read(latestTimelineProvider("gtk")).data() != nullptr; }));
  // Scrolled to the first tweet with a hashtag.
  const auto& found = container->read(latestTimelineProvider("gtk")).tweets();
  const auto withTag = std::find_if(found.begin(), found.end(), [](const data::LegacyTweetData& t) {
    return !t.entities.hashtags.empty();
  });
  ASSERT_NE(withTag, found.end());
  auto* view = dynamic_cast<timeline_view::TimelineView*>(first.tabContent(SearchTab::latest));
  ASSERT_NE(view, nullptr);
  testing::runUntilIdle();
  view->list().scrollToIndex(2 * static_cast<std::size_t>(withTag - found.begin()));
  std::optional<std::size_t> span;
  ulo::TwitterText* text = nullptr;
  ASSERT_TRUE(testing::runUntil([&] {
    text = gtk::find<ulo::TwitterText>(window, [&](ulo::TwitterText& t) {
      for (std::size_t i = 0; i < t.spans().size(); ++i) {
        if (t.spans()[i].kind == ulo::TextEntityKind::hashtag && t.get_mapped()) span = i;
      }
      return span.has_value();
    });
    return text != nullptr;
  })) << "a card on screen shows a hashtag";
  const std::string tag = text->spans()[*span].text;
  ASSERT_EQ(tag.front(), '#');
  // What GTK does with a click on the link of that span.
  gboolean handled = FALSE;
  const std::string uri = "span:" + std::to_string(*span);
  g_signal_emit_by_name(text->label().gobj(), "activate-link", uri.c_str(), &handled);
  testing::runUntilIdle();
  ASSERT_EQ(router->currentPage()->screen, "AllSearchPage");
  const auto& args = std::any_cast<const SearchQueryArgs&>(router->currentPage()->arguments);
  ASSERT_EQ(args.query, tag);

  service.clearRequests();
  show(dynamic_cast<AllSearchPage*>(build("AllSearchPage", router->currentPage()->arguments)));
  EXPECT_NE(gtk::findLabel(window, "Search  " + tag + "  results"), nullptr);
  ASSERT_TRUE(testing::runUntil([&] { return container->read(latestTimelineProvider(tag)).data() != nullptr; }));
  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto vars = boost::json::parse(requests[0].queryValue("variables").value()).as_object();
  EXPECT_EQ(std::string(vars.at("rawQuery").as_string()), tag);
  shoot("search-hashtag-results-light.png");
}


// The filter's hint as drawn: the information icon in the primary colour, the text in the small title
// style 2 smaller and in the text colour at 70 %, not dimmed on top.
TEST_F(SearchScreensTest, TheFilterHintTakesItsSizeAndColours) {
  restart();
  useTheme(false);
  auto* filterPage = dynamic_cast<TweetSearchFilterPage*>(build("TweetSearchFilter", TweetSearchFilterArgs{}));
  ASSERT_NE(filterPage, nullptr);
  Gtk::Window dialog;
  dialog.add(*Gtk::manage(filterPage));
  dialog.show_all();
  testing::runUntilIdle();
  auto* text = gtk::findLabel(dialog, "a general / included search query is required");
  ASSERT_NE(text, nullptr);
  const ulo::ThemeData& t = testing::builtInLightTheme().themeData();
  auto style = text->get_style_context();
  const Pango::FontDescription font = style->get_font(style->get_state());
  const double size = static_cast<double>(font.get_size()) / PANGO_SCALE;
  EXPECT_NEAR(size * (font.get_size_is_absolute() ? 1.0 : 96.0 / 72.0), t.textTheme.titleSmall.fontSize.value_or(14) - 2, 0.1);
  const Gdk::RGBA colour = style->get_color(style->get_state());
  const ulo::Color onBackground = t.colorScheme.onBackground;
  EXPECT_NEAR(colour.get_alpha(), 0.7, 0.01);
  EXPECT_NEAR(colour.get_red() * 255, onBackground.red(), 1);
  double opacity = 0;
  gtk_style_context_get(style->gobj(), static_cast<GtkStateFlags>(style->get_state()), "opacity", &opacity, nullptr);
  EXPECT_DOUBLE_EQ(opacity, 1.0) << "dimmed on top";
  auto* icon = gtk::find<Gtk::Image>(*text->get_parent(), [](Gtk::Image&) { return true; });
  ASSERT_NE(icon, nullptr);
  const Gdk::RGBA iconColour = icon->get_style_context()->get_color(icon->get_style_context()->get_state());
  const ulo::Color primary = t.colorScheme.primary;
  EXPECT_NEAR(iconColour.get_red() * 255, primary.red(), 1);
  EXPECT_NEAR(iconColour.get_green() * 255, primary.green(), 1);
  EXPECT_NEAR(iconColour.get_blue() * 255, primary.blue(), 1);
}

}  // namespace
}  // namespace murmel::search
