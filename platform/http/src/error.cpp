/*
 * Builds the one error type that failed requests are reported with, and turns foreign exceptions
 * into it. asRequestError is the way in for an exception of unknown type, and kindName supplies
 * the label in the error's text.
 */
#include "murmel/http/error.h"


#include "murmel/ascii/ascii.h"
#include "murmel/async/crash.h"

namespace murmel::http {

bool Response::bodyIsNull() const {
  const std::string_view text = ascii::trim(body);
  return text.empty() || text == "null";
}

std::string_view kindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::status: return "status";
    case ErrorKind::timeout: return "timeout";
    case ErrorKind::connection: return "connection";
    case ErrorKind::tls: return "tls";
    case ErrorKind::cancel: return "cancel";
    case ErrorKind::unknown: return "unknown";
  }
  // Reached when the value matches no enumerator, which a cast from an integer can produce.
  return "unknown";
}

// The text is built from the members because the message parameter has been moved from by then.
// Members initialise in declaration order, so text_ must be declared after kind_ and message_.
RequestError::RequestError(ErrorKind kind, RequestOptions requestOptions, std::string message,
                           std::shared_ptr<const Response> response, std::exception_ptr cause)
    : kind_(kind),
      requestOptions_(std::make_shared<const RequestOptions>(std::move(requestOptions))),
      message_(std::move(message)),
      response_(std::move(response)),
      cause_(std::move(cause)),
      text_("RequestError [" + std::string(kindName(kind_)) + "]: " + message_) {}

// A RequestError comes back as it was, with its own options and response, and the arguments here
// are ignored. Other exceptions become unknown errors that keep the original as their cause. The
// pointer must not be null, since rethrowing a null one is undefined.
RequestError asRequestError(std::exception_ptr error, const RequestOptions& options,
                            std::shared_ptr<const Response> response) {
  try {
    std::rethrow_exception(error);
  } catch (const RequestError& requestError) {
    return requestError;
  } catch (...) {
    return RequestError(ErrorKind::unknown, options, async::describe(error), std::move(response), error);
  }
}

}  // namespace murmel::http
