#pragma once
// One HTTP exchange over libsoup, without redirects, interceptors or status checks.

#include <string>

#include "murmel/async/clock.h"
#include "murmel/async/task.h"
#include "murmel/http/headers.h"
#include "murmel/http/options.h"

typedef struct _SoupSession SoupSession;

namespace murmel::http::transport {

struct RawReply {
  int status = 0;
  std::string reason;
  Headers headers;
  std::string body;
};

// Sends `options` as it stands. Fails with RequestError (timeout, connection, cancel or unknown).
// `session` must stay alive until the task ends.
[[nodiscard]] async::Task<RawReply> send(SoupSession* session, RequestOptions options, async::Clock& clock);

[[nodiscard]] SoupSession* newSession();

}  // namespace murmel::http::transport
