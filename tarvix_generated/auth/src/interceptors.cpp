/*
 * Adds stored credentials to outgoing requests. Each onRequest picks the descriptors of its own
 * kind with getAuthInfo, looks their names up in its map and returns the request, changed or as it
 * came. A credential that is listed but not stored is passed over, while a descriptor lacking a
 * needed member raises AuthTypeError.
 */
#include "tarvix/generated/auth/interceptors.h"

namespace tarvix {

using murmel::http::RequestOptions;

namespace {

// The type is compared with its case, so "HTTP" does not match "http", and a descriptor without a
// type matches nothing.
bool isType(const AuthDescriptor& d, const char* type) {
  auto found = d.find("type");
  return found != d.end() && found->second == type;
}

// Only the descriptor's side is lower-cased, so `scheme` must be passed in lower case.
bool isHttpScheme(const AuthDescriptor& d, const char* scheme) {
  return isType(d, "http") && lowerMember(d, "scheme") == scheme;
}

// Sets "Authorization: Bearer <token>" from the first descriptor whose name has a stored token.
void setFirstBearer(RequestOptions& options, const AuthDescriptors& descriptors,
                    const std::map<std::string, std::string>& tokens) {
  for (const auto& descriptor : descriptors) {
    // A descriptor without a name throws only if it is reached; those after the first match are
    // not looked at.
    auto found = tokens.find(requireMember(descriptor, "name"));
    if (found != tokens.end()) {
      options.headers.set("Authorization", "Bearer " + found->second);
      return;
    }
  }
}

}  // namespace

murmel::async::Task<RequestOptions> OAuthInterceptor::onRequest(RequestOptions options) {
  // standardSecurity lists neither type, so this changes nothing on a request that carries just
  // the standard list.
  auto descriptors = getAuthInfo(options, [](const AuthDescriptor& d) { return isType(d, "oauth") || isType(d, "oauth2"); });
  setFirstBearer(options, descriptors, tokens);
  co_return options;
}

murmel::async::Task<RequestOptions> BasicAuthInterceptor::onRequest(RequestOptions options) {
  auto descriptors = getAuthInfo(options, [](const AuthDescriptor& d) { return isHttpScheme(d, "basic") || isType(d, "basic"); });
  for (const auto& descriptor : descriptors) {
    // Only checked: no basic credential is ever stored, so nothing is sent.
    (void)authInfo.count(requireMember(descriptor, "name"));
  }
  co_return options;
}

murmel::async::Task<RequestOptions> BearerAuthInterceptor::onRequest(RequestOptions options) {
  auto descriptors = getAuthInfo(options, [](const AuthDescriptor& d) { return isHttpScheme(d, "bearer"); });
  setFirstBearer(options, descriptors, tokens);
  co_return options;
}

murmel::async::Task<RequestOptions> ApiKeyAuthInterceptor::onRequest(RequestOptions options) {
  auto descriptors = getAuthInfo(options, [](const AuthDescriptor& d) { return isType(d, "apiKey"); });
  for (const auto& descriptor : descriptors) {
    // All three members are read before the lookup, so a malformed descriptor fails the request
    // even when no value is stored for it.
    const auto& name = requireMember(descriptor, "name");
    const auto& keyName = requireMember(descriptor, "keyName");
    const auto& where = requireMember(descriptor, "where");
    auto found = apiKeys.find(name);
    if (found == apiKeys.end()) continue;
    // Anything but "query" ends up as a header, including the empty "where" of the cookie
    // descriptors. Unlike the bearer case there is no early return: every stored key that is
    // listed gets applied.
    if (where == "query") {
      options.setQueryParameter(keyName, found->second);
    } else {
      options.headers.set(keyName, found->second);
    }
  }
  co_return options;
}

}  // namespace tarvix
