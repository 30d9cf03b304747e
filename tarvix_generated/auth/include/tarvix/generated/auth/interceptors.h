#pragma once
// The four generated auth interceptors. Each holds a map from credential name to credential, filled while
// the session client is built and only read afterwards. Credentials are secrets: nothing here has a text
// form or logs.

#include <map>
#include <string>

#include "tarvix/generated/auth/auth.h"

namespace tarvix {

// "oauth" / "oauth2" descriptors: "Authorization: Bearer <access token>" for the first stored one.
class OAuthInterceptor : public AuthInterceptor {
 public:
  std::map<std::string, std::string> tokens;
  murmel::async::Task<murmel::http::RequestOptions> onRequest(murmel::http::RequestOptions options) override;
};

struct BasicAuthInfo {
  std::string username;
  std::string password;
};

// "http"/"basic" descriptors. Nothing in this client stores basic credentials, and none are ever sent.
class BasicAuthInterceptor : public AuthInterceptor {
 public:
  std::map<std::string, BasicAuthInfo> authInfo;
  murmel::async::Task<murmel::http::RequestOptions> onRequest(murmel::http::RequestOptions options) override;
};

// "http"/"bearer" descriptors: "Authorization: Bearer <token>" for the first stored one.
class BearerAuthInterceptor : public AuthInterceptor {
 public:
  std::map<std::string, std::string> tokens;
  murmel::async::Task<murmel::http::RequestOptions> onRequest(murmel::http::RequestOptions options) override;
};

// "apiKey" descriptors: the stored value as the header (or, for "where" = "query", the query parameter)
// named by "keyName". Descriptors without a stored value add nothing.
class ApiKeyAuthInterceptor : public AuthInterceptor {
 public:
  std::map<std::string, std::string> apiKeys;
  murmel::async::Task<murmel::http::RequestOptions> onRequest(murmel::http::RequestOptions options) override;
};

}  // namespace tarvix
