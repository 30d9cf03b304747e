#pragma once
// The web-API client of the signed-in session: one TarvixClient per stored cookie string, built from the
// operation table shipped as the asset "assets/config/placeholder.json" (beside the program, like the
// application library) and the service settings (hosts, bearer token, user agent; MURMEL_SERVICE_URL
// points every host at a local server).
//
//   tarvix::TarvixClient client = co_await twitterApiV3(ref.container());
//   auto page = co_await client.getTweetApi().getBookmarks(cursor);
//
// A sign-in, account switch or logout changes the stored cookie string and so discards the client; the next
// reader gets a new one. A failure (a cookie string without "auth_token" or "ct0", a missing asset) is
// the value until the session changes, and every reader's request fails with it.

#include <filesystem>
#include <memory>
#include <string>

#include "murmel/async/task.h"
#include "murmel/http/client.h"
#include "murmel/state/providers.h"
#include "tarvix/client/tarvix.h"

namespace murmel::api {

// The folder of the program's assets: "assets" beside the running program's folder of libraries.
[[nodiscard]] std::filesystem::path assetsFolder();

// "ServiceSettingsProvider": tarvix::ServiceSettings::fromEnvironment().
extern const state::Provider<tarvix::ServiceSettings> serviceSettingsProvider;
// "OperationTableProvider": the text of the operation-table asset; throws when it cannot be read.
extern const state::Provider<std::string> operationTableProvider;
// "SharedHttpClientProvider": the application's shared HTTP client.
extern const state::Provider<std::shared_ptr<http::HttpClient>> sharedHttpClientProvider;

// "SessionCookieProvider": the stored session's cookie string; changes only when the string does.
extern const state::Provider<std::string> sessionCookieProvider;

// "twitterApiV3Provider": lives as long as its container.
extern const state::FutureProvider<tarvix::TarvixClient> twitterApiV3ProviderSync;

// Waits for the client of twitterApiV3ProviderSync; fails with its error.
[[nodiscard]] async::Task<tarvix::TarvixClient> twitterApiV3(state::ProviderContainer& container);

}  // namespace murmel::api
