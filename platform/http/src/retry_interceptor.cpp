/*
 * Sends a failed request again through its client, after a wait, until the policy's retries run
 * out. onError reads the attempt count from the request's extra map, raises it on a copy and
 * fetches that copy, so the count follows the request and the interceptor itself keeps none.
 * Returning nullopt means no replacement reply is offered for the error.
 */
#include "murmel/http/retry_interceptor.h"

#include <any>

#include "murmel/async/delay.h"
#include "murmel/http/client.h"
#include "murmel/http/url.h"
#include "murmel/log/logger.h"

namespace murmel::http {

namespace {

int attemptOf(const RequestOptions& options) {
  auto found = options.extra.find(RetryInterceptor::kAttemptKey);
  // A request without a count has not been retried yet.
  if (found == options.extra.end()) return 0;
  const int* attempt = std::any_cast<int>(&found->second);
  return attempt ? *attempt : 0;
}

}  // namespace

// The client holds its interceptors, so a strong pointer back would form a cycle and neither would
// be freed.
RetryInterceptor::RetryInterceptor(std::weak_ptr<HttpClient> client, Policy policy, async::Clock* clock)
    : client_(std::move(client)), policy_(std::move(policy)), clock_(clock) {}

bool RetryInterceptor::shouldRetry(const RequestError& error) const {
  // Every failure without a reply is tried again; a request its caller cancelled never is.
  switch (error.kind()) {
    case ErrorKind::status: {
      int status = error.response() ? error.response()->statusCode : 0;
      return status == 0 || policy_.statuses.contains(status);
    }
    case ErrorKind::cancel: return false;
    case ErrorKind::timeout:
    case ErrorKind::connection:
    case ErrorKind::tls:
    case ErrorKind::unknown: return true;
  }
  return false;
}

async::Task<std::optional<Response>> RetryInterceptor::onError(RequestError error) {
  int attempt = attemptOf(error.requestOptions());
  auto client = client_.lock();
  // With retries at 2, counts 0 and 1 lead to another try and count 2 gives up.
  if (!client || attempt >= policy_.retries || !shouldRetry(error)) co_return std::nullopt;

  // The last delay serves for the attempts beyond the list: with 100 and 500 ms, counts 0, 1 and 2
  // wait 100, 500 and 500. The empty case must be handled first, because size() - 1 would wrap
  // around.
  Duration wait = policy_.delays.empty() ? Duration(0)
                                         : policy_.delays[std::min<std::size_t>(attempt, policy_.delays.size() - 1)];
  RequestOptions again = error.requestOptions();
  again.extra[kAttemptKey] = attempt + 1;
  log::Logger::get("RetryInterceptor")
      .info("retrying " + again.method + " " + withoutQuery(again.uri()) + " (attempt " + std::to_string(attempt + 1) +
            "/" + std::to_string(policy_.retries) + ", wait " + std::to_string(wait.count()) + " ms, " +
            std::string(kindName(error.kind())) +
            (error.response() ? " " + std::to_string(error.response()->statusCode) : std::string()) + ")");
  async::Clock& clock = clock_ ? *clock_ : client->clock();
  co_await async::delay(wait, clock);
  // The caller may have cancelled during the wait, so the token is checked once more before
  // anything is sent.
  if (again.cancelToken && again.cancelToken->cancelled()) co_return std::nullopt;
  // The whole chain runs again, so the retry carries fresh cookies and credentials.
  co_return co_await client->fetch(std::move(again));
}

}  // namespace murmel::http
