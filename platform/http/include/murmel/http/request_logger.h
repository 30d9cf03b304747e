#pragma once
// Logs each request as "--> METHOD url" and each reply as "<-- METHOD status text (N ms) url" at level fine
// on the logger "RequestLogger". It writes no headers, no bodies and no error texts, so cookies and tokens
// never reach the log.

#include <string>

#include "murmel/async/clock.h"
#include "murmel/http/interceptor.h"

namespace murmel::http {

class RequestLogger : public Interceptor {
 public:
  static constexpr const char* kStartKey = "logger.start";

  explicit RequestLogger(std::string loggerName = "RequestLogger", async::Clock* clock = nullptr)
      : loggerName_(std::move(loggerName)), clock_(clock) {}

  async::Task<RequestOptions> onRequest(RequestOptions options) override;
  async::Task<Response> onResponse(Response response) override;
  async::Task<std::optional<Response>> onError(RequestError error) override;

 private:
  void logReply(const Response& response) const;
  [[nodiscard]] async::Clock& clock() const { return clock_ ? *clock_ : async::defaultClock(); }

  std::string loggerName_;
  async::Clock* clock_;
};

}  // namespace murmel::http
