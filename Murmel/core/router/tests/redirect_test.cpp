// The redirect rules: splash until the application is initialised, the sign-in pages while nobody is
// signed in, and then wherever the navigation was going.

#include <gtest/gtest.h>

#include "murmel/app_router/redirect.h"
#include "murmel/app_router/routes.h"
#include "murmel/application/application_state.h"
#include "murmel/authentication/authentication.h"

namespace murmel {
namespace {

// initialized() and signIn() write straight into the notifiers, so each test chooses which of the
// two conditions holds. The router and the rules read the same container, which is new for each
// test.
class RedirectTest : public ::testing::Test {
 protected:
  void initialized() { container.read(applicationStateProvider.notifier()).set(ApplicationState::initialized); }
  void signIn() {
    container.read(authenticationStateProvider.notifier())
        .set(AuthenticationState::authenticated(UserData{"1", "A", "a", std::nullopt}));
  }
  std::shared_ptr<router::Router> make() {
    return std::make_shared<router::Router>(murmelRouterConfig(container, murmelRoutes(container, true), true));
  }
  state::ProviderContainer container;
};

TEST_F(RedirectTest, TheFirstLocationGoesToTheSplashPageWithAFade) {
  auto r = make();
  r->start();
  // The redirect parameter carries the literal text "null" here, not an empty value or a missing
  // key.
  EXPECT_EQ(r->location(), "/a/splash?transition=fade&redirect=null");
  EXPECT_EQ(r->currentPage()->screen, "SplashPage");
  EXPECT_EQ(r->currentPage()->transition.kind, router::Transition::Kind::fade);
}

TEST_F(RedirectTest, BeforeInitialisationEveryPageIsTheSplashPage) {
  auto r = make();
  // Signed in but not initialised: the initialisation rule comes first, and it catches even
  // /nowhere, which matches no route.
  signIn();
  for (const char* location : {"/a", "/a/user/bob", "/mysearch", "/a/desktop_login", "/nowhere",
                               "/a/splash?redirect=/a/user/x"}) {
    r->go(location);
    EXPECT_EQ(r->currentPage()->screen, "SplashPage") << location;
  }
  // Reads the state left by the last location of the loop, so the splash entry has to stay last in
  // that list.
  EXPECT_EQ(r->state().queryParameter("redirect"), "/a/user/x") << "the splash route itself is left alone";
}

TEST_F(RedirectTest, SignedOutOnlyTheSignInAndSplashPagesAreReachable) {
  initialized();
  auto r = make();
  for (const char* location : {"/a/login", "/a/login_cookies", "/a/desktop_login_cookie", "/a/mlogin", "/a/splash"}) {
    r->go(location);
    EXPECT_EQ(r->location(), location);
  }
  for (const char* location : {"/a", "/a/user/bob", "/mysetting", "/a/settings/theme/custom?themeId=2"}) {
    r->go(location);
    // The whole location is compared: the redirect to the sign-in page carries neither a query nor
    // the page that was asked for.
    EXPECT_EQ(r->location(), "/a/desktop_login") << location;
  }
}

TEST_F(RedirectTest, SignedInAndInitialisedTheLocationStays) {
  initialized();
  signIn();
  auto r = make();
  r->go("/a/user/bob/status/5?transition=fade");
  EXPECT_EQ(r->location(), "/a/user/bob/status/5?transition=fade");
  r->go("/");
  EXPECT_EQ(r->currentPage()->screen, "RouterErrorPage") << "nothing matches \"/\" and nothing redirects it";
}

TEST_F(RedirectTest, RulesReadTheMatchedPatternNotTheLocation) {
  initialized();
  // The state is filled by hand so that pattern and location disagree, with nobody signed in. A
  // rule looking for "login" in the uri would let the first case through and send the second one,
  // /somewhere, to the sign-in page.
  router::RouteState state;
  state.fullPath = "/a/user/:screenName";
  state.uri = router::Location::parse("/a/user/login");
  EXPECT_EQ(handleRedirect(container, state), "/a/desktop_login") << "a user named login is no sign-in page";
  state.fullPath = "/a/desktop_login_cookie";
  state.uri = router::Location::parse("/somewhere");
  EXPECT_EQ(handleRedirect(container, state), std::nullopt);
}

}  // namespace
}  // namespace murmel
