// The signed-in user's pages against the fake service serving real captured pages: likes, bookmarks,
// own tweets and followers open through the router's registered screens, show the captured tweets and
// accounts, and are saved as screenshots in the light and the dark theme.

#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <cstdlib>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/app_router/screens.h"
#include "murmel/authentication/authentication.h"
#include "murmel/data_test/captures.h"
#include "murmel/home/home_layout.h"
#include "murmel/l10n/s.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/secrets/secret_store.h"
#include "murmel/settings/general_preferences.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/theme/brindle_theme_css.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/timeline/local_database_provider.h"
#include "murmel/timeline/offline_timelines.h"
#include "murmel/timeline/paginated.h"
#include "murmel/timeline/timelines.h"
#include "murmel/timeline_view/my_pages.h"
#include "murmel/timeline_view/timeline_view.h"
#include "murmel/timeline_view/top_actions.h"
#include "murmel/timeline_view_test/floating_marks.h"
#include "murmel/timeline_view_test/service_screens.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/tweet_test/offline_tweet_service.h"
#include "murmel/user_rows/paginated_users_page.h"
#include "ulo/sliver/lazy_sliver_view.h"

namespace murmel::timeline_view {
namespace {

namespace gtk = testing::gtk;
using testing::FakeService;
using testing::Reply;

const char* kOperations = R"({
  "Bookmarks": {"queryId": "qBookmarks", "variables": {}}, "Likes": {"queryId": "qLikes", "variables": {}}, "UserTweets": {"queryId": "qUserTweets", "variables": {}},
  "Followers": {"queryId": "qFollowers", "variables": {}}, "Following": {"queryId": "qFollowing", "variables": {}}
})";

// Two mentions as the service's notifications reply carries them, the newer first.
const char* kMentions = R"({"globalObjects":{"tweets":{
    "3":{"conversation_id_str":"3","created_at":"Wed Oct 10 20:19:24 +0000 2018","display_text_range":[],
         "entities":{"hashtags":[],"symbols":[],"urls":[],"user_mentions":[]},"favorite_count":0,"favorited":false,
         "full_text":"@ada_murmel third","id_str":"3","is_quote_status":false,"lang":"en","quote_count":0,
         "reply_count":0,"retweet_count":0,"retweeted":false,"user_id_str":"20"},
    "1":{"conversation_id_str":"1","created_at":"Wed Oct 10 20:19:24 +0000 2018","display_text_range":[],
         "entities":{"hashtags":[],"symbols":[],"urls":[],"user_mentions":[]},"favorite_count":0,"favorited":false,
         "full_text":"@ada_murmel first","id_str":"1","is_quote_status":false,"lang":"en","quote_count":0,
         "reply_count":0,"retweet_count":0,"retweeted":false,"user_id_str":"20"}},
  "users":{"20":{"entities":{},"id_str":"20","screen_name":"twenty","name":"Twenty"}}},
  "timeline":{"id":"m","instructions":[]}})";

std::string graphql(const std::string& operation) { return "/i/api/graphql/q" + operation + "/" + operation; }

// The captured likes page carries the same timeline a bookmarks reply does; only the envelope differs.
std::string bookmarksReply() {
  auto likes = boost::json::parse(data_test::readCapture("twscrape/raw_likes.json"));
  const auto& timeline = likes.at("data").at("user").at("result").at("timeline_v2").at("timeline");
  boost::json::object reply{{"data", {{"bookmark_timeline_v2", {{"timeline", timeline}}}}}};
  return boost::json::serialize(reply);
}

class MyPagesTest : public ::testing::Test, protected timeline_view_test::ServiceScreens {
 protected:
  static void SetUpTestSuite() {
    startAsTheProgram();
    registerTimelineScreens();
    user_rows::registerUserListScreens();
  }

  MyPagesTest() {
    service.on("GET", "/", Reply::html(FakeService::fixture("web_root.html")));
    service.on("GET", graphql("Likes"), Reply::json(data_test::readCapture("twscrape/raw_likes.json")));
    service.on("GET", graphql("Bookmarks"), Reply::json(bookmarksReply()));
    service.on("GET", graphql("UserTweets"), Reply::json(data_test::readCapture("twscrape/raw_user_tweets.json")));
    service.on("GET", graphql("Followers"), Reply::json(data_test::readCapture("twscrape/raw_followers.json")));
    service.on("GET", "/i/api/2/notifications/mentions.json", Reply::json(kMentions));
    start(kOperations, kUser);
  }
  ~MyPagesTest() override {
    window.remove();
    page.reset();
    container.reset();
    testing::runUntilIdle();
  }

  // Builds the screen the router shows for `screen` and waits until `ready` says its content is in.
  void open(const std::string& screen, std::any arguments, const std::function<bool()>& ready) {
    window.remove();
    page.reset();
    router::BuildContext context;
    ASSERT_TRUE(hasRegisteredScreen(screen)) << screen;
    page.reset(buildScreen(ScreenRequest{screen, std::move(arguments), container.get()}, context));
    ASSERT_NE(page, nullptr);
    window.set_default_size(560, 860);
    window.add(*page);
    window.show_all();
    ASSERT_TRUE(testing::runUntil(ready)) << screen;
    testing::runUntilIdle();
    EXPECT_TRUE(testing::waitForPictures(window));
    gtk::waitForPaint(window);
  }
  void shoot(const std::string& name) {
    testing::runUntilIdle();
    EXPECT_TRUE(testing::waitForPictures(window));
    gtk::waitForPaint(window);
    gtk::drawToPng(window, name);
  }
  bool requested(const std::string& operation) {
    for (const auto& r : service.requests())
      if (r.path == graphql(operation)) return true;
    return false;
  }
  const timeline::TimelineState& likes() { return container->read(timeline::likesTimelineProvider(kUser.id)); }

  const UserData kUser{"1500000000000000042", "Ada Murmel", "ada_murmel", std::nullopt};
  Gtk::Window window;
  std::unique_ptr<Gtk::Widget> page;
};

TEST_F(MyPagesTest, LikesBookmarksMyTweetsAndFollowersFromCapturedPages) {
  for (const bool darkTheme : {false, true}) {
    const BrindleTheme& theme = darkTheme ? testing::builtInDarkTheme() : testing::builtInLightTheme();
    container->read(lightThemeProvider.notifier()).set(theme);
    container->read(darkThemeProvider.notifier()).set(theme);
    BrindleThemeCssProvider css;
    ASSERT_TRUE(css.apply(theme));
    const std::string suffix = darkTheme ? "-dark.png" : "-light.png";

    open("MyLikesPage", {}, [&] { return likes().data() != nullptr; });
    EXPECT_TRUE(requested("Likes"));
    EXPECT_NE(gtk::findLabel(window, "Likes"), nullptr);
    EXPECT_NE(gtk::find<tweet::TweetCard>(window, [](tweet::TweetCard&) { return true; }), nullptr);
    shoot("my-likes" + suffix);

    open("BookMarkPage", {}, [&] {
      return container->read(timeline::bookMarksTimelineProvider(kUser.id)).data() != nullptr;
    });
    EXPECT_NE(gtk::findLabel(window, "Bookmarks"), nullptr);
    shoot("my-bookmarks" + suffix);

    open("MyTweetsPage", {}, [&] {
      return container->read(timeline::userTimelineProvider(kUser.id)).data() != nullptr;
    });
    EXPECT_TRUE(requested("UserTweets"));
    EXPECT_NE(gtk::findLabel(window, "My Tweets"), nullptr);
    // The signed-in user's own timeline offers the search in the downloaded copy: a field with no hint,
    // named for a screen reader.
    auto* search = gtk::find<Gtk::Entry>(window, [](Gtk::Entry&) { return true; });
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->get_placeholder_text(), "");
    const char* heard = atk_object_get_name(gtk_widget_get_accessible(search->Gtk::Widget::gobj()));
    EXPECT_EQ(std::string(heard != nullptr ? heard : ""), "Search");
    shoot("my-tweets" + suffix);

    open("FollowersPage", UserIdPageArgs{kUser.id}, [&] {
      return container->read(timeline::followersProvider(kUser.id)).data() != nullptr;
    });
    EXPECT_NE(gtk::findLabel(window, "Follower"), nullptr);
    const auto* followers = container->read(timeline::followersProvider(kUser.id)).data();
    ASSERT_NE(followers, nullptr);
    ASSERT_FALSE(followers->empty());
    EXPECT_NE(gtk::findLabel(window, followers->front().name), nullptr);
    shoot("followers" + suffix);
  }
}

// The pages are plain: their bar, with the title and the download action, stays above the tweets while
// they scroll.
TEST_F(MyPagesTest, TheBarStaysAboveTheTweetsWhileTheyScroll) {
  BrindleThemeCssProvider css;
  ASSERT_TRUE(css.apply(testing::builtInLightTheme()));
  open("MyLikesPage", {}, [&] { return likes().data() != nullptr; });
  Gtk::Label* title = gtk::findLabel(window, "Likes");
  ASSERT_NE(title, nullptr);
  auto* list = gtk::find<ulo::LazySliverView>(window, [](auto&) { return true; });
  ASSERT_NE(list, nullptr);
  int x = 0, top = 0;
  ASSERT_TRUE(title->translate_coordinates(window, 0, 0, x, top));
  for (int step = 1; step <= 4; ++step) {
    list->jumpTo(list->offset() + 300);
    list->layoutNow();
    testing::runUntilIdle();
    gtk::waitForPaint(window);
  }
  ASSERT_GT(list->offset(), 600) << "the tweets scrolled";
  int y = 0;
  ASSERT_TRUE(title->translate_coordinates(window, 0, 0, x, y));
  EXPECT_EQ(y, top) << "the bar moved with the tweets";
  int listTop = 0;
  ASSERT_TRUE(list->translate_coordinates(window, 0, 0, x, listTop));
  EXPECT_GE(listTop, y + title->get_allocated_height()) << "the tweets run below the bar, not under it";
}

// Mentions count as seen only when the page opens on mentions its timeline already holds: the first load's
// stay new (the badge that says so stays), and opening the page again, its timeline kept, marks them.
TEST_F(MyPagesTest, MentionsCountAsSeenOnlyWhenThePageOpensOnMentionsItHolds) {
  const auto mentions = [&]() -> const timeline::TimelineState& {
    return container->read(timeline::mentionsTimelineProvider);
  };
  // The timeline is kept between the two openings, as the mentions branch keeps it.
  auto kept = container->listen(timeline::mentionsTimelineProvider, [](const timeline::TimelineState&) {});
  open("MentionsTimeline", {}, [&] { return mentions().data() != nullptr; });
  ASSERT_EQ(mentions().data()->tweets->size(), 2u);
  EXPECT_EQ(mentions().data()->customData, std::optional<bool>(true)) << "the first load's mentions are new";
  testing::runUntilIdle();
  EXPECT_EQ(mentions().data()->customData, std::optional<bool>(true));

  open("MentionsTimeline", {}, [&] { return mentions().data() != nullptr; });
  EXPECT_EQ(mentions().data()->customData, std::optional<bool>(false)) << "opened again on them: seen";
  std::size_t asked = 0;
  for (const auto& r : service.requests()) asked += r.path == "/i/api/2/notifications/mentions.json" ? 1 : 0;
  EXPECT_EQ(asked, 1u) << "a kept timeline is not loaded again";
}

// The timelines of the own pages end with the home bar's room when the bar sits at the bottom, and at the
// window's foot (which has no inset on the desktop) when it sits at the top. The mentions page keeps the
// bar's room above its first row when the bar is at the top; the scroll-to-top button stands above a bar
// at the bottom, the pull-to-refresh mark below one at the top.
TEST_F(MyPagesTest, EachOwnPagesTimelineKeepsTheHomeBarsRoomOnItsSide) {
  const ulo::ThemeData& theme = container->read(brindleThemeProvider).themeData();
  const double base = ulo::UloSpacingThemeExtension::spacing(theme).base;
  const double small = ulo::UloSpacingThemeExtension::spacing(theme).small;
  const double bar = home::appBarHeight(theme);
  struct Case {
    const char* screen;
    bool barAtBottom;
    double end;          // the room below the last tweet
    double top;          // above the top-action row, before its own margin
    double buttonGap;    // under the scroll-to-top button
    double markMargin;   // above the pull-to-refresh mark
  };
  const std::vector<Case> cases = {
      {"MyLikesPage", true, bar, 0, base, small},
      {"MyLikesPage", false, 0, 0, base, small},
      {"BookMarkPage", true, bar, 0, base, small},
      {"BookMarkPage", false, 0, 0, base, small},
      {"MyTweetsPage", true, bar, 0, base, small},
      {"MyTweetsPage", false, 0, 0, base, small},
      {"MentionsTimeline", true, 0, 0, bar + base, small},
      {"MentionsTimeline", false, 0, bar, base, bar + small},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.screen << (c.barAtBottom ? ", bar at the bottom" : ", bar at the top"));
    store->setBool("bottomAppBar", c.barAtBottom);
    // The page goes before the providers it was built on.
    window.remove();
    page.reset();
    testing::runUntilIdle();
    start(kOperations, kUser);
    ASSERT_EQ(container->read(generalPreferencesProvider).bottomAppBar, c.barAtBottom);
    open(c.screen, {}, [&] {
      const std::string screen = c.screen;
      if (screen == "MyLikesPage") return likes().data() != nullptr;
      if (screen == "BookMarkPage") return container->read(timeline::bookMarksTimelineProvider(kUser.id)).data() != nullptr;
      if (screen == "MyTweetsPage") return container->read(timeline::userTimelineProvider(kUser.id)).data() != nullptr;
      return container->read(timeline::mentionsTimelineProvider).data() != nullptr;
    });
    auto* view = gtk::find<TimelineView>(window, [](auto&) { return true; });
    ASSERT_NE(view, nullptr);
    auto* refresh = gtk::find<RefreshButton>(*view, [](auto&) { return true; });
    ASSERT_NE(refresh, nullptr);
    int x = 0, rowTop = -1;
    ASSERT_TRUE(refresh->get_parent()->translate_coordinates(view->list(), 0, 0, x, rowTop));
    EXPECT_EQ(rowTop, ulo::px(c.top + base));
    const auto marks = timeline_view_test::floatingMarks(*view);
    EXPECT_EQ(marks.buttonGap, ulo::px(c.buttonGap));
    EXPECT_EQ(marks.markMargin, ulo::px(c.markMargin));
    view->list().jumpTo(view->list().metrics().maxScrollExtent);
    view->list().layoutNow();
    gtk::waitForPaint(window);
    int end = 0;
    for (Gtk::Widget* sliver : view->endSlivers()) end += sliver->get_allocated_height();
    EXPECT_EQ(end, ulo::px(c.end));
  }
}

// The followers end at their last account: the window's foot has no inset to keep clear on the desktop.
TEST_F(MyPagesTest, TheFollowersEndAtTheirLastAccount) {
  open("FollowersPage", UserIdPageArgs{kUser.id}, [&] {
    return container->read(timeline::followersProvider(kUser.id)).data() != nullptr;
  });
  auto* followers = gtk::find<user_rows::PaginatedUsersPage>(window, [](auto&) { return true; });
  ASSERT_NE(followers, nullptr);
  followers->list().layoutNow();
  EXPECT_EQ(followers->list().geometry().trailingExtent(), 0);
}

}  // namespace
}  // namespace murmel::timeline_view
