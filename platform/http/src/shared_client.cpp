/*
 * Provides one process-wide HTTP client, gives it its defaults and warms up GIO's network modules.
 * sharedClient creates the client bare; initGlobalDio must run before requests rely on cookies,
 * retries or the settings below.
 */
#include "murmel/http/shared_client.h"

#include <gio/gio.h>

#include "murmel/async/worker_pool.h"
#include "murmel/http/cookie_manager.h"
#include "murmel/http/retry_interceptor.h"

namespace murmel::http {

std::shared_ptr<HttpClient> sharedClient() {
  static const std::shared_ptr<HttpClient> client = HttpClient::create();
  return client;
}

// Adds interceptors without looking for existing ones, so a second call on the same client would
// double them; the flag in initGlobalDio prevents that for the shared client.
void applySharedClientDefaults(const std::shared_ptr<HttpClient>& client) {
  client->addInterceptor(std::make_shared<CookieManager>(std::make_shared<CookieJar>()));
  client->addInterceptor(std::make_shared<RetryInterceptor>(client));
  auto& options = client->options();
  options.connectTimeout = std::chrono::seconds(30);
  options.receiveTimeout = std::chrono::seconds(30);
  // Replaces the whole set of default headers, so those added earlier are lost.
  options.headers = Headers{{"user-agent", kSharedUserAgent}};
  // As redirects are not followed, a 302 falls within this range and reaches the caller as an
  // ordinary reply.
  options.validateStatus = statusRange(200, 399);
  options.followRedirects = false;
}

void initGlobalDio() {
  static bool done = false;
  if (done) return;
  done = true;
  applySharedClientDefaults(sharedClient());
}

void prepareNetworkModules() {
  // The lambda captures nothing because its coroutine can outlive this function and the closure
  // with it.
  auto load = []() -> async::Task<void> {
    // GIO looks its default modules up under its own locks: a request made meanwhile waits for the
    // worker instead of loading them a second time.
    co_await async::WorkerPool::shared().run([] {
      (void)g_proxy_resolver_get_default();
      if (GTlsDatabase* certificates = g_tls_backend_get_default_database(g_tls_backend_get_default())) {
        // The default database comes with a reference of its own to release, unlike the proxy
        // resolver above.
        g_object_unref(certificates);
      }
      return true;
    });
  };
  async::fireAndForget(load());
}

}  // namespace murmel::http
