/*
 * The default hooks pass requests and replies through unchanged, offer no replacement reply for an
 * error, and ignore redirects.
 */
#include "murmel/http/interceptor.h"

namespace murmel::http {

async::Task<RequestOptions> Interceptor::onRequest(RequestOptions options) { co_return options; }

async::Task<Response> Interceptor::onResponse(Response response) { co_return response; }

async::Task<std::optional<Response>> Interceptor::onError(RequestError) { co_return std::nullopt; }

void Interceptor::onRedirect(const Response&, RequestOptions&) {}

}  // namespace murmel::http
