#pragma once
// One step of a client's interceptor chain. Requests pass every interceptor in the order they were added,
// then replies pass them in the same order; a failed request passes their error step in that order.
//
// A step that throws rejects the request: a RequestError passes on as it is, anything else becomes a
// RequestError of kind unknown carrying it as the cause.

#include <optional>

#include "murmel/async/task.h"
#include "murmel/http/error.h"
#include "murmel/http/options.h"
#include "murmel/http/response.h"

namespace murmel::http {

class Interceptor {
 public:
  virtual ~Interceptor() = default;

  // Returns the options to send (changed or not).
  [[nodiscard]] virtual async::Task<RequestOptions> onRequest(RequestOptions options);
  // Returns the reply to hand on (changed or not).
  [[nodiscard]] virtual async::Task<Response> onResponse(Response response);
  // Returns a reply to end the request with that reply instead of the error (the remaining error steps are
  // skipped), or nothing to hand the error on.
  [[nodiscard]] virtual async::Task<std::optional<Response>> onError(RequestError error);
  // Between two hops of a followed redirect: `hop` is the redirect reply, `next` the request about to go to
  // its location. Synchronous; the cookie manager keeps the hop's cookies and picks the next hop's here.
  virtual void onRedirect(const Response& hop, RequestOptions& next);
};

}  // namespace murmel::http
