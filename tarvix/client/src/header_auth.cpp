/*
 * Adds authentication headers to an outgoing request from the cookie header it already carries.
 * The interceptor reads that header and the request's auth descriptors, and changes nothing unless
 * both the cookie header and the bearer scheme are present.
 */
#include "tarvix/client/header_auth.h"

#include <algorithm>

#include "tarvix/generated/auth/auth.h"

namespace tarvix {

std::optional<std::string> cookieValue(std::string_view header, std::string_view name) {
  while (true) {
    auto end = header.find("; ");
    std::string_view piece = header.substr(0, end);
    auto eq = piece.find('=');
    // The test for "=" matters for a bare piece: "ct0" alone would otherwise equal the name, since
    // substr with npos takes the whole piece.
    if (piece.substr(0, eq) == name && eq != std::string_view::npos) {
      std::string_view value = piece.substr(eq + 1);
      return std::string(value.substr(0, value.find('=')));
    }
    if (end == std::string_view::npos) return std::nullopt;
    header.remove_prefix(end + 2);
  }
}

murmel::async::Task<murmel::http::RequestOptions> HeaderAuth::onRequest(murmel::http::RequestOptions options) {
  auto cookie = options.headers.get("cookie");
  auto schemes = getAuthInfo(options, [](const AuthDescriptor& d) {
    auto type = d.find("type");
    return type != d.end() && type->second == "http";
  });
  bool bearer = std::any_of(schemes.begin(), schemes.end(), [](const AuthDescriptor& d) {
    auto name = d.find("name");
    return name != d.end() && name->second == "BearerAuth";
  });
  if (cookie && bearer) {
    // Without a ct0 cookie this header is left as it was, and the choice below is still made.
    if (auto csrf = cookieValue(*cookie, "ct0")) options.headers.set("x-csrf-token", *csrf);
    if (auto guest = cookieValue(*cookie, "gt")) {
      options.headers.set("x-guest-token", *guest);
    } else {
      options.headers.set("x-twitter-auth-type", "OAuth2Session");
    }
  }
  co_return options;
}

}  // namespace tarvix
