/*
 * Builds the requests of the generated operations and wraps a reply that fails to decode in a
 * request error. A GraphQL read fills its path with fillPath, packs its JSON texts with
 * graphqlQuery and hands both to readRequest, while a write hands its path and body text to
 * writeRequest. Both attach the standardSecurity list under kSecureKey, where the auth
 * interceptors look up which stored credentials to add. The requests are only prepared here and go
 * out later.
 */
#include "tarvix/generated/api/endpoint.h"

namespace tarvix {

namespace http = murmel::http;

// The list is built on the first call and shared by reference from then on. Each request gets its
// own copy, so changing one request's list leaves the others alone.
const AuthDescriptors& standardSecurity() {
  static const AuthDescriptors descriptors = [] {
    auto key = [](const char* name, const char* keyName, const char* where) {
      return AuthDescriptor{{"type", "apiKey"}, {"name", name}, {"keyName", keyName}, {"where", where}};
    };
    return AuthDescriptors{
        key("ClientLanguage", "x-twitter-client-language", "header"),
        key("CookieCt0", "ct0", ""),
        key("ActiveUser", "x-twitter-active-user", "header"),
        key("UserAgent", "user-agent", "header"),
        key("CookieAuthToken", "auth_token", ""),
        key("AuthType", "x-twitter-auth-type", "header"),
        key("CsrfToken", "x-csrf-token", "header"),
        key("GuestToken", "x-guest-token", "header"),
        AuthDescriptor{{"type", "http"}, {"scheme", "bearer"}, {"name", "BearerAuth"}},
    };
  }();
  return descriptors;
}

// The search resumes after the placeholder in the template, so text that was inserted is never
// searched again. With "a/b" for "{pathQueryId}" in "/graphql/{pathQueryId}/UserTweets", the match
// is at 9, "a%2Fb" is appended and the copy goes on from 9 + 13 = 22. An empty placeholder would
// match everywhere without advancing, so the loop skips it and the template comes back unchanged.
std::string fillPath(std::string_view pathTemplate, std::string_view placeholder, std::string_view value) {
  std::string encoded = http::percentEncode(value);
  std::string out;
  std::size_t start = 0;
  for (auto at = pathTemplate.find(placeholder); !placeholder.empty() && at != std::string_view::npos;
       at = pathTemplate.find(placeholder, start)) {
    out.append(pathTemplate.substr(start, at - start));
    out += encoded;
    start = at + placeholder.size();
  }
  out.append(pathTemplate.substr(start));
  return out;
}

http::QueryParameters graphqlQuery(std::string variables, std::string features, std::optional<std::string> fieldToggles) {
  http::QueryParameters query{{"variables", std::move(variables)}, {"features", std::move(features)}};
  // An absent value leaves the parameter out altogether instead of sending an empty one.
  if (fieldToggles) query.emplace_back("fieldToggles", std::move(*fieldToggles));
  return query;
}

http::RequestOptions readRequest(const http::HttpClient& dio, std::string path, http::QueryParameters query, ReadArgs args) {
  http::Options options;
  options.method = "GET";
  options.headers = std::move(args.headers);
  options.extra[kSecureKey] = standardSecurity();
  // This must run after the standard list is set, so that a caller's own "secure" entry replaces
  // it.
  for (auto& [name, value] : args.extra) options.extra[name] = std::move(value);
  options.validateStatus = std::move(args.validateStatus);
  http::RequestOptions request = dio.prepare(std::move(path), options);
  request.queryParameters = std::move(query);
  request.cancelToken = std::move(args.cancelToken);
  request.onSendProgress = std::move(args.onSendProgress);
  request.onReceiveProgress = std::move(args.onReceiveProgress);
  return request;
}

http::RequestOptions writeRequest(const http::HttpClient& dio, std::string path, std::string jsonBody) {
  http::Options options;
  options.method = "POST";
  options.extra[kSecureKey] = standardSecurity();
  options.contentType = "application/json";
  http::RequestOptions request = dio.prepare(std::move(path), options);
  request.body = http::Body::json(std::move(jsonBody));
  return request;
}

http::RequestError decodeFailure(const http::Response& response, const CodecError& error, std::string_view rootType) {
  // The error carries a copy of the reply and the codec error as its cause, so a catcher can still
  // read the raw body or rethrow the original.
  return http::RequestError(http::ErrorKind::unknown, response.requestOptions,
                            "reply does not decode as " + std::string(rootType) + ": " + error.text(),
                            std::make_shared<const http::Response>(response), std::make_exception_ptr(error));
}

}  // namespace tarvix
