#pragma once
// Reading the operation table ("queryId", "variables" and "features" per GraphQL operation) for one
// call, and the failures the wrapper adds to those of the HTTP client.
//
// Every call merges its own variables into a copy of the table's: the table is shared by every group of
// a session and by calls in flight, and is never written.

#include <boost/json/object.hpp>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "murmel/http/error.h"
#include "tarvix/model/models.h"

namespace tarvix {

// Operation name → {"queryId": text, "variables": object, "features": any JSON}.
using OperationTable = boost::json::object;

// An operation missing from the table, a "queryId" that is not a text, or a read's "variables" that are
// missing or not an object. The call fails before anything is sent.
struct OperationTableError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace api {

// One table entry, as a call reads it.
struct Operation {
  std::string queryId;
  boost::json::object variables;
  std::string features;           // the JSON text of "features"; "null" when the entry has none
};

// A read's entry: its "queryId", "variables" and "features". Throws OperationTableError.
[[nodiscard]] Operation readOperation(const OperationTable& table, std::string_view name);
// A write's path id, the only member a write reads. Throws OperationTableError.
[[nodiscard]] std::string readQueryId(const OperationTable& table, std::string_view name);

// The JSON text of the entry's variables with every variable of the call written over them.
[[nodiscard]] std::string mergeVariables(const Operation& operation, const boost::json::object& call);

// A reply that cannot be taken as the answer asked for: the request error of kind unknown carrying the
// reply, with `what` and the service's error messages (when the body has any) in its message.
[[nodiscard]] murmel::http::RequestError replyFailure(const murmel::http::Response& reply, std::string_view what);

// For a reply whose result came out empty: fails with replyFailure when the body holds no "data", a
// null or empty one, or carries "errors" (the service's codes and messages end up in the failure). An
// answer of errors decodes like an empty page, and must not be shown as one.
void requireData(const murmel::http::Response& reply);

// Whether the reply's body carries a non-empty "errors" list.
[[nodiscard]] bool hasServiceErrors(const murmel::http::Response& reply);

// The service's own words for a failed request: the messages of the "errors" its reply carried, one per
// line, or the words of the rate-limit notice a page carried (RateLimitedError); "" when the failure
// carries no reply or the reply no message.
[[nodiscard]] std::string serviceMessage(const std::exception_ptr& failure);

// The messages and codes of a reply's "errors", as one line ("" when there are none).
[[nodiscard]] std::string serviceErrorText(const std::vector<ServiceError>& errors);

}  // namespace api
}  // namespace tarvix
