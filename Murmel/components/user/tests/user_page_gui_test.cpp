// The user page on the fake service with captured replies, in the light and the dark theme: a public
// account (its tweets tab), a protected one not followed (the placeholder), a suspended one, and the
// signed-in user's own page; following and blocking from the header; and the ways onto a profile: an
// author in a card, a mention in a text and a row of the followers list. Pictures: test-artifacts/user-*.png.

#include <array>

#include <boost/json.hpp>

#include "murmel/data_test/captures.h"
#include "murmel/l10n/locale.h"
#include "murmel/l10n/s.h"
#include "murmel/services/url_launcher.h"
#include "murmel/settings/general_preferences.h"
#include "murmel/timeline_view/concrete_timelines.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/user/user_page.h"
#include "murmel/user/user_page_notifier.h"
#include "murmel/user_rows/paginated_users_page.h"
#include "murmel/user_rows/user_rows.h"
#include "ulo/text/twitter_text.h"
#include "ulo/theme/geometry.h"
#include "ulo/widgets/popup_menu.h"
#include "users_screens.h"

namespace murmel::user {
namespace {

using namespace users_test;

const char* kOperations = R"({
  "UserByScreenName": {"queryId": "qUser", "variables": {}}, "UserTweets": {"queryId": "qTweets", "variables": {}},
  "UserTweetsAndReplies": {"queryId": "qReplies", "variables": {}}, "UserMedia": {"queryId": "qMedia", "variables": {}}, "Likes": {"queryId": "qLikes", "variables": {}},
  "Followers": {"queryId": "qFollowers", "variables": {}}, "Following": {"queryId": "qFollowing", "variables": {}}
})";
const std::string kUserPath = "/i/api/graphql/qUser/UserByScreenName";

// The captured 2026 profile of @XDevelopers, not followed, protected or not, with a profile text that
// mentions another account and carries a hashtag.
std::string profile(bool isProtected) {
  auto root = boost::json::parse(data_test::readCapture("twscrape/raw_user_by_login.json"));
  auto& user = root.at("data").at("user").at("result").as_object();
  user["privacy"].as_object()["protected"] = isProtected;
  user["relationship_perspectives"].as_object()["following"] = false;
  user["relationship_perspectives"].as_object()["followed_by"] = true;
  auto& bio = user["profile_bio"].as_object();
  bio["description"] = "The voice of the X Dev team, with news from @chrisparkX and #buildinpublic notes.";
  bio["entities"].as_object()["description"] = boost::json::parse(
      R"({"user_mentions":[{"screen_name":"chrisparkX","name":"Chris Park","id_str":"1","indices":[42,53]}],)"
      R"("hashtags":[{"text":"buildinpublic","indices":[58,72]}],"urls":[]})");
  return boost::json::serialize(root);
}

class UserPageScreens : public UsersScreens {
 protected:
  static void SetUpTestSuite() {
    startAsTheProgram();
    registerUserScreens();
    user_rows::registerUserListScreens();
  }
  UserPageScreens() {
    service.on("GET", "/i/api/graphql/qTweets/UserTweets",
               Reply::json(data_test::readCapture("twscrape/raw_user_tweets.json")));
    service.on("GET", "/i/api/graphql/qFollowers/Followers",
               Reply::json(data_test::readCapture("twscrape/raw_followers.json")));
    service.on("POST", "/i/api/1.1/friendships/create.json", Reply::json("{}"));
    restart(kOperations, kUser);
  }

  // Opens the page of `screenName` through the router, as a tap on a name does, and shows it.
  UserPage& open(const std::string& screenName) {
    (void)router->pushNamed("user", {{"screenName", screenName}});
    testing::runUntilIdle();
    auto& shown = show(dynamic_cast<UserPage*>(build("UserPage", router->currentPage()->arguments)));
    EXPECT_TRUE(testing::runUntil([&] { return !shown.loading(); })) << screenName;
    return shown;
  }
  // Waits for the first tweets of the open tab.
  void waitForTweets(UserPage& shown) {
    ASSERT_NE(shown.content(), nullptr);
    EXPECT_TRUE(testing::runUntil([&] {
      return gtk::find<tweet::TweetCard>(*shown.content(), [](tweet::TweetCard& c) { return c.get_mapped(); }) != nullptr;
    }));
  }

  const UserData kUser{"1500000000000000042", "Ada Murmel", "ada_murmel", std::nullopt};
};

// The opacity `widget` is drawn with: its own times every container's it stands in.
double drawnStrength(Gtk::Widget& widget) {
  double strength = 1;
  for (Gtk::Widget* w = &widget; w != nullptr; w = w->get_parent()) strength *= w->get_opacity();
  return strength;
}

TEST_F(UserPageScreens, PublicProtectedSuspendedAndOwnProfilesInBothThemes) {
  for (const bool dark : {false, true}) {
    useTheme(dark);
    // A public account: its tweets, follow buttons, the more button, counts that open their lists.
    service.on("GET", kUserPath, Reply::json(profile(false)));
    UserPage& pub = open("XDevelopers");
    ASSERT_NE(pub.content(), nullptr);
    UserPageHeader& header = pub.content()->header();
    ASSERT_NE(header.relationshipButton(), nullptr);
    EXPECT_NE(gtk::findLabel(*header.relationshipButton(), "Follow"), nullptr);
    EXPECT_NE(header.followedByButton(), nullptr);
    EXPECT_NE(pub.content()->moreButton(), nullptr);
    EXPECT_NE(header.banner(), nullptr);
    EXPECT_NE(header.avatar(), nullptr);
    EXPECT_TRUE(header.followersCount().get_sensitive());
    EXPECT_NE(gtk::findLabel(*pub.content(), "@XDevelopers"), nullptr);
    auto* joined = gtk::findLabel(*pub.content(), "Joined December 2013");
    ASSERT_NE(joined, nullptr);
    // The join date goes with the timer glyph, as location and link go with theirs.
    auto* joinedIcon = gtk::find<Gtk::Image>(*joined->get_parent(), [](Gtk::Image&) { return true; });
    ASSERT_NE(joinedIcon, nullptr);
    EXPECT_EQ(joinedIcon->property_icon_name().get_value(), "murmel-timer-symbolic");
    EXPECT_TRUE(pub.content()->timelinesShown());
    auto* openTab = gtk::find<Gtk::Image>(pub.content()->tabBar(), [](Gtk::Image&) { return true; });
    ASSERT_NE(openTab, nullptr);
    EXPECT_NEAR(drawnStrength(*openTab), 1.0, 0.01);
    waitForTweets(pub);
    shoot("user-page-public" + suffix(dark));

    // Protected and not followed: "Request", closed tabs, the placeholder naming the account.
    restart(kOperations, kUser);
    useTheme(dark);
    service.on("GET", kUserPath, Reply::json(profile(true)));
    UserPage& closed = open("XDevelopers");
    ASSERT_NE(closed.content(), nullptr);
    EXPECT_NE(gtk::findLabel(*closed.content()->header().relationshipButton(), "Request"), nullptr);
    EXPECT_FALSE(closed.content()->timelinesShown());
    EXPECT_FALSE(closed.content()->tabBar().get_sensitive());
    // Closed tabs are drawn at half strength: half, not half of half.
    auto* tabIcon = gtk::find<Gtk::Image>(closed.content()->tabBar(), [](Gtk::Image&) { return true; });
    ASSERT_NE(tabIcon, nullptr);
    EXPECT_NEAR(drawnStrength(*tabIcon), 0.5, 0.01);
    EXPECT_FALSE(closed.content()->header().followersCount().get_sensitive());
    EXPECT_NE(gtk::findLabel(*closed.content(), "these Tweets are protected"), nullptr);
    EXPECT_NE(gtk::findLabel(*closed.content(),
                             "only confirmed followers have access to @XDevelopers's Tweets and complete profile"),
              nullptr);
    shoot("user-page-protected" + suffix(dark));

    // Suspended: "Error loading" with its retry, no spinner, no content.
    service.on("GET", kUserPath, Reply::json(R"({"data":{"user":{"result":{"__typename":"UserUnavailable",)"
                                             R"("reason":"Suspended","message":"User is suspended"}}}})"));
    UserPage& gone = open("gone_for_good");
    EXPECT_EQ(gone.content(), nullptr);
    EXPECT_TRUE(gone.failed());
    EXPECT_NE(gtk::findLabel(gone, "Error loading"), nullptr);
    shoot("user-page-suspended" + suffix(dark));

    // The own page: no relationship buttons, no more button, the tabs open even when protected.
    const UserData me{"2244994945", "Developers", "XDevelopers", std::nullopt};
    restart(kOperations, me);
    useTheme(dark);
    service.on("GET", kUserPath, Reply::json(profile(true)));
    UserPage& own = open("XDevelopers");
    ASSERT_NE(own.content(), nullptr);
    EXPECT_EQ(own.content()->header().relationshipButton(), nullptr);
    EXPECT_EQ(own.content()->moreButton(), nullptr);
    EXPECT_TRUE(own.content()->timelinesShown());
    waitForTweets(own);
    shoot("user-page-own" + suffix(dark));
    restart(kOperations, kUser);
  }
}

// Whatever the lookup answers (suspended, unavailable, unknown, refused), the page says "Error loading" and
// nothing more, and its retry asks again and shows the account once the service has it.
TEST_F(UserPageScreens, EveryFailedLookupSaysErrorLoadingAndRetries) {
  struct Case {
    const char* screenName;
    Reply reply;
  };
  const std::vector<Case> cases = {
      {"gone", Reply::json(R"({"data":{"user":{"result":{"__typename":"UserUnavailable","reason":"Suspended"}}}})")},
      {"hidden", Reply::json(R"({"data":{"user":{"result":{"__typename":"UserUnavailable","reason":"NoReason"}}}})")},
      {"nobody_here", Reply::json(R"({"data":{"user":{}}})")},
      {"limited", Reply::errors(88, "Rate limit exceeded", 200)},
  };
  UserPage* last = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenName);
    service.on("GET", kUserPath, c.reply);
    UserPage& failed = open(c.screenName);
    ASSERT_TRUE(failed.failed());
    std::vector<std::string> texts;
    gtk::find<Gtk::Label>(failed, [&](Gtk::Label& label) {
      if (label.get_mapped() && !label.get_text().empty()) texts.push_back(label.get_text());
      return false;
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"Error loading", "retry"}));
    last = &failed;
  }
  shoot("user-page-error-light.png");
  useTheme(true);
  shoot("user-page-error-dark.png");
  // The last one's retry finds the account.
  service.on("GET", kUserPath, Reply::json(profile(false)));
  Gtk::Button* retry = gtk::findButton(*last, "retry");
  ASSERT_NE(retry, nullptr);
  gtk::pointerClick(*retry);
  EXPECT_TRUE(testing::runUntil([&] { return last->content() != nullptr; }));
}

// The join date's month and the words and numbers of the counts read in the interface language, as the
// cards' dates and counts do; a follower row's counts too.
TEST_F(UserPageScreens, TheJoinDateAndTheCountsReadInTheInterfaceLanguage) {
  struct Case {
    l10n::Locale locale;
    const char* joined;
    const char* followersWord;  // the catalogue's word for followers, around the number
  };
  const std::vector<Case> cases{
      {{"de", std::nullopt, "DE"}, "Beigetreten Dezember 2013", "Follower"},
      {{"ja", std::nullopt, "JP"}, "登録日 2013年12月", "フォロワー"},
      {{"zh", std::nullopt, "TW"}, "加入於 2013年12月", "位追蹤者"},
  };
  struct English {
    ~English() { S::load(l10n::Locale{"en", std::nullopt, std::nullopt}); }
  } restore;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.joined);
    S::load(c.locale);
    for (const bool dark : {false, true}) {
      useTheme(dark);
      service.on("GET", kUserPath, Reply::json(profile(false)));
      UserPage& shown = open("XDevelopers");
      ASSERT_NE(shown.content(), nullptr);
      EXPECT_NE(gtk::findLabel(*shown.content(), c.joined), nullptr);
      const std::string followers = shown.content()->header().followersCount().get_label();
      EXPECT_NE(followers.find(c.followersWord), std::string::npos) << followers;
      EXPECT_EQ(followers.find("followers"), std::string::npos) << followers;
      EXPECT_EQ(followers.find('K'), std::string::npos) << followers;
      const std::string following = shown.content()->header().followingCount().get_label();
      EXPECT_EQ(following.find("following"), std::string::npos) << following;
      shoot("user-page-" + l10n::localeName(c.locale) + suffix(dark));
    }
  }
}

// The banner is min(a third of the screen's width, a quarter of its height) high, the screen being the
// window, and follows the window as it is resized.
TEST_F(UserPageScreens, TheBannerFollowsTheWindowsSize) {
  struct Size {
    int width;
    int height;
    int banner;
  };
  for (const bool dark : {false, true}) {
    useTheme(dark);
    service.on("GET", kUserPath, Reply::json(profile(false)));
    UserPage& shown = open("XDevelopers");
    ASSERT_NE(shown.content(), nullptr);
    Gtk::Widget* banner = shown.content()->header().banner();
    ASSERT_NE(banner, nullptr);
    for (const Size& size : {Size{600, 900, 200}, Size{1200, 600, 150}, Size{720, 1000, 240}, Size{1000, 1000, 250}}) {
      SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
      window.resize(size.width, size.height);
      EXPECT_TRUE(testing::runUntil([&] {
        return window.get_allocated_width() == size.width && window.get_allocated_height() == size.height &&
               banner->get_allocated_height() == size.banner;
      })) << banner->get_allocated_height();
    }
    window.resize(1200, 600);
    ASSERT_TRUE(testing::runUntil([&] { return banner->get_allocated_height() == 150; }));
    shoot("user-page-wide-window" + suffix(dark));
    window.resize(600, 900);
    ASSERT_TRUE(testing::runUntil([&] { return banner->get_allocated_height() == 200; }));
  }
}

// The avatar hangs over the banner's edge at the start of the line and the relationship buttons stand at
// its end: right to left they change sides, and the avatar covers none of them.
TEST_F(UserPageScreens, TheAvatarHangsAtTheStartOfTheLineInEitherDirection) {
  struct LeftToRightAfter {
    ~LeftToRightAfter() {
      Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_LTR);
      S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
    }
  } restore;
  for (const auto& [direction, language] : {std::pair{Gtk::TEXT_DIR_LTR, "en"}, std::pair{Gtk::TEXT_DIR_RTL, "ar"}}) {
    SCOPED_TRACE(language);
    Gtk::Widget::set_default_direction(direction);
    S::load(l10n::Locale{language, std::nullopt, std::nullopt});
    useTheme(false);
    service.on("GET", kUserPath, Reply::json(profile(false)));
    UserPage& shown = open("XDevelopers");
    ASSERT_NE(shown.content(), nullptr);
    ASSERT_TRUE(waitForPictures());
    gtk::waitForPaint(window);
    UserPageHeader& header = shown.content()->header();
    ASSERT_NE(header.avatar(), nullptr);
    const auto place = [&](Gtk::Widget& w) {
      int x = 0, y = 0;
      EXPECT_TRUE(w.translate_coordinates(header, 0, 0, x, y));
      return Gdk::Rectangle(x, y, w.get_allocated_width(), w.get_allocated_height());
    };
    const Gdk::Rectangle avatar = place(*header.avatar());
    const int middle = header.get_allocated_width() / 2;
    if (direction == Gtk::TEXT_DIR_RTL) {
      EXPECT_GT(avatar.get_x(), middle) << "on the right";
    } else {
      EXPECT_LT(avatar.get_x() + avatar.get_width(), middle) << "on the left";
    }
    int buttons = 0;
    gtk::find<Gtk::Button>(header, [&](Gtk::Button& button) {
      if (!button.get_mapped() || button.is_ancestor(*header.avatar())) return false;
      ++buttons;
      EXPECT_FALSE(avatar.intersects(place(button))) << "the avatar covers " << button.get_name();
      return false;
    });
    EXPECT_GT(buttons, 0);
    shoot(std::string("user-page-avatar-") + language + ".png");
  }
}

TEST_F(UserPageScreens, FollowingAndBlockingFromTheHeader) {
  useTheme(false);
  service.on("GET", kUserPath, Reply::json(profile(false)));
  UserPage& shown = open("XDevelopers");
  ASSERT_NE(shown.content(), nullptr);
  UserPageHeader& header = shown.content()->header();
  gtk::pointerClick(*header.relationshipButton());
  ASSERT_TRUE(testing::runUntil([&] {
    return header.relationshipButton() != nullptr && gtk::findLabel(*header.relationshipButton(), "Following") != nullptr;
  }));
  EXPECT_NE(gtk::findLabel(header.followersCount(), "696K followers"), nullptr);
  ASSERT_TRUE(testing::runUntil([&] {
    for (const auto& r : service.requests())
      if (r.path == "/i/api/1.1/friendships/create.json") return true;
    return false;
  }));
  // The more menu blocks.
  shown.content()->openMoreMenu();
  testing::runUntilIdle();
  Gtk::Popover* menu = ulo::openUloMenu(*shown.content());
  ASSERT_NE(menu, nullptr);
  EXPECT_NE(gtk::findLabel(*menu, "Mute"), nullptr);
  EXPECT_NE(gtk::findLabel(*menu, "Report"), nullptr);
  menu->popdown();
  shown.content()->choose(MoreAction::toggleBlock);
  testing::runUntilIdle();
  EXPECT_NE(gtk::findLabel(*header.relationshipButton(), "Blocked"), nullptr);
  EXPECT_EQ(host.currentMessageBar(), nullptr) << "the block changes the page's buttons and says nothing";
  shoot("user-page-blocked-light.png");
  // A tap on "Blocked" asks before unblocking.
  header.tapRelationship();
  testing::runUntilIdle();
  EXPECT_EQ(host.dialogCount(), 1u);
  EXPECT_NE(gtk::findLabel(host, "Unblock @XDevelopers?"), nullptr);
  shoot("user-page-unblock-dialog-light.png");
  Gtk::Button* confirm = nullptr;
  gtk::find<Gtk::Button>(host, [&](Gtk::Button& b) {
    if (gtk::findLabel(b, "Unblock") != nullptr && b.get_mapped()) confirm = &b;
    return false;
  });
  ASSERT_NE(confirm, nullptr);
  gtk::pointerClick(*confirm);
  testing::runUntilIdle();
  EXPECT_NE(gtk::findLabel(*header.relationshipButton(), "Follow"), nullptr);
}

TEST_F(UserPageScreens, AnAuthorAMentionAndAFollowerRowEachOpenTheirProfile) {
  useTheme(false);
  service.on("GET", kUserPath, Reply::json(profile(false)));
  UserPage& shown = open("XDevelopers");
  waitForTweets(shown);
  // An author in a card: a card by someone else than the page's account.
  tweet::TweetCard* card = nullptr;
  ASSERT_TRUE(testing::runUntil([&] {
    auto* list = shown.content()->activeList();
    for (std::size_t i = 0; list != nullptr && i < 40 && card == nullptr; i += 2) {
      if (auto* w = list->itemWidget(i)) {
        card = gtk::find<tweet::TweetCard>(*w, [](tweet::TweetCard& c) { return c.shown().user->screenName != "XDevelopers"; });
      }
      if (card == nullptr && list->itemWidget(i) == nullptr && i > 0) list->scrollToIndex(i);
    }
    return card != nullptr;
  }));
  const std::string author = card->shown().user->screenName;
  Gtk::Widget* avatar = gtk::find<Gtk::Widget>(*card, [](Gtk::Widget& w) { return w.get_name() == "tweet-avatar"; });
  ASSERT_NE(avatar, nullptr);
  gtk::pointerClick(*avatar);
  testing::runUntilIdle();
  ASSERT_EQ(screen(), "UserPage");
  EXPECT_EQ(arguments<UserPageArgs>().screenName, author);

  // A mention in a text: the profile text's @chrisparkX.
  (void)router->pop();
  testing::runUntilIdle();
  auto* description = dynamic_cast<ulo::TwitterText*>(shown.content()->header().description());
  ASSERT_NE(description, nullptr);
  std::optional<std::size_t> mention;
  for (std::size_t i = 0; i < description->spans().size(); ++i)
    if (description->spans()[i].kind == ulo::TextEntityKind::mention) mention = i;
  ASSERT_TRUE(mention.has_value());
  gboolean handled = FALSE;
  const std::string uri = "span:" + std::to_string(*mention);
  g_signal_emit_by_name(description->label().gobj(), "activate-link", uri.c_str(), &handled);
  testing::runUntilIdle();
  ASSERT_EQ(screen(), "UserPage");
  EXPECT_EQ(arguments<UserPageArgs>().screenName, "chrisparkX");

  // A follower row: the followers count opens the list, a row opens its account.
  (void)router->pop();
  testing::runUntilIdle();
  gtk::pointerClick(shown.content()->header().followersCount());
  testing::runUntilIdle();
  ASSERT_EQ(screen(), "FollowersPage");
  EXPECT_EQ(arguments<UserIdPageArgs>().userId, "2244994945");
  auto& followers = show(dynamic_cast<user_rows::PaginatedUsersPage*>(build("FollowersPage", router->currentPage()->arguments)));
  user_rows::LegacyUserCard* row = nullptr;
  ASSERT_TRUE(testing::runUntil([&] {
    row = gtk::find<user_rows::LegacyUserCard>(followers, [](user_rows::LegacyUserCard& c) { return c.get_mapped(); });
    return row != nullptr;
  }));
  const std::string follower = followers.list().users().front().screenName;
  auto* first = gtk::find<user_rows::LegacyUserCard>(followers, [](auto&) { return true; });
  gtk::pointerClick(*first);
  testing::runUntilIdle();
  ASSERT_EQ(screen(), "UserPage");
  EXPECT_EQ(arguments<UserPageArgs>().screenName, follower);

  // A count on the row is a button of its own: it opens the row's list of followers, and the row's
  // profile does not go over it.
  (void)router->pop();
  testing::runUntilIdle();
  gtk::pointerClick(first->counts().followersButton());
  testing::runUntilIdle();
  ASSERT_EQ(screen(), "FollowersPage") << "the row's profile went over the list";
  EXPECT_EQ(arguments<UserIdPageArgs>().userId, followers.list().users().front().id);
}

// A press made through the X server in the middle of `widget`'s point (x, y): a click of `button`, or the
// left button held down until `done` holds and released after.
enum class Press { click, rightClick, held };
void pressAt(Gtk::Widget& widget, int x, int y, Press press, const std::function<bool()>& done) {
  if (press != Press::held) {
    gtk::pointerClick(widget, x, y, press == Press::rightClick ? 3 : 1);
    testing::runUntilIdle();
    return;
  }
  const auto at = gtk::detail::screenPoint(widget, x, y);
  ASSERT_TRUE(at);
  ASSERT_TRUE(testing::xvfb::movePointer(at->first, at->second));
  ASSERT_TRUE(testing::xvfb::pointerButton(1, true));
  EXPECT_TRUE(testing::runUntil(done)) << "the held press did nothing";
  ASSERT_TRUE(testing::xvfb::pointerButton(1, false));
  testing::runUntilIdle();
}

// The handle copies itself on a held left press as on a right click, saying so; a click copies nothing.
// A link in a row's profile text opens its sheet on a held left press or a right click, and the release
// opens no profile over it; a click on it opens the row's profile, as anywhere on the row.
TEST_F(UserPageScreens, HeldPressesOnTheHandleAndOnALinkInARowsText) {
  std::vector<std::string> said;
  std::vector<std::string> launched;
  auto links = std::make_shared<LinkLauncher::Environment>();
  links->hosts = {"x.com", "twitter.com", "mobile.x.com"};
  links->openLinksExternally = [] { return true; };
  links->openExternal = [&launched](const std::string& url) {
    launched.push_back(url);
    return plugins::LaunchResult{true, ""};
  };
  service.on("GET", kUserPath, Reply::json(profile(false)));
  restart(kOperations, kUser, {userPageEnvironmentProvider.overrideWithValue(UserPageEnvironment{
                                   [&said](const std::string& text) { said.push_back(text); }, [](auto) {}}),
                               launcherProvider.overrideWithValue(LinkLauncher(links))});
  useTheme(false);
  UserPage& shown = open("XDevelopers");
  ASSERT_NE(shown.content(), nullptr);
  Gtk::Label& handle = shown.content()->header().handle();
  const auto clipboard = [] { return Gtk::Clipboard::get()->wait_for_text(); };
  for (const Press press : {Press::click, Press::rightClick, Press::held}) {
    SCOPED_TRACE(static_cast<int>(press));
    Gtk::Clipboard::get()->set_text("nothing yet");
    said.clear();
    pressAt(handle, handle.get_allocated_width() / 2, handle.get_allocated_height() / 2, press,
            [&] { return !said.empty(); });
    if (press == Press::click) {
      EXPECT_EQ(clipboard(), "nothing yet");
      EXPECT_TRUE(said.empty());
    } else {
      EXPECT_EQ(clipboard(), "@XDevelopers");
      EXPECT_EQ(said, std::vector<std::string>{"copied @XDevelopers"});
    }
  }

  // The profile's own link: a click opens it; a held press, a right click or the Menu key its sheet.
  auto* pageLink = gtk::find<Gtk::Button>(*shown.content(), [](Gtk::Button& b) { return b.get_name() == "user-page-url"; });
  ASSERT_NE(pageLink, nullptr);
  for (const std::optional<Press> press : std::vector<std::optional<Press>>{Press::click, Press::rightClick, Press::held,
                                                                           std::nullopt}) {
    SCOPED_TRACE(press ? static_cast<int>(*press) : -1);
    launched.clear();
    if (press) {
      pressAt(*pageLink, pageLink->get_allocated_width() / 2, pageLink->get_allocated_height() / 2, *press,
              [&] { return host.dialogCount() == 1; });
    } else {
      pageLink->grab_focus();
      gtk::pressKey(*pageLink, GDK_KEY_Menu);
      testing::runUntilIdle();
    }
    if (press == Press::click) {
      EXPECT_EQ(launched, std::vector<std::string>{"https://docs.x.com/"});
      EXPECT_EQ(host.dialogCount(), 0u);
    } else {
      EXPECT_TRUE(launched.empty()) << "the release after the held press opened the link";
      EXPECT_EQ(host.dialogCount(), 1u);
      EXPECT_NE(gtk::findLabel(host, "https://docs.x.com/"), nullptr) << "not the link's sheet";
      if (host.dialogCount() > 0) host.topDialog()->close();
      ASSERT_TRUE(testing::runUntil([&] { return host.dialogCount() == 0; }));
    }
  }

  UserData user{"7", "Gnome Docs", "gnomedocs", std::nullopt};
  user.description = "Guides at https://t.co/gd1 for everyone";
  user.descriptionEntities = data::EntitiesData{};
  user.descriptionEntities->urls.push_back({"developer.gnome.org/docs", "https://developer.gnome.org/docs/", "https://t.co/gd1"});
  for (const Press press : {Press::click, Press::rightClick, Press::held}) {
    SCOPED_TRACE(static_cast<int>(press));
    const bool dark = press == Press::held;  // the sheet drawn in both themes
    useTheme(dark);
    (void)router->pushNamed("user", {{"screenName", "XDevelopers"}});
    testing::runUntilIdle();
    const std::string before = router->location();
    auto& row = show(new user_rows::LegacyUserCard(*scope, theme(), user));
    auto* text = gtk::find<ulo::TwitterText>(row, [](ulo::TwitterText&) { return true; });
    ASSERT_NE(text, nullptr);
    std::optional<std::size_t> link;
    for (std::size_t i = 0; i < text->spans().size(); ++i)
      if (text->spans()[i].kind == ulo::TextEntityKind::url) link = i;
    ASSERT_TRUE(link);
    gtk::waitForPaint(row);
    // The middle of the link's first letters, in the label's own coordinates.
    Gtk::Label& label = text->label();
    const Pango::Rectangle first = label.get_layout()->index_to_pos(static_cast<int>(text->textOffsetOf(*link)));
    int layoutX = 0, layoutY = 0;
    label.get_layout_offsets(layoutX, layoutY);
    const Gtk::Allocation a = label.get_allocation();
    const int x = layoutX - (label.get_has_window() ? 0 : a.get_x()) + first.get_x() / PANGO_SCALE + 6;
    const int y = layoutY - (label.get_has_window() ? 0 : a.get_y()) + (first.get_y() + first.get_height() / 2) / PANGO_SCALE;
    ASSERT_EQ(text->spanAt(x, y), link);
    pressAt(label, x, y, press, [&] { return host.dialogCount() == 1; });
    if (press == Press::click) {
      EXPECT_EQ(host.dialogCount(), 0u);
      EXPECT_EQ(arguments<UserPageArgs>().screenName, "gnomedocs") << "the click opened no profile";
    } else {
      EXPECT_EQ(host.dialogCount(), 1u);
      EXPECT_NE(gtk::findLabel(host, "https://developer.gnome.org/docs/"), nullptr) << "not the link's sheet";
      EXPECT_EQ(router->location(), before) << "a profile opened over the sheet";
      shoot("user-row-link-sheet" + suffix(dark));
      if (host.dialogCount() > 0) host.topDialog()->close();
      ASSERT_TRUE(testing::runUntil([&] { return host.dialogCount() == 0; }));
    }
  }
}

// A person's click on Back pops the page wherever the header stands while Back shows: at the top, with
// the avatar sliding up under Back, and just before the buttons fade out; reached straight from the top
// or back up from below, where the buttons had faded out. Each place is drawn first
// (test-artifacts/user-page-scrolled-*.png).
TEST_F(UserPageScreens, BackTakesAPersonsClickWhereverTheHeaderIsScrolled) {
  struct Place {
    double offset;
    bool fromBelow;
    bool dark;
  };
  const Place places[] = {{0, false, false},  {60, false, true},  {120, false, false},
                          {120, true, true},  {180, true, false}, {UserPageContent::kButtonsHideOffset - 5, false, true}};
  // What the pointer is over, to say what took a click that missed.
  const auto underPointer = [] {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkWindow* at = gdk_device_get_window_at_position(gdk_seat_get_pointer(seat), nullptr, nullptr);
    gpointer owner = nullptr;
    if (at != nullptr) gdk_window_get_user_data(at, &owner);
    return std::string(owner != nullptr ? G_OBJECT_TYPE_NAME(owner) : "nothing");
  };
  service.on("GET", kUserPath, Reply::json(profile(false)));
  for (const Place& place : places) {
    SCOPED_TRACE(::testing::Message() << "scrolled to " << place.offset << (place.fromBelow ? " from below" : "")
                                      << (place.dark ? ", dark" : ", light"));
    useTheme(place.dark);
    UserPage& shown = open("XDevelopers");
    waitForTweets(shown);
    UserPageContent& content = *shown.content();
    auto adjustment = content.activeList()->get_vadjustment();
    if (place.fromBelow) {
      adjustment->set_value(2 * UserPageContent::kButtonsHideOffset);
      ASSERT_TRUE(testing::runUntil([&] { return !content.buttonsVisible(); }));
      gtk::waitForPaint(window);
    }
    adjustment->set_value(place.offset);
    ASSERT_TRUE(testing::runUntil([&] { return content.collapse() == place.offset && content.buttonsVisible(); }));
    auto* back = gtk::find<Gtk::Button>(content, [](Gtk::Button& b) { return b.get_name() == "user-page-back"; });
    ASSERT_NE(back, nullptr);
    shoot("user-page-scrolled-" + std::to_string(static_cast<int>(place.offset)) + (place.fromBelow ? "-up" : "") +
          suffix(place.dark));
    gtk::pointerClick(*back);
    EXPECT_TRUE(testing::runUntil([&] { return screen() != "UserPage"; }))
        << "the click went to " << underPointer() << ", not Back";
    if (screen() == "UserPage") (void)router->pop();
    testing::runUntilIdle();
  }
}

// Scrolled far down, a bar 56 pixels high stays pinned at the top: the header slides up under it until
// only its last 56 pixels show, and the tweets scroll below the bar, never into it, in either theme
// (test-artifacts/user-page-pinned-bar-*.png). What shows of the header under the bar and between the back
// and more buttons takes a person's clicks.
TEST_F(UserPageScreens, TheTopBarStaysPinnedOverTheTweets) {
  service.on("GET", kUserPath, Reply::json(profile(false)));
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    useTheme(dark);
    UserPage& shown = open("XDevelopers");
    waitForTweets(shown);
    UserPageContent& content = *shown.content();
    ulo::LazySliverView& list = *content.activeList();
    if (!dark) {
      // Just before the buttons fade, the relationship button stands between them and takes a click.
      list.get_vadjustment()->set_value(UserPageContent::kButtonsHideOffset - 5);
      ASSERT_TRUE(testing::runUntil([&] { return content.collapse() == UserPageContent::kButtonsHideOffset - 5; }));
      UserPageHeader& header = content.header();
      gtk::pointerClick(*header.relationshipButton());
      EXPECT_TRUE(testing::runUntil([&] {
        return header.relationshipButton() != nullptr &&
               gtk::findLabel(*header.relationshipButton(), "Following") != nullptr;
      })) << "the buttons' row took the click";
    }
    for (const double down : {0.0, 200.0, 1200.0}) {
      SCOPED_TRACE(down);
      ASSERT_TRUE(testing::runUntil([&] { return content.headerExtent() > 0; }));
      const double offset = content.headerExtent() - UserPageContent::kPinnedBarHeight + down;
      auto adjustment = list.get_vadjustment();
      ASSERT_TRUE(testing::runUntil([&] {
        adjustment->set_value(offset);
        return adjustment->get_value() == offset && content.collapse() == offset - down;
      }));
      gtk::waitForPaint(window);
      int x = 0, listTop = 0;
      ASSERT_TRUE(list.translate_coordinates(content, 0, 0, x, listTop));
      EXPECT_EQ(listTop, UserPageContent::kPinnedBarHeight) << "the tweets scroll into the bar";
      // What shows in the bar is the header's end: the tab bar's foot meets the tweets.
      int barX = 0, barY = 0;
      ASSERT_TRUE(content.tabBar().translate_coordinates(content, 0, 0, barX, barY));
      EXPECT_LE(barY + content.tabBar().get_allocated_height(), UserPageContent::kPinnedBarHeight);
      EXPECT_GT(barY + content.tabBar().get_allocated_height(), 0);
    }
    shoot("user-page-pinned-bar" + suffix(dark));
    // The tabs showing in the bar take a person's click.
    auto* replies = gtk::find<Gtk::Widget>(content.tabBar(),
                                           [](Gtk::Widget& w) { return w.get_name() == "user-tab-replies"; });
    ASSERT_NE(replies, nullptr);
    gtk::pointerClick(*replies);
    EXPECT_TRUE(testing::runUntil([&] { return content.tabs().index() == 1; })) << "the click missed the tab";
  }
}

// Scrolled well down, the back and more buttons fade and shrink about their middle together, to nothing;
// scrolled back up, they grow back to full size. A frame caught halfway shows the button as much smaller
// as it is fainter.
TEST_F(UserPageScreens, TheBackAndMoreButtonsShrinkAsTheyFade) {
  service.on("GET", kUserPath, Reply::json(profile(false)));
  useTheme(false);
  UserPage& shown = open("XDevelopers");
  waitForTweets(shown);
  UserPageContent& content = *shown.content();
  auto* back = gtk::find<Gtk::Button>(content, [](Gtk::Button& b) { return b.get_name() == "user-page-back"; });
  ASSERT_NE(back, nullptr);
  Gtk::Widget& holder = *back->get_parent();
  // The width of what is drawn of the button, the holder drawn alone.
  const auto drawnWidth = [&](const std::string& file) {
    const auto picture = gtk::drawToPng(holder, file);
    const Gtk::Allocation a = back->get_allocation(), h = holder.get_allocation();
    int left = a.get_width(), right = -1;
    for (int y = a.get_y() - h.get_y(); y < a.get_y() - h.get_y() + a.get_height(); ++y) {
      for (int x = a.get_x() - h.get_x(); x < a.get_x() - h.get_x() + a.get_width(); ++x) {
        if (x < 0 || y < 0 || x >= picture->get_width() || y >= picture->get_height()) continue;
        if (picture->get_data()[y * picture->get_stride() + 4 * x + 3] <= 8) continue;  // BGRA: alpha
        left = std::min(left, x - (a.get_x() - h.get_x()));
        right = std::max(right, x - (a.get_x() - h.get_x()));
      }
    }
    return right - left + 1;
  };
  gtk::waitForPaint(window);
  const int full = drawnWidth("user-page-buttons-full-light.png");
  ASSERT_GT(full, 20);
  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  auto adjustment = content.activeList()->get_vadjustment();
  bool caught = false;
  // A loaded machine may draw no frame in the middle of one fade: a few fades are watched.
  for (int run = 0; run < 4 && !caught; ++run) {
    adjustment->set_value(2 * UserPageContent::kButtonsHideOffset);
    ASSERT_TRUE(testing::runUntil([&] {
      const double s = drawnStrength(*back);
      return (s > 0.15 && s < 0.85) || s == 0;
    }));
    if (const double s = drawnStrength(*back); s > 0) {
      caught = true;
      EXPECT_NEAR(drawnWidth("user-page-buttons-shrinking-light.png"), s * full, 3) << "drawn at strength " << s;
    }
    ASSERT_TRUE(testing::runUntil([&] { return drawnStrength(*back) == 0; }));
    testing::runUntilIdle();
    EXPECT_FALSE(back->get_is_drawable()) << "a hidden button still takes the pointer";
    adjustment->set_value(0);
    ASSERT_TRUE(testing::runUntil([&] { return drawnStrength(*back) == 1; }));
  }
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  EXPECT_TRUE(caught) << "no frame drawn in the middle of a fade";
  gtk::waitForPaint(window);
  EXPECT_EQ(drawnWidth("user-page-buttons-full-light.png"), full);
}

// A followers page the service refuses says "Error loading" alone with its retry; the service's words
// are not on the page.
TEST_F(UserPageScreens, AFollowersPageTheServiceRefusesShowsItsMessageAlone) {
  useTheme(true);
  service.enqueue("GET", "/i/api/graphql/qFollowers/Followers", Reply::errors(88, "Rate limit exceeded"));
  auto& followers = show(dynamic_cast<user_rows::PaginatedUsersPage*>(build("FollowersPage", UserIdPageArgs{"2244994945"})));
  ASSERT_TRUE(testing::runUntil([&] { return gtk::findLabel(followers, "Error loading") != nullptr; }));
  testing::runUntilIdle();
  EXPECT_EQ(gtk::findLabel(followers, "Error loading\nRate limit exceeded"), nullptr);
  auto* retry = gtk::findButton(followers, "retry");
  ASSERT_NE(retry, nullptr);
  shoot("followers-error-dark.png");
  gtk::pointerClick(*retry);
  ASSERT_TRUE(testing::runUntil([&] { return !followers.list().users().empty(); }));
}


// The header as it is drawn: no tint where an account has no banner; the name with its padlock and seal a
// space after it, on its baseline, the seal in the icons' colour, the name no focus stop; a small gap
// before the handle, drawn at full strength; a muted account's icon 2 below the icons' size; the
// metadata cells eight times as wide as high; the profile text selectable as the general settings say;
// the protected placeholder a large gap below the page's border, its second line as wide as the page.
TEST_F(UserPageScreens, TheHeadersGapsSizesAndColours) {
  auto root = boost::json::parse(profile(true));
  auto& user = root.at("data").at("user").at("result").as_object();
  user.erase("banner");
  user["verification"].as_object()["verified"] = true;
  service.on("GET", kUserPath, Reply::json(boost::json::serialize(root)));
  for (const bool selectable : {false, true}) {
    SCOPED_TRACE(selectable);
    restart(kOperations, kUser);
    useTheme(false);
    container->read(generalPreferencesProvider.notifier()).setListCopyMode(selectable);
    UserPage& shown = open("XDevelopers");
    ASSERT_NE(shown.content(), nullptr);
    UserPageHeader& header = shown.content()->header();
    auto* text = dynamic_cast<ulo::TwitterText*>(header.description());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->label().get_selectable(), selectable);
  }
  UserPage& shown = open("XDevelopers");
  UserPageHeader& header = shown.content()->header();
  const auto& spacing = ulo::UloSpacingThemeExtension::spacing(theme());
  EXPECT_EQ(header.banner(), nullptr);
  gtk::waitForPaint(window);
  const auto picture = gtk::drawToPng(window, "user-page-no-banner-light.png");
  const ulo::Color background = theme().colorScheme.background;
  const unsigned char* pixel = picture->get_data() + 4 * (picture->get_width() / 2) + picture->get_stride() * 4;
  EXPECT_NEAR(pixel[2], background.red(), 3);  // BGRA
  EXPECT_NEAR(pixel[1], background.green(), 3);
  EXPECT_NEAR(pixel[0], background.blue(), 3);

  auto* name = dynamic_cast<Gtk::Label*>(gtk::find<Gtk::Widget>(header, [](Gtk::Widget& w) {
    return w.get_name() == "user-page-name";
  }));
  ASSERT_NE(name, nullptr);
  EXPECT_FALSE(name->get_can_focus());
  std::vector<Gtk::Image*> icons;
  for (Gtk::Widget* w : name->get_parent()->get_children())
    if (auto* image = dynamic_cast<Gtk::Image*>(w)) icons.push_back(image);
  ASSERT_EQ(icons.size(), 2u) << "padlock and seal";
  int spaceWidth = 0, ignored = 0;
  name->create_pango_layout(" ")->get_pixel_size(spaceWidth, ignored);
  ASSERT_GT(spaceWidth, 0);
  EXPECT_TRUE(testing::runUntil([&] {
    return icons[0]->get_allocation().get_x() > name->get_allocation().get_x() + name->get_allocated_width();
  }));
  int layoutX = 0, layoutY = 0;
  name->get_layout_offsets(layoutX, layoutY);
  const int baseline = layoutY + name->get_layout()->get_baseline() / PANGO_SCALE;
  Gtk::Widget* previous = name;
  for (Gtk::Image* icon : icons) {
    const Gtk::Allocation a = icon->get_allocation();
    EXPECT_EQ(a.get_x() - (previous->get_allocation().get_x() + previous->get_allocated_width()), spaceWidth);
    EXPECT_EQ(icon->get_pixel_size(), 20);
    EXPECT_NEAR(a.get_y() + a.get_height(), baseline, 1) << "not on the baseline";
    previous = icon;
  }
  EXPECT_EQ(icons[1]->get_style_context()->get_color(), header.handle().get_style_context()->get_color())
      << "the seal in the icons' colour";

  Gtk::Label& handle = header.handle();
  int handleX = 0, handleY = 0;
  ASSERT_TRUE(handle.translate_coordinates(*name->get_parent(), 0, 0, handleX, handleY));
  EXPECT_GE(handleY - name->get_parent()->get_allocated_height(), ulo::px(spacing.small));
  EXPECT_DOUBLE_EQ(cssOpacity(handle), 1.0) << "the handle dimmed";

  // Location, link and join date: every cell eight times as wide as high.
  auto* joined = gtk::findLabel(header, "Joined December 2013");
  ASSERT_NE(joined, nullptr);
  for (Gtk::Widget* cell : joined->get_parent()->get_parent()->get_children())
    EXPECT_NEAR(cell->get_allocated_height(), cell->get_allocated_width() / 8, 1);

  // The placeholder: a large gap under the page's border, then the padlock; the second line unbounded.
  auto* placeholder = gtk::find<Gtk::Widget>(*shown.content(), [](Gtk::Widget& w) {
    return w.get_name() == "user-page-protected";
  });
  ASSERT_NE(placeholder, nullptr);
  auto* lock = gtk::find<Gtk::Image>(*placeholder, [](Gtk::Image&) { return true; });
  ASSERT_NE(lock, nullptr);
  int lockX = 0, lockY = 0;
  ASSERT_TRUE(lock->translate_coordinates(*placeholder, 0, 0, lockX, lockY));
  EXPECT_EQ(lockY, ulo::px(spacing.base) + ulo::px(spacing.large));
  auto* detail = gtk::findLabel(*placeholder,
                                "only confirmed followers have access to @XDevelopers's Tweets and complete profile");
  ASSERT_NE(detail, nullptr);
  EXPECT_GE(detail->get_allocated_width(), placeholder->get_allocated_width() - 2 * ulo::px(spacing.base));

  // Muted: the volume-off icon 2 below the icons' size.
  shown.content()->choose(MoreAction::toggleMute);
  testing::runUntilIdle();
  ASSERT_NE(header.mutedButton(), nullptr);
  auto* muted = gtk::find<Gtk::Image>(*header.mutedButton(), [](Gtk::Image&) { return true; });
  ASSERT_NE(muted, nullptr);
  EXPECT_EQ(muted->get_pixel_size(), 18);
}

// A row of accounts as drawn: name and handle fade out at the end instead of ending in "…"; the profile
// text's link in the text's own colour and weight, its lines 1.4 times the font's height apart, and
// selectable as the general settings say; the card flush with the list; the followers' count a small
// spacing clear of the following one besides the gap between them.
TEST_F(UserPageScreens, ARowFadesItsLinesAndKeepsItsTextPlain) {
  UserData user{"7", std::string(60, 'M'), "gnomedocs_" + std::string(70, 'W'), std::nullopt};
  user.description = "Guides at https://t.co/gd1 for everyone, with the notes of the documentation team on GTK and "
                     "the platform libraries, new every week.";
  user.descriptionEntities = data::EntitiesData{};
  user.descriptionEntities->urls.push_back({"developer.gnome.org/docs", "https://developer.gnome.org/docs/", "https://t.co/gd1"});
  for (const bool selectable : {false, true}) {
    SCOPED_TRACE(selectable);
    useTheme(false);
    container->read(generalPreferencesProvider.notifier()).setListCopyMode(selectable);
    auto& list = show(new user_rows::LegacyUserList(*scope, theme(), {user}, {}, {}));
    ASSERT_TRUE(testing::runUntil([&] { return gtk::find<user_rows::LegacyUserCard>(list, [](auto&) { return true; }); }));
    auto* card = gtk::find<user_rows::LegacyUserCard>(list, [](auto&) { return true; });
    auto* text = gtk::find<ulo::TwitterText>(*card, [](ulo::TwitterText&) { return true; });
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->label().get_selectable(), selectable);
    if (selectable) continue;
    gtk::waitForPaint(window);
    const auto& spacing = ulo::UloSpacingThemeExtension::spacing(theme());

    int cardX = 0, cardY = 0;
    ASSERT_TRUE(card->translate_coordinates(list, 0, 0, cardX, cardY));
    EXPECT_EQ(cardX, 0);
    EXPECT_EQ(card->get_allocated_width(), list.get_allocated_width());

    // Name and handle: letters, not an ellipsis' dots, in the top half of where the fade runs.
    const auto picture = gtk::drawToPng(window, "user-row-fading-light.png");
    for (const std::string& line : {user.name, "@" + user.screenName}) {
      Gtk::Label* label = gtk::findLabel(*card, line);
      ASSERT_NE(label, nullptr) << line;
      EXPECT_TRUE(lettersAtTheEnd(*label, window, picture)) << line << ": nothing but dots at the end";
    }

    // The link as plain as the text around it; lines 1.4 times the font's height apart.
    Gtk::Label& label = text->label();
    Glib::RefPtr<Pango::Layout> layout = label.get_layout();
    const std::string shown = layout->get_text();
    const int at = static_cast<int>(shown.find("developer"));
    ASSERT_GE(at, 0);
    PangoAttrIterator* it = pango_attr_list_get_iterator(pango_layout_get_attributes(layout->gobj()));
    bool bold = false, coloured = false;
    do {
      int start = 0, end = 0;
      pango_attr_iterator_range(it, &start, &end);
      if (at < start || at >= end) continue;
      if (auto* weight = reinterpret_cast<PangoAttrInt*>(pango_attr_iterator_get(it, PANGO_ATTR_WEIGHT)))
        bold = weight->value >= PANGO_WEIGHT_BOLD;
      if (auto* colour = reinterpret_cast<PangoAttrColor*>(pango_attr_iterator_get(it, PANGO_ATTR_FOREGROUND))) {
        const Gdk::RGBA own = label.get_style_context()->get_color(label.get_style_context()->get_state());
        coloured = std::abs(colour->color.red / 65535.0 - own.get_red()) > 0.02 ||
                   std::abs(colour->color.green / 65535.0 - own.get_green()) > 0.02 ||
                   std::abs(colour->color.blue / 65535.0 - own.get_blue()) > 0.02;
      }
    } while (pango_attr_iterator_next(it));
    pango_attr_iterator_destroy(it);
    EXPECT_FALSE(bold);
    EXPECT_FALSE(coloured) << "the link stands out";
    ASSERT_GE(layout->get_line_count(), 2);
    Pango::Rectangle first, second, unusedInk;
    layout->get_iter().get_line_extents(unusedInk, first);
    auto iter = layout->get_iter();
    iter.next_line();
    iter.get_line_extents(unusedInk, second);
    auto plain = Pango::Layout::create(label.get_pango_context());
    plain->set_text("M");
    plain->set_font_description(label.get_style_context()->get_font(label.get_style_context()->get_state()));
    int plainWidth = 0, plainHeight = 0;
    plain->get_size(plainWidth, plainHeight);
    EXPECT_NEAR(static_cast<double>(second.get_y() - first.get_y()) / plainHeight, 1.4, 0.05);

    // The counts: the gap, then the followers' own small spacing.
    Gtk::Button& following = card->counts().followingButton();
    Gtk::Button& followers = card->counts().followersButton();
    int fx = 0, fy = 0, gx = 0, gy = 0;
    ASSERT_TRUE(following.translate_coordinates(*card, 0, 0, fx, fy));
    ASSERT_TRUE(followers.translate_coordinates(*card, 0, 0, gx, gy));
    EXPECT_EQ(gx - (fx + following.get_allocated_width()), 2 * ulo::px(spacing.small));
    shoot("user-row-plain-light.png");
  }
}

}  // namespace
}  // namespace murmel::user
