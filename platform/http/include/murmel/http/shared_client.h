#pragma once
// The process's shared HTTP client: media downloads, playlists, update information, and the cookie
// bootstrap of every session client. Created with default options on first use; `initGlobalDio` gives it
// its settings once, at start-up.

#include <memory>

#include "murmel/http/client.h"

namespace murmel::http {

// The mobile browser user agent the shared client sends.
inline constexpr const char* kSharedUserAgent =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 10_3_1 like Mac OS X) AppleWebKit/603.1.30 (KHTML, like Gecko) "
    "Version/10.0 Mobile/14E304 Safari/602.1";

[[nodiscard]] std::shared_ptr<HttpClient> sharedClient();

// Gives `client` the shared client's settings: a cookie manager over a new in-memory jar, then the retry
// interceptor; 30 s time-outs; the one default header "user-agent"; statuses 200 to 399 pass; redirects
// are returned, not followed.
void applySharedClientDefaults(const std::shared_ptr<HttpClient>& client);

// Configures sharedClient(); later calls change nothing.
void initGlobalDio();

// Has a worker load what the first connection needs from GIO: the proxy resolver's module and the TLS
// module with the system's certificate store. Otherwise the first request loads them on the UI thread,
// in the middle of the start (tens of milliseconds, more for the certificates). Returns at once.
void prepareNetworkModules();

}  // namespace murmel::http
