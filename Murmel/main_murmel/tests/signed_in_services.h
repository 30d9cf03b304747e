#pragma once
// The services the whole-program walks (pointer, keyboard) hand the program: a stored session of user 42
// ("Ann"), the fake service with its operation table, a fixed connection, the local database and the
// pictures. Each walk adds what it needs beside them (its edition's package, a brightness).

#include <memory>
#include <string>
#include <vector>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/application/application_state.h"
#include "murmel/authentication/authentication.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/services/connectivity.h"
#include "murmel/services/picture_loader.h"
#include "murmel/test_support/fake_platform.h"
#include "murmel/timeline/local_database_provider.h"

namespace murmel::test {

inline std::vector<state::Override> signedInServices(const std::shared_ptr<prefs::PreferenceStore>& prefs,
                                                     const std::shared_ptr<secrets::MemorySecretStore>& secrets,
                                                     const std::string& serviceUrl, const std::string& operations,
                                                     const db::LocalDatabase& database,
                                                     const std::shared_ptr<ulo::ImageLoader>& pictures) {
  return {
      sharedPreferencesProvider.overrideWithValue(prefs), secretStoreProvider.overrideWithValue(secrets),
      connectivitySourceProvider.overrideWithValue(std::make_shared<FixedConnectivity>()),
      userLoaderProvider.overrideWithValue([]() -> async::Task<std::optional<UserData>> {
        co_return UserData{"42", "Ann", "ann", std::nullopt};
      }),
      api::serviceSettingsProvider.overrideWithValue(tarvix::ServiceSettings::pointedAt(serviceUrl)),
      api::operationTableProvider.overrideWithValue(operations),
      api::sharedHttpClientProvider.overrideWithValue(http::HttpClient::create()),
      timeline::localDatabaseProvider.overrideWithValue(database),
      pictureLoaderProvider.overrideWithValue(pictures),
  };
}

}  // namespace murmel::test
