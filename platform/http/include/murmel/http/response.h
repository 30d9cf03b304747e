#pragma once
// A reply as the client hands it back: status, headers, the body bytes and how it was reached.

#include <memory>
#include <string>
#include <vector>

#include "murmel/http/headers.h"
#include "murmel/http/options.h"

namespace murmel::http {

struct RedirectRecord {
  int statusCode = 0;
  std::string method;    // the method of the next hop
  std::string location;  // absolute URL of the next hop
};

struct Response {
  int statusCode = 0;  // 0: no status
  std::string statusMessage;
  // Shared, never changed after the reply arrived: records that keep the headers compare them by identity.
  std::shared_ptr<const Headers> headers = std::make_shared<const Headers>();
  std::string body;
  // The options of the request as sent (after the request interceptors).
  RequestOptions requestOptions;
  bool isRedirect = false;  // true when redirects were followed to get here
  std::vector<RedirectRecord> redirects;
  Extra extra;
  std::string realUri;  // the URL the body came from (after redirects)

  // True for an empty body and for the JSON literal null (surrounding white space ignored).
  [[nodiscard]] bool bodyIsNull() const;
};

}  // namespace murmel::http
