/*
 * Wires the session's API client together from providers: the cookie string, the service settings,
 * the operation table and the shared HTTP client feed one asynchronous provider that builds the
 * client. Code outside the provider graph awaits the client through a coroutine, which returns at
 * once when a result is present and otherwise listens until one arrives.
 */
#include "murmel/api/twitter_api_v3.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/project.h"
#include "murmel/async/promise.h"
#include "murmel/http/shared_client.h"
#include "murmel/preferences/auth_preferences.h"

namespace murmel::api {

std::filesystem::path assetsFolder() { return engine::Project::fromExecutable().assetsPath(); }

const state::Provider<tarvix::ServiceSettings> serviceSettingsProvider(
    [](state::Ref&) { return tarvix::ServiceSettings::fromEnvironment(); }, {.name = "ServiceSettingsProvider"});

const state::Provider<std::string> operationTableProvider(
    [](state::Ref&) {
      const auto path = assetsFolder() / "config" / "placeholder.json";
      std::ifstream in(path, std::ios::binary);
      // Throwing here makes the client provider fail too, since it watches this text.
      if (!in) throw std::runtime_error("cannot read the operation table " + path.string());
      std::ostringstream text;
      text << in.rdbuf();
      return text.str();
    },
    {.name = "OperationTableProvider"});

const state::Provider<std::shared_ptr<http::HttpClient>> sharedHttpClientProvider(
    [](state::Ref&) { return http::sharedClient(); }, {.name = "SharedHttpClientProvider"});

// Narrows the stored session to its cookie, so that dependents are not rebuilt when only other
// fields of the session change.
const state::Provider<std::string> sessionCookieProvider(
    [](state::Ref& ref) { return ref.watch(authPreferencesProvider).cookie; }, {.name = "SessionCookieProvider"});

const state::FutureProvider<tarvix::TarvixClient> twitterApiV3ProviderSync(
    [](state::Ref& ref) -> async::Task<tarvix::TarvixClient> {
      // Everything watched before the first suspension. Only the cookie string: a sign-in that stores
      // the session again with its user's id and name keeps the client (and the cookies it collected).
      const std::string cookie = ref.watch(sessionCookieProvider);
      const tarvix::ServiceSettings settings = ref.watch(serviceSettingsProvider);
      const std::string table = ref.watch(operationTableProvider);
      std::shared_ptr<http::HttpClient> http = ref.watch(sharedHttpClientProvider);
      co_return co_await tarvix::Tarvix::getClient2(std::move(http), cookie, table, settings);
    },
    {.name = "twitterApiV3Provider"});

async::Task<tarvix::TarvixClient> twitterApiV3(state::ProviderContainer& container) {
  // The reference is used only before the coroutine suspends; later results come through the
  // listener.
  const auto& now = container.read(twitterApiV3ProviderSync);
  if (const auto* client = now.valueOrNull()) co_return *client;
  if (now.hasError()) std::rethrow_exception(now.error());
  async::Promise<std::shared_ptr<const tarvix::TarvixClient>> ready;
  // Nothing suspends between the read above and this call, so on a single thread no result can
  // arrive unnoticed in between.
  auto subscription = container.listen(
      twitterApiV3ProviderSync,
      [ready](const state::AsyncValue<tarvix::TarvixClient>& next) mutable {
        // A state with neither value nor error, such as loading, is passed over and the wait goes
        // on.
        if (const auto* client = next.valueOrNull()) {
          ready.setValue(std::make_shared<const tarvix::TarvixClient>(*client));
        } else if (next.hasError()) {
          ready.setError(next.error());
        }
      },
      false, [ready](std::exception_ptr error) mutable { ready.setError(error); });
  auto future = ready.future();
  std::shared_ptr<const tarvix::TarvixClient> client = co_await future;
  // The subscription has to stay open across the co_await, as it is what completes the promise.
  subscription.close();
  co_return *client;
}

}  // namespace murmel::api
