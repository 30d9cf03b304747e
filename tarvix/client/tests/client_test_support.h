/*
 * Gives the tests a signed-in client that talks to a fake service. SessionFixture registers
 * replies for the web root, the home page and one GraphQL operation; signIn then runs the real
 * factory against them and waits for the client, and read sends one request through it. The
 * service is the shared state: tests change its replies before or after signing in and inspect the
 * requests it recorded.
 */
#pragma once
// A session client against the fake service, made the way the application makes one.

#include "murmel/http/shared_client.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"
#include "tarvix/client/tarvix.h"
#include "tarvix/generated/api/endpoint.h"
#include "tarvix/serializers/standard_serializers.h"

namespace tarvix::testing {

inline constexpr const char* kAuthToken = "a036981f5953927f81b1eccfd706ee4be0bff614";
inline constexpr const char* kCt0 = "usr0ct0usr0ct0usr0ct0usr0ct0usr0";
// guest_id is there as a cookie the sign-in has no use for; only ct0 and auth_token are looked up.
inline const std::string kCookieString = std::string("guest_id=v1%3A1720; ct0=") + kCt0 + "; auth_token=" + kAuthToken;

class SessionFixture {
 public:
  SessionFixture() {
    murmel::http::applySharedClientDefaults(bootstrap);
    service.on("GET", "/", murmel::testing::Reply::html(murmel::testing::FakeService::fixture("web_root.html")));
    service.on("GET", "/home", murmel::testing::Reply::html(murmel::testing::FakeService::fixture("home.html")));
    service.on("GET", "/i/api/graphql/qid/Op", murmel::testing::Reply::json("{}"));
  }

  [[nodiscard]] ServiceSettings settings() const { return ServiceSettings::pointedAt(service.url()); }

  TarvixClient signIn(const std::string& cookie = kCookieString) { return signIn(cookie, settings()); }
  TarvixClient signIn(const std::string& cookie, ServiceSettings serviceSettings) {
    return murmel::testing::runSync(Tarvix::getClient2(
        bootstrap, cookie, murmel::testing::FakeService::fixture("operations.json"), std::move(serviceSettings)));
  }

  // One GraphQL read through the session client, as every generated operation sends it.
  murmel::http::Response read(const TarvixClient& client, const std::string& operation = "Op") {
    // For "Op" the path becomes /graphql/qid/Op, which under the base URL's /i/api meets the route
    // registered in the constructor.
    auto options = readRequest(*client.dio(), fillPath("/graphql/{pathQueryId}/" + operation, "{pathQueryId}", "qid"),
                               graphqlQuery("{}", "{}"), {});
    return murmel::testing::runSync(sendAndDecode<ServiceError>(client.dio(), standardSerializers(), options)).response;
  }

  murmel::testing::FakeService service;
  std::shared_ptr<murmel::http::HttpClient> bootstrap = murmel::http::HttpClient::create();
};

}  // namespace tarvix::testing
