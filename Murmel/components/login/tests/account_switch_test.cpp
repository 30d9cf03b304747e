// Stored accounts against the fake service: two sign-ins, a switch and a delete, with the real user
// loader (the service's home page through a session client).

#include "murmel/login/account_switch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/login/login.h"
#include "murmel/testing/fake_service.h"
#include "recorded_cookies.h"
#include "sign_in_fixture.h"

namespace murmel {
namespace {

using testing::FakeService;
using testing::Reply;

const std::string kFirstCookie = "ct0=aaa111; auth_token=first-secret";
const std::string kSecondCookie = "ct0=bbb222; auth_token=second-secret";

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The home page of the fixture's account, or of a second one.
std::string homePage(bool second) {
  std::string page = FakeService::fixture("home.html");
  if (!second) return page;
  page = replaceAll(page, "1500000000000000001", "1500000000000000002");
  page = replaceAll(page, "murmel_user", "second_user");
  return replaceAll(page, "Murmel User", "Second User");
}

class AccountSwitchTest : public test::SignInFixture {
 protected:
  std::vector<state::Override> extraOverrides() override {
    return {retryAuthenticationPromptProvider.overrideWithValue([]() -> async::Task<bool> { co_return false; }),
            api::operationTableProvider.overrideWithValue(FakeService::fixture("operations.json"))};
  }
  void SetUp() override {
    service.on("GET", "/", Reply::html(FakeService::fixture("web_root.html")));
    SignInFixture::SetUp();
  }
  bool signIn(const std::string& cookie, bool second) {
    service.enqueue("GET", "/home", Reply::html(homePage(second)));
    return testing::runSync(container->read(loginProvider)->login3(cookie), 1'000'000);
  }
  std::vector<std::string> homeCookies() { return test::cookiesSentTo(service, "/home"); }

  FakeService service;
  testing::ScopedServiceUrl serviceUrl{service.url()};
};

TEST_F(AccountSwitchTest, AddSwitchAndDelete) {
  ASSERT_TRUE(signIn(kFirstCookie, false));
  ASSERT_TRUE(signIn(kSecondCookie, true));
  ASSERT_EQ(authState().user()->screenName, "second_user");
  const auto stored = container->read(loginUsersProvider);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(secret("1500000000000000001.cookies"), kFirstCookie);
  EXPECT_EQ(secret("1500000000000000002.cookies"), kSecondCookie);

  // Every session record the switch passes through: the old one is cleared before the new one is stored.
  std::vector<AuthPreferences> sessions;
  auto watching = container->listen(authPreferencesProvider, [&](const AuthPreferences& next) { sessions.push_back(next); });
  service.clearRequests();
  service.enqueue("GET", "/home", Reply::html(homePage(false)));
  const auto first = std::find_if(stored.begin(), stored.end(), [](const auto& a) { return a.screenName == "murmel_user"; });
  ASSERT_NE(first, stored.end());
  testing::runSync(switchAccount(*container, *first), 1'000'000);
  // The switch does not wait for the sign-in: it is done once the session names the chosen account.
  ASSERT_TRUE(testing::runUntil([&] { return session().userId == "1500000000000000001"; }, 1'000'000));

  EXPECT_EQ(authState().user()->screenName, "murmel_user");
  EXPECT_EQ(session(), (AuthPreferences{kFirstCookie, "Murmel User", "1500000000000000001"}));
  ASSERT_EQ(sessions.size(), 3u);
  EXPECT_EQ(sessions[0], AuthPreferences::empty());
  EXPECT_EQ(sessions[1], (AuthPreferences{kFirstCookie, "", ""}));
  EXPECT_EQ(sessions[2].userId, "1500000000000000001");
  // The service saw the chosen account's cookies, and never the other account's after the switch.
  const auto cookies = homeCookies();
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_NE(cookies[0].find("auth_token=first-secret"), std::string::npos) << cookies[0];
  for (const auto& request : service.requests())
    EXPECT_EQ(request.header("cookie").value_or("").find("second-secret"), std::string::npos) << request.path;
  // Switching keeps both accounts.
  EXPECT_EQ(container->read(loginUsersProvider).size(), 2u);

  testing::runSync(container->read(loginUsersProvider.notifier()).deleteUser("1500000000000000002"));
  ASSERT_EQ(container->read(loginUsersProvider).size(), 1u);
  EXPECT_FALSE(secret("1500000000000000002.cookies"));
  EXPECT_EQ(session().cookie, kFirstCookie);  // deleting another account leaves the session alone
  expectNeverLogged("first-secret");
  expectNeverLogged("second-secret");
}

// A reply that does not decode, 401, 403, 429 and a page without the user each end in the failure path:
// signed out, no account stored, never half signed in.
TEST_F(AccountSwitchTest, FailingRepliesDuringSignInEndSignedOut) {
  struct Case {
    const char* name;
    Reply reply;
  };
  for (Case& c : std::vector<Case>{
           {"not decodable", Reply::html("<html><script>window.__INITIAL_STATE__={oops</script></html>")},
           {"401", Reply::code(401)},
           {"403", Reply::code(403)},
           {"429", Reply::rateLimited(1700000000)},
           {"no initial state", Reply::html("<html></html>")},
       }) {
    SCOPED_TRACE(c.name);
    service.enqueue("GET", "/home", std::move(c.reply));
    EXPECT_FALSE(testing::runSync(container->read(loginProvider)->login3(kFirstCookie), 1'000'000));
    EXPECT_EQ(authState(), AuthenticationState::unauthenticated());
    EXPECT_FALSE(session().isValid());
    EXPECT_TRUE(container->read(loginUsersProvider).empty());
  }
  expectNeverLogged("first-secret");
}

// One session client per cookie string, and the user loads through it: a sign-in (which stores the
// session twice, before and after its user is known) and a start with the stored session each ask the
// service's web root twice, and the ct0 the home page renews is what the first timeline request sends.
class SessionClientTest : public AccountSwitchTest {
 protected:
  void SetUp() override {
    AccountSwitchTest::SetUp();
    service.setFallback(Reply::json(R"({"data":{}})"));
  }
  // The home page renews the csrf cookie, as the service does now and then.
  void renewCt0On(const std::string& value) {
    const std::string domain = container->read(api::serviceSettingsProvider).cookieDomain;
    service.enqueue("GET", "/home",
                    Reply::html(homePage(false)).withCookie("ct0=" + value + "; Domain=" + domain + "; Path=/; Secure"));
  }
  std::size_t webRootRequests() {
    return static_cast<std::size_t>(std::ranges::count_if(service.requests(), [](const auto& r) { return r.path == "/"; }));
  }
  // The first home timeline request of the session client, once the user is signed in.
  testing::RecordedRequest firstTimelineRequest() {
    const tarvix::TarvixClient client = testing::runSync(api::twitterApiV3(*container), 1'000'000);
    try {
      (void)testing::runSync(client.getPostApi().postHomeTimeline("", {}), 1'000'000);
    } catch (const std::exception&) {
      // An empty page fails; the request is what counts here.
    }
    for (const auto& request : service.requests())
      if (request.path.ends_with("/HomeTimeline")) return request;
    ADD_FAILURE() << "no timeline request";
    return {};
  }
};

TEST_F(SessionClientTest, ASignInAsksForTheWebRootTwiceAndSendsTheRenewedCt0) {
  renewCt0On("renewed0ct0");
  ASSERT_TRUE(testing::runSync(container->read(loginProvider)->login3(kFirstCookie), 1'000'000));
  ASSERT_EQ(session().userId, "1500000000000000001");
  const testing::RecordedRequest timeline = firstTimelineRequest();
  EXPECT_EQ(webRootRequests(), 2u);
  const std::string cookies = timeline.header("cookie").value_or("");
  EXPECT_NE(cookies.find("ct0=renewed0ct0"), std::string::npos) << cookies;
  EXPECT_EQ(cookies.find("aaa111"), std::string::npos) << cookies;
  EXPECT_EQ(timeline.header("x-csrf-token"), "renewed0ct0");
  EXPECT_NE(cookies.find("auth_token=first-secret"), std::string::npos) << cookies;
}

TEST_F(SessionClientTest, AStartWithAStoredSessionAsksForTheWebRootTwiceAndSendsTheRenewedCt0) {
  testing::runSync(secrets->store(kCookieKey, kFirstCookie));
  prefs->setString(kUserIdKey, "1500000000000000001");
  router.reset();
  container.reset();
  makeContainer(extraOverrides());
  renewCt0On("renewed1ct0");
  // As the start-up does: the session client is asked for while the user loads.
  (void)container->read(api::twitterApiV3ProviderSync);
  testing::runSync(container->read(authenticationProvider)->restoreSession(), 1'000'000);
  ASSERT_TRUE(authState().isAuthenticated());
  const testing::RecordedRequest timeline = firstTimelineRequest();
  EXPECT_EQ(webRootRequests(), 2u);
  EXPECT_NE(timeline.header("cookie").value_or("").find("ct0=renewed1ct0"), std::string::npos)
      << timeline.header("cookie").value_or("");
  EXPECT_EQ(timeline.header("x-csrf-token"), "renewed1ct0");
}

}  // namespace
}  // namespace murmel
