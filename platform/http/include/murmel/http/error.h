#pragma once
// The one failure type of the client. Its kind tells what went wrong; a status failure carries the reply,
// and so does any failure that happened after a reply arrived. The text never holds header values or
// bodies, so it is safe for logs.

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "murmel/http/options.h"
#include "murmel/http/response.h"

namespace murmel::http {

enum class ErrorKind {
  status,      // the status check refused the reply
  timeout,     // connecting or waiting for reply data took longer than the time-out
  connection,  // name resolution, connecting, or the connection broke (a reply cut short included)
  tls,         // the TLS handshake failed or the certificate was refused: trying again will not help
  cancel,      // a cancel token or the owner of the request stopped it
  unknown,     // anything else: an interceptor or progress callback failed, a reply did not decode or was
               // too large, too many redirects ...
};

[[nodiscard]] std::string_view kindName(ErrorKind kind);

class RequestError : public std::exception {
 public:
  RequestError(ErrorKind kind, RequestOptions requestOptions, std::string message,
               std::shared_ptr<const Response> response = nullptr, std::exception_ptr cause = nullptr);

  [[nodiscard]] ErrorKind kind() const noexcept { return kind_; }
  [[nodiscard]] const RequestOptions& requestOptions() const noexcept { return *requestOptions_; }
  // The reply, when there was one.
  [[nodiscard]] const std::shared_ptr<const Response>& response() const noexcept { return response_; }
  [[nodiscard]] const std::string& message() const noexcept { return message_; }
  // What caused it (an interceptor's or a decoder's exception), when there is one.
  [[nodiscard]] const std::exception_ptr& cause() const noexcept { return cause_; }
  // "RequestError [kind]: message"
  [[nodiscard]] const char* what() const noexcept override { return text_.c_str(); }

 private:
  ErrorKind kind_;
  std::shared_ptr<const RequestOptions> requestOptions_;
  std::string message_;
  std::shared_ptr<const Response> response_;
  std::exception_ptr cause_;
  std::string text_;
};

// `error` as a RequestError: itself when it is one, else kind unknown with `error` as the cause.
[[nodiscard]] RequestError asRequestError(std::exception_ptr error, const RequestOptions& options,
                                          std::shared_ptr<const Response> response = nullptr);

}  // namespace murmel::http
