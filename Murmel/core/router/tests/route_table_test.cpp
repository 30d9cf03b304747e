// The application's route table: which page a name with its parameters opens, with which arguments, in
// which branch, and how the branches are numbered in each edition.

#include <gtest/gtest.h>

#include "murmel/app_router/navigator_keys.h"
#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/application/application_state.h"
#include "murmel/authentication/authentication.h"
#include "murmel/testing/main_loop.h"

namespace murmel {
namespace {

using router::Page;

// Id, name and screen name all differ, so a test can tell which of them a page was given.
const UserData kAnn{"42", "Ann", "ann", std::nullopt};

class RouteTableTest : public ::testing::Test {
 protected:
  // Both conditions are needed before any navigation: without them the redirect rules would
  // replace the tested locations with the splash or sign-in page.
  void SetUp() override {
    container.read(applicationStateProvider.notifier()).set(ApplicationState::initialized);
    container.read(authenticationStateProvider.notifier()).set(AuthenticationState::authenticated(kAnn));
  }
  // The edition is chosen by the flag to murmelRoutes, true here and false in trove(), while the
  // downloads branch is switched in the router's configuration.
  std::shared_ptr<router::Router> full(bool withDownloads = true) {
    return std::make_shared<router::Router>(
        murmelRouterConfig(container, murmelRoutes(container, true), withDownloads));
  }
  std::shared_ptr<router::Router> trove() {
    return std::make_shared<router::Router>(trvRouterConfig(container, murmelRoutes(container, false)));
  }
  // The screens of one branch from the bottom page to the top one, so the last entry is the page
  // opened latest in it.
  static std::vector<std::string> stack(const router::Router& r, int branch) {
    std::vector<std::string> screens;
    for (const Page* page : r.branchPages(branch)) screens.push_back(page->screen);
    return screens;
  }

  state::ProviderContainer container;
};

TEST_F(RouteTableTest, NamesWithParametersOpenTheirPagesWithTheirArguments) {
  auto r = full();
  const auto tweet = std::make_shared<std::string>("the tweet");
  struct Case {
    std::string name;
    router::PathParameters path;
    router::QueryParameters query;
    std::any extra;
    std::string screen;
    std::vector<std::string> stack;  // of the home branch
    bool dialog;
  };
  // A nested page brings its parents along: timeline_filter_creation puts HomeTimelineFilter under
  // itself, and font_selection puts both settings pages there. The dialog flag belongs to the top
  // page only.
  const std::vector<Case> cases{
      {"home", {}, {}, {}, "HomePage", {"HomePage"}, false},
      {"splash", {}, {{"redirect", "/a/mentions"}}, {}, "SplashPage", {"HomePage", "SplashPage"}, false},
      {"desktop_login", {}, {}, {}, "LoginDesktopPage", {"HomePage", "LoginDesktopPage"}, false},
      {"webview", {}, {{"initialUrl", "https://x.com/a?b=1"}}, {}, "WebviewPage", {"HomePage", "WebviewPage"}, true},
      {"user", {{"screenName", "bob"}}, {}, {}, "UserPage", {"HomePage", "UserPage"}, false},
      {"following", {{"userId", "7"}}, {}, {}, "FollowingPage", {"HomePage", "FollowingPage"}, false},
      {"detail", {{"userId", "7"}, {"id", "99"}}, {}, tweet, "TweetDetailPage", {"HomePage", "TweetDetailPage"}, false},
      {"share_card", {{"userId", "7"}, {"id", "99"}}, {}, tweet, "ShareCard", {"HomePage", "ShareCard"}, false},
      {"user_timeline_filter", {{"userId", "7"}}, {}, kAnn, "UserTimelineFilter", {"HomePage", "UserTimelineFilter"}, true},
      {"home_timeline_filter", {}, {}, {}, "HomeTimelineFilter", {"HomePage", "HomeTimelineFilter"}, true},
      {"timeline_filter_creation", {}, {}, {}, "TimelineFilterCreation",
       {"HomePage", "HomeTimelineFilter", "TimelineFilterCreation"}, true},
      {"tweet_search_filter", {}, {{"query", "cats"}}, {}, "TweetSearchFilter",
       {"HomePage", "SearchPage", "TweetSearchPage", "TweetSearchFilter"}, true},
      {"list_members", {{"listId", "5"}}, {{"name", "Friends"}}, {}, "ListMembersPage",
       {"HomePage", "ListTimelinePage", "ListMembersPage"}, false},
      {"font_selection", {}, {}, {}, "FontSelectionPage",
       {"HomePage", "SettingsPage", "DisplaySettingsPage", "FontSelectionPage"}, false},
      {"clear", {}, {}, {}, "ClearPage", {"HomePage", "SettingsPage", "ClearPage"}, false},
  };
  for (const auto& c : cases) {
    // One router serves all cases in turn, so each expected stack also shows that goNamed replaces
    // the pages of the case before instead of piling onto them.
    r->goNamed(c.name, c.path, c.query, c.extra);
    const Page* page = r->currentPage();
    // Ends the test on a null page, since the checks below dereference it.
    ASSERT_NE(page, nullptr) << c.name;
    EXPECT_EQ(page->screen, c.screen) << c.name;
    EXPECT_EQ(stack(*r, 0), c.stack) << c.name;
    EXPECT_EQ(page->fullscreenDialog, c.dialog) << c.name;
    EXPECT_EQ(page->key, r->state().matchedLocation) << c.name;
  }
}

TEST_F(RouteTableTest, PagesGetTheirArguments) {
  auto r = full();
  // Held by shared pointer, so the comparison below proves that the page receives the very same
  // object through `extra`, not a copy of its text.
  const auto tweet = std::make_shared<std::string>("the tweet");
  r->goNamed("detail", {{"userId", "7"}, {"id", "99"}}, {}, tweet);
  // Refers into the current page's arguments, so it is read before the next goNamed, which may
  // replace that page.
  const auto& detail = std::any_cast<const TweetDetailPageArgs&>(r->currentPage()->arguments);
  EXPECT_EQ(detail.id, "99");
  EXPECT_EQ(std::any_cast<std::shared_ptr<std::string>>(detail.tweet), tweet);

  r->goNamed("webview", {}, {{"initialUrl", "https://x.com/a?b=1"}});
  EXPECT_EQ(std::any_cast<const WebviewPageArgs&>(r->currentPage()->arguments).initialUrl, "https://x.com/a?b=1");

  r->goNamed("list_timeline", {{"listId", "5"}}, {{"name", "Good friends"}});
  const auto& list = std::any_cast<const ListPageArgs&>(r->currentPage()->arguments);
  EXPECT_EQ(list.listId, "5");
  EXPECT_EQ(list.name, "Good friends");

  // A key missing from the map leaves its argument empty: only quotedTweet is given, so replyTo
  // has no value. The page opens in branch 2, not in the home branch like the pages above.
  r->goNamed("compose", {}, {}, ExtraMap{{"quotedTweet", tweet}});
  const auto& compose = std::any_cast<const ComposePageArgs&>(r->currentPage()->arguments);
  EXPECT_FALSE(compose.replyTo.has_value());
  EXPECT_EQ(std::any_cast<std::shared_ptr<std::string>>(compose.quoted), tweet);
  EXPECT_EQ(r->shell()->currentIndex(), 2);

  r->goNamed("font_selection", {}, {},
             ExtraMap{{"title", std::string("Display font")}, {"selectedFont", std::string("Inter")}});
  const auto& font = std::any_cast<const FontSelectionPageArgs&>(r->currentPage()->arguments);
  EXPECT_EQ(font.title, "Display font");
  EXPECT_EQ(font.selectedFont, "Inter");
  EXPECT_FALSE(font.onChanged.has_value());
  // Opens the same page again without selectedFont: the "Inter" of the visit before must not
  // linger.
  r->goNamed("font_selection", {}, {}, ExtraMap{{"title", std::string("Body font")}});
  EXPECT_EQ(std::any_cast<const FontSelectionPageArgs&>(r->currentPage()->arguments).selectedFont, std::nullopt);

  // The text "null" reaches the page as it stands; it is not turned into an absent value.
  r->goNamed("splash", {}, {{"redirect", "null"}});
  EXPECT_EQ(std::any_cast<const SplashPageArgs&>(r->currentPage()->arguments).redirect, "null");
  r->goNamed("all_search");
  // A query missing from the location arrives as no value, which is distinct from an empty string.
  EXPECT_EQ(std::any_cast<const SearchQueryArgs&>(r->currentPage()->arguments).query, std::nullopt);
}

TEST_F(RouteTableTest, ACustomThemeIdIsANumberOrNothing) {
  auto r = full();
  // The whole text has to be a number that fits an int: "+4" gives 4, while "3a" is refused for
  // its trailing letter and "99999999999" because it exceeds 2147483647. A refused text opens the
  // page without an id rather than failing.
  const std::vector<std::pair<std::optional<std::string>, std::optional<int>>> cases{
      {std::nullopt, std::nullopt}, {"3", 3}, {"-1", -1}, {"+4", 4}, {"abc", std::nullopt},
      {"3a", std::nullopt},         {"", std::nullopt},   {"99999999999", std::nullopt}};
  for (const auto& [text, id] : cases) {
    router::QueryParameters query;
    // Leaves the parameter out altogether for the first case, so that an absent themeId and an
    // empty one are tested apart.
    if (text) query.emplace_back("themeId", *text);
    r->goNamed("custom_theme", {}, query);
    EXPECT_EQ(r->currentPage()->screen, "CustomThemePage");
    EXPECT_EQ(std::any_cast<const CustomThemePageArgs&>(r->currentPage()->arguments).themeId, id) << text.value_or("-");
  }
}

TEST_F(RouteTableTest, FadeOnlyWhenTheLocationAsksForIt) {
  auto r = full();
  // The value is compared exactly, case included: "Fade" slides just like an unknown or missing
  // value. The duration is 250 ms for both kinds.
  const std::vector<std::pair<router::QueryParameters, router::Transition::Kind>> cases{
      {{{"transition", "fade"}}, router::Transition::Kind::fade},
      {{{"transition", "slide"}}, router::Transition::Kind::slide},
      {{{"transition", "Fade"}}, router::Transition::Kind::slide},
      {{}, router::Transition::Kind::slide}};
  for (const auto& [query, kind] : cases) {
    r->goNamed("about", {}, query);
    EXPECT_EQ(r->currentPage()->transition.kind, kind);
    EXPECT_EQ(r->currentPage()->transition.duration, std::chrono::milliseconds(250));
  }
}

TEST_F(RouteTableTest, SearchPagesAreKeyedByTheirQuery) {
  auto r = full();
  r->goNamed("tweet_search", {}, {{"query", "cats"}});
  // The content key is the bare query text, so a search for "cats" and one for "dogs" give their
  // pages different keys.
  EXPECT_EQ(r->currentPage()->contentKey, "cats");
  r->goNamed("all_search", {}, {{"query", "dogs"}});
  EXPECT_EQ(r->currentPage()->contentKey, "dogs");
}

TEST_F(RouteTableTest, TheFullClientHasFourteenBranchesWithDownloadsAndThirteenWithout) {
  // The four named indices are those that depend on the edition's downloads branch; the others are
  // the same in both rows.
  struct Case {
    bool downloads;
    std::size_t branches;
    int black, mutes, my, setting;
  };
  // The downloads branch sits at index 9, so leaving it out moves each later branch down by one:
  // /myblack goes from 10 to 9 and /mysetting from 13 to 12. Code that switches branches by number
  // has to allow for this shift.
  for (const Case& c : {Case{true, 14, 10, 11, 12, 13}, Case{false, 13, 9, 10, 11, 12}}) {
    auto r = full(c.downloads);
    EXPECT_EQ(r->shell()->branchCount(), c.branches);
    const std::vector<std::pair<std::string, int>> targets{
        {"/mysearch", 1}, {"/compose/tweet", 2}, {"/live", 3},   {"/mymentions", 4}, {"/mytweetslist", 5},
        {"/mybookmark", 6}, {"/mylikes", 7},     {"/mylist", 8}, {"/myblack", c.black}, {"/mymutes", c.mutes},
        {"/my", c.my},      {"/mysetting", c.setting}, {"/a/about", 0}};
    // Ends with /a/about, which lies in the home branch, so the last step also checks the way back
    // to index 0.
    for (const auto& [location, index] : targets) {
      r->go(location);
      EXPECT_EQ(r->shell()->currentIndex(), index) << location << " downloads " << c.downloads;
    }
    r->go("/mydownloadpage");
    if (c.downloads) {
      EXPECT_EQ(r->shell()->currentIndex(), 9);
      EXPECT_EQ(r->currentPage()->screen, "DownloadPage");
    } else {
      // Without the branch its location matches nothing; index 9 then belongs to /myblack, so
      // checking the index alone would not tell the two cases apart.
      EXPECT_EQ(r->currentPage()->screen, "RouterErrorPage");
    }
    // The navigator key moves with its branch: the same key is found at index 13 with downloads
    // and at 12 without.
    EXPECT_EQ(r->shell()->branchNavigator(c.setting).key(), navigatorKeys().setting);
    // The shell stays the bottom root page even after the error page was opened.
    EXPECT_EQ(r->rootPages().front()->screen, "MurmelScaffoldWithNestedNavigation");
  }
}

TEST_F(RouteTableTest, BranchPagesOfTheSignedInUser) {
  auto r = full();
  r->go("/my");
  // /my is opened by screen name but /mylist by id, so the two expected values come from different
  // fields of kAnn.
  EXPECT_EQ(std::any_cast<const UserPageArgs&>(r->currentPage()->arguments).screenName, "ann");
  r->go("/mylist");
  EXPECT_EQ(std::any_cast<const UserListPageArgs&>(r->currentPage()->arguments).userId, "42");
  r->go("/myblack");
  // Unlike /mylist, this page is given an empty userId, although somebody is signed in.
  EXPECT_EQ(std::any_cast<const UserListPageArgs&>(r->currentPage()->arguments).userId, "");
  r->go("/mymentions");
  EXPECT_EQ(std::any_cast<const MentionsTimelineArgs&>(r->currentPage()->arguments).leadingSliver,
            "HomeTopSliverPadding");
}

TEST_F(RouteTableTest, TheTroveEditionHasSevenBranchesAndGivesItsShellTheUser) {
  auto r = trove();
  EXPECT_EQ(r->shell()->branchCount(), 7u);
  // Covers indices 1 to 6; the seventh branch is index 0. The numbers differ from the full
  // client's, where /live is 3 instead of 2, so an index means nothing without its edition.
  const std::vector<std::pair<std::string, int>> targets{{"/mytweetslist", 1}, {"/live", 2}, {"/mybookmark", 3},
                                                         {"/mylikes", 4},      {"/my", 5},   {"/mysetting", 6}};
  for (const auto& [location, index] : targets) {
    r->go(location);
    EXPECT_EQ(r->shell()->currentIndex(), index) << location;
  }
  r->go("/a");
  EXPECT_EQ(r->currentPage()->screen, "HomePageTrove");
  // Taken after the navigation to /a and used before the next one, since the pointer belongs to
  // the router's current pages.
  const Page* shell = r->rootPages().front();
  EXPECT_EQ(shell->screen, "TroveScaffoldWithNestedNavigation");
  // The user is compared by value with kAnn, so the shell has to receive the whole record and not
  // only an id.
  EXPECT_EQ(std::any_cast<const ScaffoldArgs&>(shell->arguments).user, kAnn);
  r->go("/mysearch");
  EXPECT_EQ(r->currentPage()->screen, "RouterErrorPage") << "no search branch in the Trove edition";
}

TEST_F(RouteTableTest, BothRouterProvidersAreNamedRouterProvider) {
  EXPECT_EQ(murmelRouterProvider.name(), "RouterProvider");
  // Both editions' providers share one name, so a name alone does not tell which router is meant.
  EXPECT_EQ(trvRouterProvider.name(), "RouterProvider");
  EXPECT_EQ(murmelRoutesProvider.name(), "RoutesNewProvider");
  EXPECT_EQ(routeObserver.name(), "RouteObserver");
  // Reading the provider makes the router; the global root key must then lead to this router's own
  // navigator, compared by address.
  auto r = container.read(murmelRouterProvider);
  EXPECT_EQ(r->config().observers.size(), 2u);
  EXPECT_EQ(&r->rootNavigator(), rootNavigatorKey().currentNavigator());
}

// Needs neither a container nor a window: the route is built around a null content because only
// its fixed properties are read. It is not opaque, so what lies beneath stays visible.
TEST(HeroDialogRoute, FadesInAndIsNotClosedByAClickOutside) {
  HeroDialogRoute route(nullptr);
  EXPECT_EQ(route.kind(), router::RouteKind::heroDialog);
  EXPECT_FALSE(route.opaque());
  EXPECT_FALSE(route.barrierDismissible());
  EXPECT_FALSE(route.fullscreenDialog());
  EXPECT_EQ(route.transition().kind, router::Transition::Kind::fade);
}

}  // namespace
}  // namespace murmel
