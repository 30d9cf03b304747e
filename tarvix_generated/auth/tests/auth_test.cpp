// The generated auth interceptors: what each adds for the descriptors a request lists.

#include <gtest/gtest.h>

#include "tarvix/generated/auth/interceptors.h"
#include "murmel/testing/main_loop.h"

namespace tarvix {
namespace {

using murmel::http::RequestOptions;
using murmel::testing::runSync;

AuthDescriptor apiKey(const char* name, const char* keyName, const char* where) {
  return {{"type", "apiKey"}, {"name", name}, {"keyName", keyName}, {"where", where}};
}
const AuthDescriptor kBearer{{"type", "http"}, {"scheme", "bearer"}, {"name", "BearerAuth"}};

// The list has to go in as AuthDescriptors itself, because getAuthInfo accepts no other type.
RequestOptions withSecure(AuthDescriptors descriptors) {
  RequestOptions options;
  options.extra[kSecureKey] = std::move(descriptors);
  return options;
}

// Covers an empty token map, two descriptors with stored tokens, and a request without a "secure"
// entry, which counts as an empty list and not as an error.
TEST(BearerAuthInterceptor, SetsAuthorizationFromTheFirstStoredToken) {
  BearerAuthInterceptor bearer;
  EXPECT_FALSE(runSync(bearer.onRequest(withSecure({kBearer}))).headers.contains("Authorization"));

  bearer.tokens["BearerAuth"] = "tok";
  // Its token is stored, but the upper-case type keeps it from being selected, so "tok" is the
  // only candidate below.
  AuthDescriptor otherBearer{{"type", "HTTP"}, {"scheme", "Bearer"}, {"name", "Other"}};
  bearer.tokens["Other"] = "other";
  auto options = runSync(bearer.onRequest(withSecure({kBearer, otherBearer})));
  EXPECT_EQ(options.headers.get("authorization"), "Bearer tok");
  // A scheme is compared without case, the type exactly.
  EXPECT_FALSE(runSync(bearer.onRequest(withSecure({otherBearer}))).headers.contains("Authorization"));
  EXPECT_FALSE(runSync(bearer.onRequest(RequestOptions{})).headers.contains("Authorization"));
}

// Mixes descriptors that should add something with two that should not: one has no stored value
// and one is of another type. Comparing the complete header and query lists makes any extra entry
// fail the test.
TEST(ApiKeyAuthInterceptor, SetsStoredKeysAsHeadersOrQueryParameters) {
  ApiKeyAuthInterceptor keys;
  keys.apiKeys = {{"UserAgent", "ua"}, {"ClientLanguage", "en"}, {"Query", "q1"}};
  auto options = runSync(keys.onRequest(withSecure({
      apiKey("ClientLanguage", "x-twitter-client-language", "header"),
      apiKey("CookieCt0", "ct0", ""),  // nothing stored under it
      apiKey("UserAgent", "user-agent", "header"),
      apiKey("Query", "key", "query"),
      kBearer,
  })));
  EXPECT_EQ(options.headers.entries(), (murmel::http::Headers{{"x-twitter-client-language", "en"}, {"user-agent", "ua"}}.entries()));
  EXPECT_EQ(options.queryParameters, (murmel::http::QueryParameters{{"key", "q1"}}));
}

TEST(AuthInterceptors, MalformedDescriptorsFailTheRequest) {
  ApiKeyAuthInterceptor keys;
  AuthDescriptor noKeyName{{"type", "apiKey"}, {"name", "UserAgent"}, {"where", "header"}};
  // No key is stored here, and the request still fails, because the members are required before
  // the lookup.
  EXPECT_THROW(runSync(keys.onRequest(withSecure({noKeyName}))), AuthTypeError);

  BasicAuthInterceptor basic;
  // The missing name is an error even though basic credentials are never sent.
  EXPECT_THROW(runSync(basic.onRequest(withSecure({{{"type", "basic"}}}))), AuthTypeError);

  RequestOptions wrongType;
  // A string under the "secure" key must raise the auth error and not be taken for an absent list.
  wrongType.extra[kSecureKey] = std::string("not a list");
  BearerAuthInterceptor bearer;
  EXPECT_THROW(runSync(bearer.onRequest(wrongType)), AuthTypeError);
}

// Both interceptors get the same two descriptors, so each also has to ignore the other's kind.
TEST(AuthInterceptors, OAuthAndBasicAddNothingWithoutCredentials) {
  OAuthInterceptor oauth;
  BasicAuthInterceptor basic;
  AuthDescriptors descriptors{{{"type", "oauth2"}, {"name", "OAuth"}}, {{"type", "http"}, {"scheme", "basic"}, {"name", "Basic"}}};
  EXPECT_TRUE(runSync(oauth.onRequest(withSecure(descriptors))).headers.empty());
  // Even with a matching credential stored, the basic interceptor must leave the headers empty.
  basic.authInfo["Basic"] = BasicAuthInfo{"user", "pass"};
  EXPECT_TRUE(runSync(basic.onRequest(withSecure(descriptors))).headers.empty());
  // The same interceptor now finds a token under the descriptor's name, so the earlier empty
  // result came from the missing token and not from an unmatched type.
  oauth.tokens["OAuth"] = "access";
  EXPECT_EQ(runSync(oauth.onRequest(withSecure(descriptors))).headers.get("Authorization"), "Bearer access");
}

}  // namespace
}  // namespace tarvix
