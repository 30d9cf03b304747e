// The whole program in this process, signed in, against the fake service, clicked with the pointer
// through the display server as a person clicks. A click on a control of a card does that control's job
// and opens no other page: on a card of the first timeline, in both text directions, and on the card of
// a tweet's detail page; a press on a video's still starts the video. The edition follows the package name in MURMEL_PACKAGE_NAME, as in the program:
// ctest runs these tests once as Murmel (the home timeline) and once as Trove (the bookmarks).

#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/app_router/routes.h"
#include "murmel/application/application_state.h"
#include "murmel/authentication/authentication.h"
#include "murmel/data_test/captures.h"
#include "murmel/detail/tweet_detail_page.h"
#include "murmel/main/brindle_app.h"
#include "murmel/main/murmel_app.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/services/connectivity.h"
#include "murmel/services/device_info.h"
#include "murmel/services/overlay_host.h"
#include "murmel/services/picture_loader.h"
#include "murmel/startup/app_globals.h"
#include "murmel/startup/edition.h"
#include "murmel/test_support/fake_platform.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/program.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/timeline/local_database_provider.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/video_player/tweet_video.h"
#include "murmel/video_player/video_player_notifier.h"
#include "signed_in_services.h"
#include "ulo/misc/is_test.h"

namespace murmel {
namespace {

namespace gtk = testing::gtk;
using testing::FakeService;
using testing::Reply;

bool fullEdition() {
  const char* package = std::getenv("MURMEL_PACKAGE_NAME");
  return isFullEditionPackage(package != nullptr ? package : "murmel");
}

// The mapped widgets of type W below `root` (its popovers included), in tree order.
template <typename W>
std::vector<W*> shown(Gtk::Widget& root) {
  std::vector<W*> out;
  std::function<void(GtkWidget*)> visit = [&](GtkWidget* w) {
    if (!gtk_widget_get_mapped(w)) return;
    if (auto* typed = dynamic_cast<W*>(Glib::wrap(w))) out.push_back(typed);
    if (!GTK_IS_CONTAINER(w)) return;
    std::vector<GtkWidget*> children;
    gtk_container_forall(GTK_CONTAINER(w), +[](GtkWidget* child, gpointer data) {
      static_cast<std::vector<GtkWidget*>*>(data)->push_back(child);
    }, &children);
    for (GtkWidget* child : children) visit(child);
  };
  visit(root.gobj());
  return out;
}

// The operations a card's controls send, by name.
const std::vector<std::string> kActions{"FavoriteTweet", "UnfavoriteTweet", "CreateRetweet", "DeleteRetweet",
                                        "CreateBookmark", "DeleteBookmark"};

struct Control;

class PointerTest : public ::testing::TestWithParam<Gtk::TextDirection> {
 protected:
  static void SetUpTestSuite() {
    gtk::initToolkit();
    // The timelines load their first page themselves, as in the program.
    unsetenv(ulo::kTestEnvironmentVariable);
    appGlobals().isFullEdition = fullEdition();
    appGlobals().isCheckVersion = false;
    registerCoreScreens();
  }

  PointerTest() {
    const boost::json::value table = boost::json::parse(operations);
    const auto path = [&](const std::string& operation) {
      return "/i/api/graphql/" + std::string(table.at(operation).at("queryId").as_string()) + "/" + operation;
    };
    for (const std::string& operation : kActions) paths.emplace_back(path(operation), operation);
    // Both editions' first timelines show the same captured page.
    const std::vector<std::pair<std::string, std::string>> replies{
        {"HomeTimeline", data_test::homeTimelineReply("twscrape/raw_list_timeline.json")},
        {"Bookmarks", data_test::bookmarksReply("twscrape/raw_list_timeline.json")},
        {"TweetDetail", data_test::readCapture("twscrape/raw_tweet_details.json")},
        {"UserByScreenName", data_test::readCapture("twscrape/raw_user_by_login.json")},
        {"UserTweets", data_test::readCapture("twscrape/raw_user_tweets.json")},
        {"FavoriteTweet", R"({"data":{"favorite_tweet":"Done"}})"},
        {"CreateBookmark", R"({"data":{"tweet_bookmark_put":"Done"}})"},
    };
    for (const auto& [operation, reply] : replies) {
      for (const char* method : {"GET", "POST"}) service.on(method, path(operation), Reply::json(reply));
    }
    service.setFallback(Reply::json(R"({"data":{}})"));
  }

  ~PointerTest() override {
    // The C call: gtkmm's remove() would keep the program alive, its timers firing into the next test.
    if (app != nullptr) gtk_container_remove(GTK_CONTAINER(window.gobj()), GTK_WIDGET(app->gobj()));
    app = nullptr;
    testing::runUntilIdle();
    container.reset();
    Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_LTR);
  }

  // The program at home in the text direction of the test, its first tweets on screen.
  void start() {
    Gtk::Widget::set_default_direction(GetParam());
    testing::runSync(secrets->store(kCookieKey, "auth_token=a; ct0=b"));
    prefs->setString(kUserIdKey, "42");
    std::vector<state::Override> overrides =
        test::signedInServices(prefs, secrets, service.url(), operations, database,
                               testing::pictureLoader(dir / "images", testing::addressPicturePng));
    overrides.push_back(packageInfoReaderProvider.overrideWithValue([]() -> async::Task<PackageInfo> {
      co_return PackageInfo{"Murmel", fullEdition() ? "murmel" : "murmelmarks", "1.0.0", "1"};
    }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    window.set_default_size(800, 1000);
    window.move(0, 0);
    app = Gtk::make_managed<BrindleApp>(*container);
    window.add(*app);
    window.show_all();
    ASSERT_TRUE(testing::runUntil([&] { return router().location() == "/a?transition=fade"; })) << router().location();
    ASSERT_TRUE(testing::runUntil([&] { return !shown<tweet::TweetCard>(window).empty(); }));
    const std::string edition = fullEdition() ? "HomePage" : "HomePageTrove";
    const auto homes = shown<Gtk::Widget>(window);
    ASSERT_TRUE(std::any_of(homes.begin(), homes.end(), [&](Gtk::Widget* w) { return w->get_name() == edition; }))
        << "the edition's home page";
    ASSERT_TRUE(testing::xvfb::waitForStillScreen());
  }

  router::Router& router() { return app->routerView()->router(); }

  // The card controls' requests sent so far, by operation name.
  std::vector<std::string> actionsSent() {
    std::vector<std::string> out;
    for (const auto& request : service.requests()) {
      for (const auto& [path, operation] : paths) {
        if (request.path == path) out.push_back(operation);
      }
    }
    return out;
  }

  // The sheets and dialogs open over the pages.
  std::size_t dialogs() {
    std::size_t n = 0;
    for (OverlayHost* host : shown<OverlayHost>(window)) n += host->dialogCount();
    return n;
  }
  // Whether a menu of the card's is open with an entry reading `entry`.
  bool menuShows(const std::string& entry) {
    for (Gtk::Popover* menu : shown<Gtk::Popover>(window)) {
      if (gtk::findLabel(*menu, entry) != nullptr) return true;
    }
    return false;
  }

  // Clicks each control on the card `find` gives, from the page shown now, and checks what it did.
  void expectEachDoesItsJob(const std::vector<Control>& controls, const std::function<tweet::TweetCard*()>& find);

  // Back to where the case began: sheets and menus closed, the page it opened left.
  void restore(const std::string& location) {
    for (OverlayHost* host : shown<OverlayHost>(window)) {
      while (host->dialogCount() > 0) host->topDialog()->close();
    }
    for (Gtk::Popover* menu : shown<Gtk::Popover>(window)) menu->popdown();
    if (router().location() != location) (void)router().pop();
    ASSERT_TRUE(testing::runUntil([&] { return router().location() == location && dialogs() == 0; }))
        << router().location();
    ASSERT_TRUE(testing::xvfb::waitForStillScreen());
  }

  std::string operations = testing::readFile(
      std::filesystem::path(std::getenv("MURMEL_SOURCE_DIR") != nullptr ? std::getenv("MURMEL_SOURCE_DIR") : ".") /
      "Murmel/api/assets/config/placeholder.json");
  std::vector<std::pair<std::string, std::string>> paths;  // a request's path, its operation
  testing::TempDir dir;
  FakeService service;
  std::shared_ptr<prefs::PreferenceStore> prefs = prefs::PreferenceStore::load(dir / "preferences.json");
  std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
  db::LocalDatabase database = db::openLocalDatabase(dir.path());
  std::unique_ptr<state::ProviderContainer> container;
  Gtk::Window window;
  BrindleApp* app = nullptr;
};

enum class Shows { nothing, sheet, retweetMenu, shareMenu };

// A control of a card, where a person clicks it, and what the click must do alone.
struct Control {
  std::string name;
  std::function<void(tweet::TweetCard&)> click;
  std::function<std::string(const tweet::TweetCard&)> opens;  // the path of the page it opens; null: none
  std::function<std::vector<std::string>(const tweet::TweetCard&)> sends;  // null: nothing
  Shows shows = Shows::nothing;
};

std::function<void(tweet::TweetCard&)> button(const std::string& tooltip) {
  return [tooltip](tweet::TweetCard& card) {
    Gtk::Button* b = gtk::find<Gtk::Button>(card, [&](Gtk::Button& w) { return w.get_accessible()->get_name() == tooltip; });
    ASSERT_NE(b, nullptr) << tooltip;
    gtk::pointerClick(*b);
  };
}

void clickAuthor(tweet::TweetCard& card) {
  Gtk::Label* name = gtk::findLabel(card, card.shown().user->name);
  ASSERT_NE(name, nullptr);
  gtk::pointerClick(*name, name->get_allocated_width() / 3, name->get_allocated_height() / 2);
}

// On the card itself, beside the author's picture.
void clickEdge(tweet::TweetCard& card) {
  Gtk::Widget* avatar = gtk::find<Gtk::Widget>(card, [](Gtk::Widget& w) { return w.get_name() == "tweet-avatar"; });
  ASSERT_NE(avatar, nullptr);
  int x = 0, y = 0;
  ASSERT_TRUE(avatar->translate_coordinates(card, 0, avatar->get_allocated_height() / 2, x, y));
  gtk::pointerClick(card, card.get_direction() == Gtk::TEXT_DIR_RTL ? card.get_allocated_width() - 3 : 3, y);
}

void clickAuthorsPicture(tweet::TweetCard& card) {
  Gtk::Widget* avatar = gtk::find<Gtk::Widget>(card, [](Gtk::Widget& w) { return w.get_name() == "tweet-avatar"; });
  ASSERT_NE(avatar, nullptr);
  gtk::pointerClick(*avatar);
}

void clickRetweeter(tweet::TweetCard& card) {
  ASSERT_TRUE(card.shown().retweeter.has_value());
  const std::string name = card.shown().retweeter->name;
  auto* line = gtk::find<Gtk::Label>(card, [&](Gtk::Label& l) { return l.get_text().raw().starts_with(name); });
  ASSERT_NE(line, nullptr);
  gtk::pointerClick(*line, line->get_allocated_width() / 4, line->get_allocated_height() / 2);
}

std::string userPage(const tweet::TweetCard& card) { return "/a/user/" + card.shown().user->screenName; }
std::string retweeterPage(const tweet::TweetCard& card) { return "/a/user/" + card.shown().retweeter->screenName; }
std::string tweetPage(const tweet::TweetCard& card) {
  return "/a/user/" + card.shown().user->id + "/status/" + card.shown().id;
}
std::vector<std::string> like(const tweet::TweetCard& card) {
  return {card.shown().favorited ? "UnfavoriteTweet" : "FavoriteTweet"};
}
std::vector<std::string> bookmark(const tweet::TweetCard& card) {
  return {card.shown().bookMarked ? "DeleteBookmark" : "CreateBookmark"};
}

std::string pathOf(const std::string& location) { return location.substr(0, location.find('?')); }

void PointerTest::expectEachDoesItsJob(const std::vector<Control>& controls,
                                       const std::function<tweet::TweetCard*()>& find) {
  const std::string from = router().location();
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    tweet::TweetCard* card = find();
    ASSERT_NE(card, nullptr);
    const std::size_t before = actionsSent().size();
    const std::vector<std::string> sends = c.sends ? c.sends(*card) : std::vector<std::string>{};
    const std::string opens = c.opens ? c.opens(*card) : std::string();
    const auto menu = [&] {
      return c.shows == Shows::retweetMenu ? menuShows("Quote Tweet")
                                           : c.shows == Shows::shareMenu && menuShows("Share as image");
    };
    c.click(*card);
    // Done once its request has gone out, its page has opened, its sheet or menu shows.
    EXPECT_TRUE(testing::runUntil([&] {
      return actionsSent().size() >= before + sends.size() &&
             (opens.empty() || pathOf(router().location()) == opens) && (c.shows != Shows::sheet || dialogs() > 0) &&
             (c.shows == Shows::nothing || c.shows == Shows::sheet || menu());
    })) << router().location();
    // And nothing more once the screen has settled.
    ASSERT_TRUE(testing::xvfb::waitForStillScreen());
    const std::vector<std::string> all = actionsSent();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()),
              sends);
    if (opens.empty()) {
      EXPECT_EQ(router().location(), from) << "no page opens";
    } else {
      EXPECT_EQ(pathOf(router().location()), opens);
    }
    EXPECT_EQ(dialogs(), c.shows == Shows::sheet ? 1u : 0u);
    EXPECT_EQ(menuShows("Quote Tweet"), c.shows == Shows::retweetMenu) << "the retweet menu";
    EXPECT_EQ(menuShows("Share as image"), c.shows == Shows::shareMenu) << "the share menu";
    ASSERT_NO_FATAL_FAILURE(restore(from)) << "one page opened, or none";
  }
}

TEST_P(PointerTest, EachControlOfAListCardDoesItsJobAndNoMore) {
  ASSERT_NO_FATAL_FAILURE(start());
  // The first card wholly in the window: the capture's first tweet, a retweet.
  const auto card = [&]() -> tweet::TweetCard* {
    for (tweet::TweetCard* c : shown<tweet::TweetCard>(window)) {
      int x = 0, y = 0;
      if (!c->translate_coordinates(window, 0, 0, x, y)) continue;
      if (y >= 0 && y + c->get_allocated_height() < window.get_allocated_height()) return c;
    }
    return nullptr;
  };
  expectEachDoesItsJob(
      {
          {"like", button("Like"), nullptr, like},
          {"bookmark", button("Bookmark"), nullptr, bookmark},
          {"retweet", button("Retweet"), nullptr, nullptr, Shows::retweetMenu},
          {"share", button("Share"), nullptr, nullptr, Shows::shareMenu},
          {"more", button("More"), nullptr, nullptr, Shows::sheet},
          {"replies", button("Replies"), tweetPage, nullptr},
          {"author", clickAuthor, userPage, nullptr},
          {"author's picture", clickAuthorsPicture, userPage, nullptr},
          {"retweeter", clickRetweeter, retweeterPage, nullptr},
          {"card beside the picture", clickEdge, tweetPage, nullptr},
      },
      card);
}

// A video's still in a card starts the video (the media settings play none by themselves): a press on it
// is the player's, not the card's.
TEST_P(PointerTest, APressOnAVideosStillInACardStartsItAndOpensNothing) {
  ASSERT_NO_FATAL_FAILURE(start());
  TweetVideoView* video = nullptr;
  for (TweetVideoView* v : shown<TweetVideoView>(window)) {
    int x = 0, y = 0;
    if (video == nullptr && v->thumbnail() != nullptr && v->translate_coordinates(window, 0, 0, x, y) && y >= 0 &&
        y + v->get_allocated_height() < window.get_allocated_height()) {
      video = v;
    }
  }
  ASSERT_NE(video, nullptr) << "a card with a video in the window";
  const auto state = [&] { return container->read(videoPlayerProvider(video->arguments())); };
  ASSERT_TRUE(state().isUninitialized());
  const std::string from = router().location();
  gtk::pointerClick(*video->thumbnail());
  EXPECT_TRUE(testing::runUntil([&] { return !state().isUninitialized(); })) << "the video starts";
  ASSERT_TRUE(testing::xvfb::waitForStillScreen());
  EXPECT_EQ(router().location(), from) << "no page opens";
  EXPECT_EQ(dialogs(), 0u);
  EXPECT_EQ(actionsSent(), std::vector<std::string>{});
}

// The detail page's card opens nothing of its own: its tweet is the page.
TEST_P(PointerTest, EachControlOfTheDetailPagesCardDoesItsJobAndNoMore) {
  ASSERT_NO_FATAL_FAILURE(start());
  router().goNamed("detail", {{"userId", "2244994945"}, {"id", "1649191520250245121"}});
  const auto card = [&]() -> tweet::TweetCard* {
    auto cards = shown<detail::TweetDetailCard>(window);
    return cards.empty() ? nullptr : &cards.front()->card();
  };
  ASSERT_TRUE(testing::runUntil([&] { return card() != nullptr; })) << router().location();
  ASSERT_TRUE(testing::xvfb::waitForStillScreen());
  expectEachDoesItsJob(
      {
          {"like", button("Like"), nullptr, like},
          {"bookmark", button("Bookmark"), nullptr, bookmark},
          {"retweet", button("Retweet"), nullptr, nullptr, Shows::retweetMenu},
          {"more", button("More"), nullptr, nullptr, Shows::sheet},
          {"author", clickAuthor, userPage, nullptr},
          {"author's picture", clickAuthorsPicture, userPage, nullptr},
          {"card beside the picture", clickEdge, nullptr, nullptr},
      },
      card);
}

// The rail's destinations: the full client's are their icons alone; Trove's show their labels, each a blank
// line under its icon, outside the mark of the current destination.
TEST_P(PointerTest, OnlyTroveRailsDestinationsCarryABlankLabelLine) {
  start();
  std::size_t destinations = 0;
  for (Gtk::Button* button : shown<Gtk::Button>(window)) {
    if (!button->get_name().raw().starts_with("branch-")) continue;
    ++destinations;
    SCOPED_TRACE(button->get_name().raw());
    Gtk::Label* line = nullptr;
    for (Gtk::Widget* sibling : button->get_parent()->get_children()) {
      if (auto* label = dynamic_cast<Gtk::Label*>(sibling)) line = label;
    }
    if (fullEdition()) {
      EXPECT_EQ(line, nullptr);
      continue;
    }
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->get_text(), "");
    EXPECT_GT(line->get_allocated_height(), 0);
    int x = 0, top = 0;
    ASSERT_TRUE(line->translate_coordinates(*button, 0, 0, x, top));
    EXPECT_GE(top, button->get_allocated_height()) << "the line under the destination's mark";
  }
  EXPECT_GE(destinations, 5u);
}

INSTANTIATE_TEST_SUITE_P(Directions, PointerTest, ::testing::Values(Gtk::TEXT_DIR_LTR, Gtk::TEXT_DIR_RTL),
                         [](const ::testing::TestParamInfo<Gtk::TextDirection>& direction) {
                           return direction.param == Gtk::TEXT_DIR_RTL ? "RightToLeft" : "LeftToRight";
                         });

}  // namespace
}  // namespace murmel
