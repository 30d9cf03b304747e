#pragma once
// A signed-in session against the fake service for the posting tests: the providers a post reads, with
// an operation table that names CreateTweet "qCreateTweet", and the media-upload replies.

#include <memory>
#include <string>
#include <vector>

#include "murmel/api/twitter_api_v3.h"
#include "murmel/preferences/auth_preferences.h"
#include "murmel/preferences/preferences_provider.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"

namespace murmel::compose::test {

inline constexpr const char* kUpload = "/i/media/upload.json";
inline constexpr const char* kCreate = "/i/api/graphql/qCreateTweet/CreateTweet";

inline std::vector<state::Override> sessionOverrides(const testing::FakeService& service,
                                                     std::shared_ptr<prefs::PreferenceStore> store,
                                                     std::shared_ptr<secrets::SecretStore> secrets) {
  return {sharedPreferencesProvider.overrideWithValue(std::move(store)),
          secretStoreProvider.overrideWithValue(std::move(secrets)),
          api::serviceSettingsProvider.overrideWithValue(tarvix::ServiceSettings::pointedAt(service.url())),
          api::operationTableProvider.overrideWithValue(R"({"CreateTweet":{"queryId":"qCreateTweet"}})"),
          api::sharedHttpClientProvider.overrideWithValue(http::HttpClient::create())};
}

// Signs in and makes the session client, which first reads the web root; those requests are forgotten.
inline void signIn(state::ProviderContainer& container, testing::FakeService& service) {
  container.read(authPreferencesProvider.notifier()).setAuth("auth_token=a; ct0=csrf", "42", "ada");
  testing::runUntilIdle();
  (void)testing::runSync(api::twitterApiV3(container));
  service.clearRequests();
}

// The upload service's answer to INIT and FINALIZE, with a processing state when given.
inline std::string uploaded(const std::string& id, const std::string& processing = "") {
  std::string body = R"({"media_id":)" + id + R"(,"media_id_string":")" + id + R"(","media_key":"3_)" + id +
                     R"(","expires_after_secs":86400)";
  if (!processing.empty()) body += R"(,"processing_info":)" + processing;
  return body + "}";
}

}  // namespace murmel::compose::test
