#pragma once
// Sends a failed request again through its client: after a reply whose status is in the retry list (or
// that has no status), and after a failure without a reply (time-out, connection); never after a
// cancellation. Waits before each retry on the injectable clock. The attempt count travels in the request's
// extra map, so a retry that fails again is retried by the same rules until the attempts are used up.

#include <memory>
#include <set>
#include <vector>

#include "murmel/async/clock.h"
#include "murmel/http/interceptor.h"

namespace murmel::http {

class HttpClient;

// The standard policy: 3 retries, waiting 1 s, 2 s and 3 s, for these statuses.
struct RetryPolicy {
  int retries = 3;
  std::vector<Duration> delays{Duration(1000), Duration(2000), Duration(3000)};  // the last one repeats
  std::set<int> statuses{408, 429, 440, 460, 499, 500, 502, 503, 504, 520,
                         521, 522, 523, 524, 525, 527, 598, 599};
};

class RetryInterceptor : public Interceptor {
 public:
  using Policy = RetryPolicy;

  static constexpr const char* kAttemptKey = "retry.attempt";

  // `client` is the client this interceptor sits in; it is held weakly.
  explicit RetryInterceptor(std::weak_ptr<HttpClient> client, Policy policy = {}, async::Clock* clock = nullptr);

  [[nodiscard]] bool shouldRetry(const RequestError& error) const;

  async::Task<std::optional<Response>> onError(RequestError error) override;

 private:
  std::weak_ptr<HttpClient> client_;
  Policy policy_;
  async::Clock* clock_;
};

}  // namespace murmel::http
