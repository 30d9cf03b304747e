/*
 * Builds the rate-limit error, taking the request options from the reply, or default ones without
 * a reply.
 */
#include "tarvix/records/rate_limited.h"

namespace tarvix {

namespace {

murmel::http::RequestOptions optionsOf(const std::shared_ptr<const murmel::http::Response>& reply) {
  return reply ? reply->requestOptions : murmel::http::RequestOptions{};
}

}  // namespace

// The reply is copied, not moved: optionsOf(reply) reads it in the same argument list, whose
// evaluation order is unspecified.
RateLimitedError::RateLimitedError(std::shared_ptr<const murmel::http::Response> reply, std::string serviceText)
    : RequestError(murmel::http::ErrorKind::unknown, optionsOf(reply),
                   "the service sent its rate-limit notice in place of the page", reply),
      serviceText_(std::move(serviceText)) {}

}  // namespace tarvix
