// The web-view sign-in's polling, on the fake clock against a fake web-view window.

#include "murmel/login/webview_sign_in.h"

#include <gtest/gtest.h>

#include "murmel/testing/fake_clock.h"
#include "murmel/testing/fake_service.h"
#include "sign_in_fixture.h"

namespace murmel {
namespace {

using namespace std::chrono_literals;
using plugins::WebCookie;

// No auth_token here, so a check that reads these leaves the flow polling.
const std::vector<WebCookie> kPageCookiesBeforeSignIn{{"guest_id", "v1%3A1", "127.0.0.1"}, {"ct0", "c0ffee", "127.0.0.1"}};
// The page passed through an identity provider, whose cookie stays out of the session.
const std::vector<WebCookie> kPageCookiesSignedIn{{"guest_id", "v1%3A1", "127.0.0.1"},
                                                  {"ct0", "c0ffee", "127.0.0.1"},
                                                  {"SID", "identity-provider", ".accounts.example"},
                                                  {"auth_token", "secret-ann-token", "127.0.0.1", "/", {}, true, true}};

class WebviewSignInTest : public test::SignInFixture {
 protected:
  // Runs the flow as a task on the fake clock. An error outcome and a false value both leave
  // result false, so a test checks finished as well to tell an ended flow from one still polling.
  void start() {
    flow = std::make_unique<WebviewSignIn>(*container, clock);
    tasks.start(flow->run(), [this](async::Outcome<bool> outcome) {
      finished = true;
      result = outcome.ok() && outcome.value();
    });
    // Lets the flow run up to its first wait, so the window exists before a test calls page().
    testing::runUntilIdle();
  }
  // Moves the clock on in small steps, letting every continuation run, and notes when cookies were read.
  void advance(async::Duration by) {
    // Small steps matter because a timer started by one continuation must get its turn before the
    // clock moves past it. They also set the precision of readTimes: 15500ms is 155 steps, and a
    // read is noted at the end of its 100ms step.
    const auto end = elapsed + by;
    while (elapsed < end) {
      clock.advance(100ms);
      elapsed += 100ms;
      testing::runUntilIdle();
      auto page = webview->last;
      // The window's own counter is compared with the last one seen, so a step adds at most one
      // entry to readTimes.
      if (page && page->cookieReads != reads) {
        reads = page->cookieReads;
        readTimes.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed));
      }
    }
  }
  // Valid only once start() has opened a window, since last is dereferenced unchecked.
  plugins::test::FakeWebview& page() { return *webview->last; }

  // The host matches the domain of the page cookies above; with another host they would be
  // filtered out of the session.
  testing::ScopedServiceUrl service{"http://127.0.0.1:8089"};
  testing::InstalledFakeClock clock;
  std::unique_ptr<WebviewSignIn> flow;
  async::Duration elapsed{};
  int reads = 0;
  std::vector<std::chrono::milliseconds> readTimes;
  bool finished = false;
  bool result = false;
  async::TaskScope tasks;  // last: the flow's task goes before the flow and the clock
};

TEST_F(WebviewSignInTest, OpensTheServicesLoginPageAndChecksItsCookiesEveryFourSeconds) {
  start();
  ASSERT_EQ(webview->created.size(), 1u);
  EXPECT_EQ(webview->created[0].title, "twitter login");
  EXPECT_EQ(webview->created[0].width, 1280);
  EXPECT_EQ(webview->created[0].height, 720);
  EXPECT_EQ(page().launched, std::vector<std::string>{"http://127.0.0.1:8089/login"});
  EXPECT_EQ(page().userAgent, kSignInUserAgent);
  page().cookies = kPageCookiesBeforeSignIn;
  // The first read comes at 7 s and the others 4 s apart; stopping at 15.5 s leaves the next one,
  // at 19 s, for the signed-in cookies.
  advance(15500ms);
  EXPECT_EQ(readTimes, (std::vector<std::chrono::milliseconds>{7000ms, 11000ms, 15000ms}));
  EXPECT_TRUE(sessionsLoaded.empty());  // without auth_token nothing signs in
  EXPECT_FALSE(finished);

  page().cookies = kPageCookiesSignedIn;  // the person signed in on the page
  advance(4000ms);
  ASSERT_TRUE(finished);
  EXPECT_TRUE(result);
  EXPECT_TRUE(page().closed);
  ASSERT_EQ(sessionsLoaded.size(), 1u);
  EXPECT_EQ(sessionsLoaded[0].cookie, "guest_id=v1%3A1; ct0=c0ffee; auth_token=secret-ann-token");
  EXPECT_TRUE(authState().isAuthenticated());
  expectNeverLogged("secret-ann-token");
}

TEST_F(WebviewSignInTest, ClosingTheWindowEndsThePolling) {
  start();
  page().cookies = kPageCookiesBeforeSignIn;
  // Past the read at 7 s and short of the one due at 11 s, so closing falls between two checks.
  advance(8000ms);
  EXPECT_EQ(reads, 1);
  page().closeByUser();
  testing::runUntilIdle();
  EXPECT_TRUE(finished);
  EXPECT_FALSE(result);
  advance(20s);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(WebviewSignInTest, LeavingThePageClosesTheWindowAndEndsThePolling) {
  start();
  // Stops before the first read at 7 s, which is why reads must stay 0.
  advance(3s);
  flow->stop();
  testing::runUntilIdle();
  EXPECT_TRUE(finished);
  EXPECT_FALSE(result);
  EXPECT_EQ(page().closeCalls, 1);
  advance(20s);
  EXPECT_EQ(reads, 0);
}

TEST_F(WebviewSignInTest, AFailedReadIsFollowedByTheNextCheckTwoSecondsLater) {
  start();
  page().failReads = true;
  ::testing::internal::CaptureStdout();
  // Covers the reads at 7, 9 and 11 s and ends before a fourth at 13 s. The failed reads are
  // counted too, so readTimes shows the shorter wait.
  advance(11500ms);
  const std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(readTimes, (std::vector<std::chrono::milliseconds>{7000ms, 9000ms, 11000ms}));
  // Each failed pass is a line on standard output, the error followed by a blank.
  std::string expected;
  for (int pass = 0; pass < 3; ++pass) expected += "evaluateJavaScript error: the web view is closed \n";
  EXPECT_EQ(console, expected);
}

// A sign-in that keeps failing while the cookies are there asks one question at a time: the next check
// waits for the answer.
TEST_F(WebviewSignInTest, AFailingSignInAsksOneQuestionAtATime) {
  user = std::nullopt;
  async::Promise<bool> answer;
  int asked = 0;
  // The container is replaced before start(), because the flow is built on the one current then.
  // The loader finds no user, so the sign-in fails although auth_token is present.
  makeContainer({userLoaderProvider.overrideWithValue(
                     []() -> async::Task<std::optional<UserData>> { co_return std::nullopt; }),
                 retryAuthenticationPromptProvider.overrideWithValue([&]() -> async::Task<bool> {
                   ++asked;
                   // Holds the prompt open until the test sets the answer, and the polling with
                   // it.
                   co_return co_await answer.future();
                 })});
  start();
  page().cookies = kPageCookiesSignedIn;
  // At one read every 4 s from 7 s on, 30 s would hold six reads; the open question keeps it at
  // one.
  advance(30s);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(authState(), AuthenticationState::awaitingAuthentication());
  answer.setValue(false);
  advance(100ms);
  EXPECT_EQ(authState(), AuthenticationState::unauthenticated());
  advance(4s);
  EXPECT_EQ(reads, 2);
}

// A cookie is kept when its domain equals the host or is a parent of it, ignoring case and a
// leading dot. The match must fall on a dot, so .evilx.com fails for x.com; a bare .com and an
// empty domain are dropped too.
TEST(ServiceCookies, OnlyTheCookiesTheSessionClientSendsToTheServiceAreKept) {
  const std::vector<WebCookie> page = {
      {"auth_token", "a", ".x.com"},       {"ct0", "c", "x.com"},          {"lang", "en", "X.COM"},
      {"api", "1", "api.x.com"},            {"SID", "g", ".google.com"},    {"tw", "t", ".twitter.com"},
      {"evil", "e", ".evilx.com"},          {"tld", "t", ".com"},           {"none", "n", ""},
  };
  std::vector<std::string> kept;
  for (const auto& cookie : serviceCookiesOf(page, "x.com")) kept.push_back(cookie.name);
  EXPECT_EQ(kept, (std::vector<std::string>{"auth_token", "ct0", "lang"}));

  // For the subdomain host the parent's cookies stay and its own joins them, in page order.
  kept.clear();
  for (const auto& cookie : serviceCookiesOf(page, "api.x.com")) kept.push_back(cookie.name);
  EXPECT_EQ(kept, (std::vector<std::string>{"auth_token", "ct0", "lang", "api"}));

  const std::vector<WebCookie> local = {{"auth_token", "a", "127.0.0.1"}, {"x", "1", "0.0.1"}, {"y", "2", "localhost"}};
  kept.clear();
  for (const auto& cookie : serviceCookiesOf(local, "127.0.0.1:8089")) kept.push_back(cookie.name);
  EXPECT_EQ(kept, (std::vector<std::string>{"auth_token"}));
}

TEST(CookieString, NamesAndValuesInTheOrderGiven) {
  EXPECT_EQ(cookieStringOf({}), "");
  // An empty value keeps its equals sign, and a repeated name is neither merged nor overwritten.
  EXPECT_EQ(cookieStringOf({{"a", "1"}, {"b", ""}, {"a", "2"}}), "a=1; b=; a=2");
}

}  // namespace
}  // namespace murmel
