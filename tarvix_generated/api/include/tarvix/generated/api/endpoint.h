#pragma once
// The one recipe every generated operation follows: fill the path template, build the request with the
// nine auth descriptors, send it through the session HTTP client, decode the body through the registry
// into the operation's root model, and hand back a typed reply.
//
//   auto options = tarvix::readRequest(*dio, tarvix::fillPath("/graphql/{pathQueryId}/UserTweets",
//                                      "{pathQueryId}", queryId), tarvix::graphqlQuery(variables, features), {});
//   tarvix::TypedResponse<UserTweetsResponse> reply =
//       co_await tarvix::sendAndDecode<UserTweetsResponse>(dio, serializers, std::move(options));
//
// A body that does not decode fails as RequestError of kind unknown carrying the raw reply and the codec
// error as its cause; a body that is empty or JSON null gives absent data.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "murmel/async/task.h"
#include "murmel/async/worker_pool.h"
#include "murmel/http/client.h"
#include "tarvix/generated/auth/auth.h"
#include "tarvix/runtime/serializers.h"

namespace tarvix {

// The nine descriptors every operation lists: ClientLanguage, CookieCt0, ActiveUser, UserAgent,
// CookieAuthToken, AuthType, CsrfToken, GuestToken (API keys) and BearerAuth.
[[nodiscard]] const AuthDescriptors& standardSecurity();

// `pathTemplate` with every `placeholder` replaced by `value` percent-encoded as one path segment.
[[nodiscard]] std::string fillPath(std::string_view pathTemplate, std::string_view placeholder, std::string_view value);

// "variables", "features" and, when given, "fieldToggles", as they are (the client encodes them).
[[nodiscard]] murmel::http::QueryParameters graphqlQuery(std::string variables, std::string features,
                                                         std::optional<std::string> fieldToggles = std::nullopt);

// What a caller may add to a read.
struct ReadArgs {
  std::shared_ptr<murmel::http::CancelToken> cancelToken;
  murmel::http::Headers headers;
  murmel::http::Extra extra;  // a "secure" entry here replaces the descriptor list
  murmel::http::ValidateStatus validateStatus;
  murmel::http::Progress onSendProgress;
  murmel::http::Progress onReceiveProgress;
};

// A GET of `path` (relative to the client's base URL) with the descriptors, the caller's headers and
// extra entries, and `query`.
[[nodiscard]] murmel::http::RequestOptions readRequest(const murmel::http::HttpClient& dio, std::string path,
                                                       murmel::http::QueryParameters query, ReadArgs args);

// A POST of `path` with a JSON body and the descriptors.
[[nodiscard]] murmel::http::RequestOptions writeRequest(const murmel::http::HttpClient& dio, std::string path,
                                                        std::string jsonBody);

template <class T>
struct TypedResponse {
  std::optional<T> data;           // absent for an empty or null body
  murmel::http::Response response;  // status, headers, redirects, request options of the raw reply
};

// The failure of a body that does not decode: kind unknown, the raw reply, the codec error as cause.
[[nodiscard]] murmel::http::RequestError decodeFailure(const murmel::http::Response& response, const CodecError& error,
                                                       std::string_view rootType);

// `page`: the reply is a timeline page read for its tweet records only (Serializers::decodePage).
template <class T>
murmel::async::Task<TypedResponse<T>> sendAndDecode(std::shared_ptr<murmel::http::HttpClient> dio,
                                                    const Serializers& serializers,
                                                    murmel::http::RequestOptions options, bool page = false) {
  murmel::http::Response response = co_await dio->fetch(std::move(options));
  TypedResponse<T> typed;
  if (!response.bodyIsNull()) {
    // Large pages decode on a worker; the registry is immutable and safe to share.
    const Serializers* registry = &serializers;
    auto body = std::make_shared<const std::string>(response.body);
    // Named first: GCC 12 destroys a lambda temporary of a co_await expression twice when an exception
    // follows.
    auto decoding = murmel::async::WorkerPool::shared().run(
        [registry, body, page] { return page ? registry->decodePage<T>(*body) : registry->decode<T>(*body); });
    Result<T> decoded = co_await std::move(decoding);
    if (!decoded.ok()) throw decodeFailure(response, decoded.error(), Codec<T>::name);
    typed.data.emplace(std::move(decoded).value());
  }
  typed.response = std::move(response);
  co_return typed;
}

// Encodes `request` as the JSON body of a write; a value that cannot be encoded fails as RequestError of
// kind unknown before anything is sent.
template <class Req>
[[nodiscard]] murmel::http::RequestOptions writeRequestFor(const murmel::http::HttpClient& dio, std::string path,
                                                           const Serializers& serializers, const Req& request) {
  std::string body;
  try {
    body = serializers.encode(request);
  } catch (...) {
    auto options = writeRequest(dio, std::move(path), {});
    throw murmel::http::asRequestError(std::current_exception(), options);
  }
  return writeRequest(dio, std::move(path), std::move(body));
}

}  // namespace tarvix
