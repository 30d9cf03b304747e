#pragma once
// The providers of a sign-in, headless: stores in a temporary folder, a scripted user loader and retry
// question, a fake web-view window, and the router of the full client started on the splash page.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "murmel/app_router/routes.h"
#include "murmel/application/application_state.h"
#include "murmel/authentication/authentication.h"
#include "murmel/authentication/login_users.h"
#include "murmel/db/local_database.h"
#include "murmel/log/logger.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/startup/app_globals.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "plugins/fake_webview_window.h"

namespace murmel::test {

inline const UserData kAnn{"42", "Ann", "ann", std::nullopt};
inline const std::string kAnnCookie = "guest_id=v1%3A1; ct0=c0ffee; auth_token=secret-ann-token";

class SignInFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { appGlobals().isFullEdition = true; }

  void SetUp() override { makeContainer(extraOverrides()); }

  virtual std::vector<state::Override> extraOverrides() {
    // Like the real loader, the stand-in loads the user of the stored session.
    return {userLoaderProvider.overrideWithValue([this]() -> async::Task<std::optional<UserData>> {
              sessionsLoaded.push_back(session());
              co_return user;
            }),
            retryAuthenticationPromptProvider.overrideWithValue([this]() -> async::Task<bool> {
              ++retryQuestions;
              co_return false;
            })};
  }

  void makeContainer(std::vector<state::Override> overrides) {
    overrides.push_back(sharedPreferencesProvider.overrideWithValue(prefs));
    overrides.push_back(secretStoreProvider.overrideWithValue(secrets));
    overrides.push_back(loginUserStoreProvider.overrideWithValue(accounts));
    overrides.push_back(webviewWindowProvider.overrideWithValue(std::static_pointer_cast<plugins::WebviewWindow>(webview)));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // Past the splash page: the router leaves the sign-in's navigations alone.
    container->read(applicationStateProvider.notifier()).set(ApplicationState::initialized);
    router = container->read(routerProvider());
    router->start();
  }

  [[nodiscard]] const AuthenticationState& authState() { return container->read(authenticationStateProvider); }
  [[nodiscard]] const AuthPreferences& session() { return container->read(authPreferencesProvider); }

  std::optional<std::string> secret(const std::string& key) {
    murmel::testing::runUntilIdle();  // writes started without waiting
    return murmel::testing::runSync(secrets->lookup(key));
  }

  // No log record of any logger holds `secret`.
  void expectNeverLogged(const std::string& secret) {
    for (const log::Record& record : everything.records()) {
      EXPECT_EQ(record.message.find(secret), std::string::npos) << record.loggerName << ": " << record.message;
      EXPECT_EQ(record.error.find(secret), std::string::npos) << record.loggerName << ": " << record.error;
    }
  }

  log::Capture everything{""};
  murmel::testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> prefs = prefs::PreferenceStore::load(dir / "preferences.json");
  std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
  db::LocalDatabase database = db::openLocalDatabase(dir.path());
  std::shared_ptr<db::LoginUserStore> accounts = std::make_shared<db::LoginUserStore>(database, secrets);
  std::shared_ptr<plugins::test::FakeWebviewWindow> webview = std::make_shared<plugins::test::FakeWebviewWindow>();
  std::optional<UserData> user = kAnn;
  std::vector<AuthPreferences> sessionsLoaded;
  int retryQuestions = 0;
  std::unique_ptr<state::ProviderContainer> container;
  std::shared_ptr<router::Router> router;
};

}  // namespace murmel::test
