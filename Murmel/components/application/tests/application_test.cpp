// The application initialisation: device information, connectivity and the session restore run
// together, then the application is initialised and goes home or to the sign-in page.

#include "murmel/application/application.h"

#include <gtest/gtest.h>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/app_router/routes.h"
#include "murmel/application/application_state.h"
#include "murmel/async/promise.h"
#include "murmel/authentication/authentication.h"
#include "murmel/log/logger.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/services/connectivity.h"
#include "murmel/services/device_info.h"
#include "murmel/startup/app_globals.h"
#include "murmel/test_support/fake_platform.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace murmel {
namespace {

// Fixture with a provider container whose platform services are fakes and whose user loader waits
// on the promise `user`. A test thus decides when the session restore can end: it sets the promise
// before the start, midway, or not at all when the loader must not be reached.
class ApplicationTest : public ::testing::Test {
 protected:
  // The flag sits in the process-wide globals, not in the container, so setting it once for the
  // suite is enough.
  static void SetUpTestSuite() { appGlobals().isFullEdition = true; }

  void SetUp() override {
    // The overrides are given at construction, so they are in place before the router or the
    // application is first read from the container.
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        sharedPreferencesProvider.overrideWithValue(prefs),
        secretStoreProvider.overrideWithValue(secrets),
        connectivitySourceProvider.overrideWithValue(std::make_shared<test::FixedConnectivity>(std::vector{ConnectivityResult::ethernet})),
        packageInfoReaderProvider.overrideWithValue([]() -> async::Task<PackageInfo> {
          co_return PackageInfo{"Murmel", "murmel", "1.0.0", "1"};
        }),
        userLoaderProvider.overrideWithValue([this]() -> async::Task<std::optional<UserData>> {
          // Suspends until a test calls user.setValue(); a value set beforehand lets the restore
          // go straight on.
          co_return co_await user.future();
        }),
        api::operationTableProvider.overrideWithValue(std::string("{}"))});
    router = container->read(routerProvider());
    router->start();
  }

  void storeSession() {
    // A session counts only with both halves, the cookie string in the secret store and the user
    // id in the preferences. runSync finishes the secret write before the initialisation can read
    // it.
    testing::runSync(secrets->store(kCookieKey, "auth_token=a; ct0=b"));
    prefs->setString(kUserIdKey, "42");
  }
  void initialize(std::optional<std::string> redirect) {
    // Starting does not wait for the end: the test has to run the main loop until `done` is true.
    async::start(container->read(applicationProvider)->initialize(std::move(redirect)),
                 [this](async::Outcome<void> outcome) {
                   EXPECT_TRUE(outcome.ok());
                   // Set after a failure too, so that a failed initialisation shows up as the
                   // failed expectation above and not as a wait that runs out.
                   done = true;
                 });
  }
  ApplicationState applicationState() { return container->read(applicationStateProvider); }

  // The session's web-API client asks the service's pages for cookies: here, not the real service.
  testing::FakeService service;
  // Declared after `service` because it takes that object's URL; it is also destroyed first.
  testing::ScopedServiceUrl serviceUrl{service.url()};
  testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> prefs = prefs::PreferenceStore::load(dir / "preferences.json");
  std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
  async::Promise<std::optional<UserData>> user;
  // Declared after `user` because the loader override reaches that promise through `this`: the
  // container goes first at destruction.
  std::unique_ptr<state::ProviderContainer> container;
  std::shared_ptr<router::Router> router;
  log::Capture log{"Application"};
  bool done = false;
};

TEST_F(ApplicationTest, WithoutAStoredSessionItGoesToTheDesktopSignInPageWithAFade) {
  EXPECT_EQ(router->currentPage()->screen, "SplashPage");
  // The redirect is the text "null", not an empty optional. With it the start ends on a location
  // with transition=fade, whereas the real path in a later test gives a slide.
  initialize("null");
  ASSERT_TRUE(testing::runUntil([&] { return done; }));
  EXPECT_EQ(applicationState(), ApplicationState::initialized);
  EXPECT_EQ(router->location(), "/a/desktop_login?transition=fade");
  EXPECT_EQ(router->currentPage()->transition.kind, router::Transition::Kind::fade);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"not authenticated after initialization"});
  ASSERT_TRUE(container->read(deviceInfoProvider).packageInfo.has_value());
  EXPECT_EQ(container->read(deviceInfoProvider).packageInfo->appName, "Murmel");
  EXPECT_EQ(container->read(connectivityProvider), ConnectivityResult::ethernet);
  EXPECT_EQ(visibilityUpdateInterval(), std::chrono::milliseconds(50));
  EXPECT_EQ(service.requestCount(), 0u) << "no session, no client";
}

TEST_F(ApplicationTest, ItWaitsForTheSessionRestoreBeforeItCountsAsInitialised) {
  storeSession();
  initialize("null");
  // Runs all that can run; what remains is the restore, suspended on the unset promise.
  testing::runUntilIdle();
  EXPECT_FALSE(done);
  EXPECT_EQ(applicationState(), ApplicationState::uninitialized);
  EXPECT_TRUE(container->read(deviceInfoProvider).packageInfo.has_value()) << "the other reads ran meanwhile";
  user.setValue(UserData{"42", "Ann", "ann", std::nullopt});
  ASSERT_TRUE(testing::runUntil([&] { return done; }));
  EXPECT_EQ(applicationState(), ApplicationState::initialized);
  EXPECT_EQ(router->location(), "/a?transition=fade");
  EXPECT_EQ(router->currentPage()->screen, "HomePage");
  EXPECT_EQ(log.messages(), std::vector<std::string>{"authenticated after initialization"});
}

// The client's cookie requests are under way while the user still loads, not only once the first
// timeline asks for the client; without a stored session nothing is asked.
TEST_F(ApplicationTest, AStoredSessionPreparesTheSessionClientWhileTheUserLoads) {
  service.on("GET", "/", testing::Reply::html("<html></html>"));
  storeSession();
  initialize("null");
  // `user` is still unset here, so these requests cannot be a result of the finished user load.
  ASSERT_TRUE(testing::runUntil([&] { return service.requestCount() >= 2; }));
  EXPECT_FALSE(done) << "the user is still loading";
  EXPECT_EQ(service.requests().front().path, "/");
  // The value is null until the client is ready. Waiting for it before setting the user shows that
  // the client does not depend on the loaded user.
  ASSERT_TRUE(testing::runUntil([&] { return container->read(api::twitterApiV3ProviderSync).valueOrNull() != nullptr; }));
  user.setValue(UserData{"42", "Ann", "ann", std::nullopt});
  ASSERT_TRUE(testing::runUntil([&] { return done; }));
  EXPECT_EQ(router->location(), "/a?transition=fade");
}

TEST_F(ApplicationTest, ASignedInStartWithARealRedirectSlidesToHome) {
  storeSession();
  // Set before the start, so the loader has its answer at the first wait.
  user.setValue(UserData{"42", "Ann", "ann", std::nullopt});
  initialize("/a/mentions");
  ASSERT_TRUE(testing::runUntil([&] { return done; }));
  // The redirect path itself is not opened: "/a/mentions" ends on plain "/a", without the fade
  // parameter.
  EXPECT_EQ(router->location(), "/a");
  EXPECT_EQ(router->currentPage()->transition.kind, router::Transition::Kind::slide);
}

TEST_F(ApplicationTest, AStoredSessionWithoutAUserEndsOnTheSignInPageAndIsKept) {
  storeSession();
  // An empty optional is a finished load without a user, which leads to the retry question. The
  // fixture does not override that prompt; the provider's own one answers false when there is no
  // overlay to ask in, which ends the sign-in.
  user.setValue(std::nullopt);
  initialize("null");
  ASSERT_TRUE(testing::runUntil([&] { return done; }));
  EXPECT_EQ(router->location(), "/a/desktop_login?transition=fade");
  EXPECT_EQ(testing::runSync(secrets->lookup(kCookieKey)), "auth_token=a; ct0=b");
}

}  // namespace
}  // namespace murmel

namespace murmel {
namespace {

// A hand-edited or older preference file with values of the wrong type must not keep the splash up: the
// wrongly typed value reads as absent and the start ends on the sign-in page.
TEST_F(ApplicationTest, AWronglyTypedSessionStillEndsOnAUsablePage) {
  testing::runSync(secrets->store(kCookieKey, "auth_token=a; ct0=b"));
  prefs->setInt(kUserIdKey, 5);
  prefs->setBool(kUserNameKey, true);
  // `user` is never set in this test. If the wrongly typed id were taken for a session, the loader
  // would wait on that promise and `done` would stay false.
  initialize("null");
  ASSERT_TRUE(testing::runUntil([&] { return done; }));
  EXPECT_EQ(applicationState(), ApplicationState::initialized);
  EXPECT_EQ(router->location(), "/a/desktop_login?transition=fade");
}

}  // namespace
}  // namespace murmel
