/*
 * Logs a line when a request starts and another when its reply arrives, with the time between. The
 * start time travels in the request's extra map and is read back from the options the response
 * carries, so the logger keeps no table of open requests.
 */
#include "murmel/http/request_logger.h"

#include <any>

#include "murmel/log/logger.h"

namespace murmel::http {

async::Task<RequestOptions> RequestLogger::onRequest(RequestOptions options) {
  // Overwrites a start time left by an earlier attempt, so a retried request is timed from its own
  // start.
  options.extra[kStartKey] = clock().now();
  log::Logger::get(loggerName_).fine("--> " + options.method + " " + options.uri());
  co_return options;
}

void RequestLogger::logReply(const Response& response) const {
  const auto& options = response.requestOptions;
  std::string elapsed = "?";
  if (auto found = options.extra.find(kStartKey); found != options.extra.end()) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, and the time
    // then shows as "?".
    if (const auto* start = std::any_cast<async::TimePoint>(&found->second)) {
      elapsed = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(clock().now() - *start).count());
    }
  }
  log::Logger::get(loggerName_)
      .fine("<-- " + options.method + " " + std::to_string(response.statusCode) + " " + response.statusMessage + " (" +
            elapsed + " ms) " + response.realUri);
}

async::Task<Response> RequestLogger::onResponse(Response response) {
  logReply(response);
  co_return response;
}

async::Task<std::optional<Response>> RequestLogger::onError(RequestError error) {
  // A refused status is still a reply: its status line is logged, the error itself is not.
  if (error.response() && error.response()->statusCode != 0) logReply(*error.response());
  co_return std::nullopt;
}

}  // namespace murmel::http
