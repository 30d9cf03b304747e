#pragma once
// The client factory Tarvix and the session client TarvixClient.
//
//   tarvix::TarvixClient client = co_await tarvix::Tarvix::getClient2(murmel::http::sharedClient(),
//                                                                      cookieString, operationTableText);
//   auto state = co_await client.getInitialStateApi().getHome();
//
// Creating a session client fetches the web root twice with the bootstrap (shared) client to collect the
// cookies the page sets, adds the user's ct0 and auth_token, and builds a session HTTP client with its own
// in-memory jar and this interceptor chain: OAuth, Basic, Bearer and API-key interceptors, the cookie
// manager, HeaderAuth, the request logger. Cookie values and the bearer token are credentials: they
// appear in no log line and no text form.

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>

#include "murmel/async/task.h"
#include "murmel/http/client.h"
#include "murmel/http/cookie_jar.h"
#include "tarvix/api/media_api_utils.h"
#include "tarvix/api/operation_table.h"
#include "tarvix/api/post_api_utils.h"
#include "tarvix/api/rest_api_utils.h"
#include "tarvix/api/tweet_api_utils.h"
#include "tarvix/api/user_api_utils.h"
#include "tarvix/client/initial_state_api.h"
#include "tarvix/generated/api/service_settings.h"
#include "tarvix/generated/api/tarvix_generated.h"

namespace tarvix {

// A session cookie string without "ct0" or "auth_token".
struct MissingSessionCookie : std::runtime_error {
  explicit MissingSessionCookie(std::string_view name);
};

// The name/value pairs of a session cookie string ("name=value" pieces joined by "; "). Pieces without
// exactly one "=" are skipped; trailing NULs and surrounding white space are removed; a later pair replaces
// an earlier one of the same name.
[[nodiscard]] std::map<std::string, std::string> parseCookieString(std::string_view cookie);

// The cookies that the web root's cookie script sets, except those named in `skip`. Throws when the page has
// no such script or a cookie in it is malformed.
[[nodiscard]] std::vector<murmel::http::Cookie> scrapeCookieScript(std::string_view html,
                                                                  const std::vector<std::string>& skip);

class TarvixClient {
 public:
  TarvixClient(std::shared_ptr<TarvixGenerated> generated, std::shared_ptr<const OperationTable> placeholder,
               ServiceSettings settings);

  [[nodiscard]] const std::shared_ptr<TarvixGenerated>& generated() const noexcept { return generated_; }
  [[nodiscard]] const std::shared_ptr<const OperationTable>& placeholder() const noexcept { return placeholder_; }
  [[nodiscard]] const std::shared_ptr<murmel::http::HttpClient>& dio() const noexcept { return generated_->dio(); }

  [[nodiscard]] InitialStateApi getInitialStateApi() const;

  // The wrapper's API groups: a new object on every call, each over the session HTTP client (and, for the
  // GraphQL groups, this client's operation table). They own nothing and may be dropped after a call.
  [[nodiscard]] api::TweetApiUtils getTweetApi() const;
  [[nodiscard]] api::PostApiUtils getPostApi() const;
  [[nodiscard]] api::UserApiUtils getUserApi() const;
  [[nodiscard]] api::UserListApiUtils getUserListApi() const;
  [[nodiscard]] api::SpaceApiUtils getSpaceApi() const;
  [[nodiscard]] api::V11GetApiUtils getV11GetApi() const;
  [[nodiscard]] api::V11PostApiUtils getV11PostApi() const;
  [[nodiscard]] api::V20GetApiUtils getV20GetApi() const;
  [[nodiscard]] api::FleetsGetApiUtils getV1FleetsGetApi() const;
  [[nodiscard]] api::MediaApiUtils getMediaApi() const;

  // For logs: the number of operations, never a credential.
  [[nodiscard]] std::string toString() const;

 private:
  std::shared_ptr<TarvixGenerated> generated_;
  std::shared_ptr<const OperationTable> placeholder_;
  ServiceSettings settings_;
};

class Tarvix {
 public:
  static constexpr const char* kUserAgent =
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/112.0.0.0 "
      "Safari/537.36";
  static constexpr const char* kClientLanguage = "en";
  static constexpr std::string_view kCharset = "0123456789abcdef";

  explicit Tarvix(std::shared_ptr<murmel::http::HttpClient> bootstrap,
                  ServiceSettings settings = ServiceSettings::fromEnvironment());

  // The web root and the home page of the service.
  [[nodiscard]] std::string base() const { return settings_.webRoot(); }
  [[nodiscard]] std::string home() const { return settings_.home(); }

  // Parses the cookie string (MissingSessionCookie without ct0 or auth_token, before any request) and
  // makes the session client.
  [[nodiscard]] static murmel::async::Task<TarvixClient> getClient2(
      std::shared_ptr<murmel::http::HttpClient> bootstrap, std::string cookie, std::string placeholder,
      ServiceSettings settings = ServiceSettings::fromEnvironment());

  // The jar from the web root (an empty one when that fails), the user's two cookies in it, then the client.
  [[nodiscard]] murmel::async::Task<TarvixClient> getClientFromCookies(std::string placeholder, std::string authToken,
                                                                       std::string ct0) const;
  // Two requests of the web root: the first collects the page's cookies in the bootstrap client's jar, the
  // second reads the cookie script. Fails when a request fails; a page without the script only logs.
  [[nodiscard]] murmel::async::Task<std::shared_ptr<murmel::http::CookieJar>> getCookieJar() const;
  // The generated client with the extra interceptors (the cookie manager), HeaderAuth and the request
  // logger, 20 s time-outs, the API keys and the bearer token.
  [[nodiscard]] TarvixClient getTarvixClient(std::string_view placeholder,
                                             std::vector<std::shared_ptr<murmel::http::Interceptor>> interceptors) const;
  // The operation table; throws for text that is not a JSON object.
  [[nodiscard]] static std::shared_ptr<const OperationTable> getPlaceholder(std::string_view text);

  // A cookie of the session the client makes itself (ct0, auth_token): for the cookie domain, Secure.
  [[nodiscard]] static murmel::http::Cookie sessionCookie(std::string name, std::string value,
                                                          const ServiceSettings& settings);

  // Fills its buffer with random bytes.
  using RandomBytes = std::function<void(std::span<unsigned char> out)>;
  // The operating system's CSPRNG (getrandom); throws std::system_error when it cannot answer.
  static void systemRandomBytes(std::span<unsigned char> out);

  // 32 lowercase hexadecimal digits: 16 bytes of `random`, each as two digits. The token guards the
  // session against cross-site requests, so it comes from the system's CSPRNG unless a test says otherwise.
  [[nodiscard]] static std::string randomCt0(const RandomBytes& random = systemRandomBytes);

 private:
  std::shared_ptr<murmel::http::HttpClient> bootstrap_;
  ServiceSettings settings_;
};

}  // namespace tarvix
