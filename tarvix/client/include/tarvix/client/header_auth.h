#pragma once
// HeaderAuth: derives the anti-forgery and session-type headers from the cookies about to be sent. It sits
// after the cookie manager and acts only on requests that list the "BearerAuth" descriptor and carry a
// cookie header: "x-csrf-token" = the ct0 cookie, and "x-guest-token" = the gt cookie when there is one,
// else "x-twitter-auth-type: OAuth2Session". Since it reads the cookie header that is actually sent, a ct0
// that the service renews is followed at once.

#include "murmel/http/interceptor.h"

namespace tarvix {

class HeaderAuth : public murmel::http::Interceptor {
 public:
  murmel::async::Task<murmel::http::RequestOptions> onRequest(murmel::http::RequestOptions options) override;
};

// The value of the first "name=value" piece of a "; "-separated cookie header whose name is exactly `name`;
// a value that itself holds "=" is cut there.
[[nodiscard]] std::optional<std::string> cookieValue(std::string_view cookieHeader, std::string_view name);

}  // namespace tarvix
