// The home page across a switch of accounts, against the fake service, which serves each account its own
// home timeline (it answers by the session cookie a request carries): the first account's home shows its
// tweets; after a switch only the second account's tweets are shown, asked for with the second account's
// cookies; after a sign-out no provider holds a tweet, a timeline or the user of an account. Pictures of
// the home page after the switch: test-artifacts/account-switch-home-light.png and -dark.png.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "murmel/authentication/authentication.h"
#include "murmel/authentication/login_users.h"
#include "murmel/data_test/captures.h"
#include "murmel/home/home_page.h"
#include "murmel/login/account_switch.h"
#include "murmel/login/login.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/startup/app_globals.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/timeline/timelines.h"
#include "murmel/timeline_view_test/service_screens.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/tweet/tweet_notifier.h"
#include "plugins/fake_webview_window.h"
#include "ulo/widgets/children.h"

namespace murmel::home {
namespace {

namespace gtk = testing::gtk;
using testing::Reply;

const char* kOperations = R"({
  "HomeTimeline": {"queryId": "qHomeTimeline"}, "HomeLatestTimeline": {"queryId": "qHomeLatestTimeline"}
})";

std::string graphql(const std::string& operation) { return "/i/api/graphql/q" + operation + "/" + operation; }

struct Account {
  UserData user;
  std::string cookie;
  std::string secret;   // the part of the cookie only this account's requests carry
  std::string capture;  // the home timeline the service serves it
};

const Account kFirst{{"1500000000000000001", "First Account", "first_account", std::nullopt},
                     "ct0=aaa111; auth_token=first-secret", "first-secret", "twscrape/raw_list_timeline.json"};
const Account kSecond{{"1500000000000000002", "Second Account", "second_account", std::nullopt},
                      "ct0=bbb222; auth_token=second-secret", "second-secret", "twscrape/raw_user_tweets.json"};

std::set<std::string> idsOf(const std::vector<data::LegacyTweetData>& tweets) {
  std::set<std::string> out;
  for (const auto& t : tweets) out.insert(t.originalId);
  return out;
}

class AccountSwitchGui : public ::testing::Test, protected timeline_view_test::ServiceScreens {
 protected:
  static void SetUpTestSuite() {
    startAsTheProgram();
    appGlobals().isFullEdition = true;
  }

  AccountSwitchGui() {
    for (const Account* account : {&kFirst, &kSecond}) {
      for (const char* method : {"GET", "POST"}) {
        service.onCookie(method, graphql("HomeTimeline"), account->secret,
                         Reply::json(data_test::homeTimelineReply(account->capture)));
        service.onCookie(method, graphql("HomeLatestTimeline"), account->secret,
                         Reply::json(data_test::homeTimelineReply(account->capture)));
      }
    }
  }
  ~AccountSwitchGui() override { close(); }

  void close() {
    if (page != nullptr) ulo::destroyChild(window, *page);
    page = nullptr;
    container.reset();
    testing::runUntilIdle();
  }

  // New providers over the stores, nobody signed in; like the real loader, the stand-in reads the stored
  // session: its user is the account of the stored cookie.
  void makeContainer() {
    auto overrides = timeline_view_test::serviceScreenOverrides(service.url(), kOperations, store, secrets, database,
                                                                dir / "images");
    overrides.push_back(userLoaderProvider.overrideWithValue([this]() -> async::Task<std::optional<UserData>> {
      const std::string cookie = container->read(authPreferencesProvider).cookie;
      for (const Account* account : {&kFirst, &kSecond}) {
        if (cookie == account->cookie) co_return account->user;
      }
      co_return std::nullopt;
    }));
    overrides.push_back(retryAuthenticationPromptProvider.overrideWithValue([]() -> async::Task<bool> { co_return false; }));
    overrides.push_back(loginUserStoreProvider.overrideWithValue(std::make_shared<db::LoginUserStore>(database, secrets)));
    overrides.push_back(webviewWindowProvider.overrideWithValue(
        std::static_pointer_cast<plugins::WebviewWindow>(std::make_shared<plugins::test::FakeWebviewWindow>())));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }

  void useTheme(const BrindleTheme& theme) {
    container->read(lightThemeProvider.notifier()).set(theme);
    container->read(darkThemeProvider.notifier()).set(theme);
  }

  bool signIn(const Account& account) { return testing::runSync(container->read(loginProvider)->login3(account.cookie)); }

  const timeline::TimelineState& home() { return container->read(timeline::homeTimelineProvider); }
  bool homeLoaded() { return home().data() != nullptr && !home().tweets().empty(); }

  // The tweets of the cards on the page.
  std::set<std::string> shownIds() {
    std::set<std::string> out;
    gtk::find<tweet::TweetCard>(*page, [&](tweet::TweetCard& card) {
      out.insert(card.shown().originalId);
      return false;
    });
    return out;
  }

  Gtk::Window window;
  testing::ThemedSheet sheet{window};
  HomePage* page = nullptr;
};

TEST_F(AccountSwitchGui, AfterASwitchHomeShowsOnlyTheSecondAccountsTweetsAndASignOutLeavesNothing) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const BrindleTheme& theme = dark ? testing::builtInDarkTheme() : testing::builtInLightTheme();
    close();
    makeContainer();
    // Both accounts stored, the first signed in.
    ASSERT_TRUE(signIn(kSecond));
    ASSERT_TRUE(signIn(kFirst));
    useTheme(theme);
    ASSERT_TRUE(sheet.apply(theme));
    page = Gtk::make_managed<HomePage>(*container, false);
    window.set_default_size(800, 900);
    window.add(*page);
    window.show_all();
    ASSERT_TRUE(testing::runUntil([&] { return homeLoaded(); }));
    gtk::waitForPaint(window);
    const std::set<std::string> first = idsOf(home().tweets());
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(testing::runUntil([&] { return !shownIds().empty(); }));
    for (const std::string& id : shownIds()) EXPECT_TRUE(first.contains(id)) << id;

    // The switch, as the switch dialog runs it.
    const auto accounts = container->read(loginUsersProvider);
    const auto second = std::find_if(accounts.begin(), accounts.end(),
                                     [](const db::LoginUser& a) { return a.userId == kSecond.user.id; });
    ASSERT_NE(second, accounts.end());
    service.clearRequests();
    testing::runSync(switchAccount(*container, *second));
    ASSERT_TRUE(testing::runUntil([&] {
      return container->read(signedInAccountProvider) == kSecond.user.id && homeLoaded() &&
             !std::ranges::any_of(home().tweets(), [&](const auto& t) { return first.contains(t.originalId); });
    })) << "the home timeline was not loaded again for the second account";
    const std::set<std::string> secondIds = idsOf(home().tweets());
    ASSERT_TRUE(testing::runUntil([&] { return !shownIds().empty(); }));
    for (const std::string& id : shownIds()) {
      EXPECT_TRUE(secondIds.contains(id)) << id;
      EXPECT_FALSE(first.contains(id)) << "a tweet of the first account's home is still shown: " << id;
    }
    // The second account's home was asked for with its cookies, and nothing with the first's after the
    // switch.
    std::size_t homeRequests = 0;
    for (const auto& request : service.requests()) {
      const std::string cookie = request.header("cookie").value_or("");
      EXPECT_EQ(cookie.find(kFirst.secret), std::string::npos) << request.path;
      if (request.path == graphql("HomeTimeline")) {
        ++homeRequests;
        EXPECT_NE(cookie.find(kSecond.secret), std::string::npos) << cookie;
      }
    }
    EXPECT_GE(homeRequests, 1u);
    useTheme(theme);  // themes are chosen per account: the second account's is the same
    sheet.draw(std::string("account-switch-home") + (dark ? "-dark.png" : "-light.png"));

    // Signed out: nothing of either account is held.
    testing::runSync(container->read(logoutProvider)->logout(true));
    testing::runUntilIdle();
    EXPECT_EQ(container->read(signedInAccountProvider), "");
    EXPECT_FALSE(container->read(authenticationStateProvider).isAuthenticated());
    EXPECT_TRUE(home().tweets().empty()) << "the home timeline still holds the account's tweets";
    for (const std::set<std::string>* ids : {&first, &secondIds}) {
      for (const std::string& id : *ids) {
        if (container->exists(tweet::tweetProvider(id))) {
          EXPECT_FALSE(container->read(tweet::tweetProvider(id)).has_value()) << "live copy of " << id << " kept";
        }
      }
    }
    EXPECT_TRUE(shownIds().empty()) << "cards of the signed-out account are still shown";
  }
}

}  // namespace
}  // namespace murmel::home
