#pragma once
// What screens of timelines need to run against the fake service: the service's address and operation
// ids, an HTTP client, stores in a temporary folder, an offline tweet service (actions send nothing) and
// pictures drawn by the test, never fetched; and a user signed in. Header-only; link
// murmel_timeline_view_test_support.
//
//   class MyTest : public ::testing::Test, protected timeline_view_test::ServiceScreens {
//     MyTest() { service.on("GET", ...); start(kOperations, kUser); }
//   };

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/async/worker_pool.h"
#include "murmel/authentication/authentication.h"
#include "murmel/l10n/s.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/secrets/secret_store.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"
#include "murmel/testing/themed_sheet.h"
#include "murmel/timeline/local_database_provider.h"
#include "murmel/services/picture_loader.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/tweet_test/offline_tweet_service.h"
#include "ulo/misc/is_test.h"

namespace murmel::timeline_view_test {

inline std::vector<state::Override> serviceScreenOverrides(const std::string& serviceUrl, const std::string& operations,
                                                           std::shared_ptr<prefs::PreferenceStore> store,
                                                           std::shared_ptr<secrets::SecretStore> secrets,
                                                           db::LocalDatabase database,
                                                           const std::filesystem::path& pictureCache) {
  return {
      sharedPreferencesProvider.overrideWithValue(std::move(store)),
      secretStoreProvider.overrideWithValue(std::move(secrets)),
      api::serviceSettingsProvider.overrideWithValue(tarvix::ServiceSettings::pointedAt(serviceUrl)),
      api::operationTableProvider.overrideWithValue(operations),
      api::sharedHttpClientProvider.overrideWithValue(http::HttpClient::create()),
      timeline::localDatabaseProvider.overrideWithValue(std::move(database)),
      tweet::tweetServiceProvider.overrideWithValue(std::make_shared<tweet_test::OfflineTweetService>()),
      // A gradient per address (avatars round and small), so that pictures differ as on the service.
      pictureLoaderProvider.overrideWithValue(testing::pictureLoader(pictureCache, [](const std::string& url) {
        const double shade = static_cast<double>(std::hash<std::string>{}(url) % 100) / 100;
        const bool avatar = url.find("profile_images") != std::string::npos;
        return testing::gradientPng(avatar ? 96 : 480, avatar ? 96 : 300, {0.25, 0.45, shade}, {shade, 0.75, 0.9},
                                    avatar);
      })),
  };
}

// `user` signed in, as a cookie sign-in leaves it.
inline void signIn(state::ProviderContainer& container, const UserData& user) {
  container.read(authPreferencesProvider.notifier()).setAuth("auth_token=secret; ct0=csrf", user.id, user.name);
  container.read(authenticationStateProvider.notifier()).set(AuthenticationState::authenticated(user));
  testing::runUntilIdle();
}

// The fake service, the stores of a test and the providers over them.
struct ServiceScreens {
  // A reply still being read on a worker when the test ends would run on into the process's exit, whose
  // tear-down of shared state it may meet: the test ends once the workers are done.
  ~ServiceScreens() { (void)async::WorkerPool::shared().waitUntilIdle(std::chrono::seconds(30)); }

  // For a suite's set-up: the toolkit and English texts, and the timelines loading their first page
  // themselves as in the program (under the test runner's flag the engine leaves that to its tests).
  static void startAsTheProgram() {
    unsetenv(ulo::kTestEnvironmentVariable);
    testing::gtk::initToolkit();
    S::load(l10n::Locale{"en", std::nullopt, std::nullopt});
  }

  // New providers (the ones before go) with `user` signed in.
  void start(const std::string& operations, const UserData& user) {
    container.reset();
    container = std::make_unique<state::ProviderContainer>(
        serviceScreenOverrides(service.url(), operations, store, secrets, database, dir / "images"));
    signIn(*container, user);
  }

  testing::FakeService service;
  testing::ScopedServiceUrl serviceUrl{service.url()};
  testing::TempDir dir;
  std::shared_ptr<prefs::PreferenceStore> store = prefs::PreferenceStore::load(dir / "prefs.json");
  std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
  db::LocalDatabase database = db::openLocalDatabase(dir.path());
  std::unique_ptr<state::ProviderContainer> container;
};

}  // namespace murmel::timeline_view_test
