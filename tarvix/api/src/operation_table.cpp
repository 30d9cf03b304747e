/*
 * Turns operation table entries into what a call sends, and turns replies with service errors into
 * exceptions or text. A read goes through readOperation and then mergeVariables, while a write
 * needs only readQueryId. On the way back, requireData and replyFailure build a RequestError that
 * holds the reply, and serviceMessage later gets the service's words out of that same reply.
 */
#include "tarvix/api/operation_table.h"

#include <boost/json/serialize.hpp>
#include <simdjson.h>

#include "tarvix/operations/replies.h"
#include "tarvix/records/rate_limited.h"
#include "tarvix/runtime/reply_parse.h"

namespace tarvix::api {

namespace http = murmel::http;

std::string readQueryId(const OperationTable& table, std::string_view name) {
  const auto* entry = table.if_contains(name);
  if (!entry || !entry->is_object()) {
    throw OperationTableError("the operation table has no operation " + std::string(name));
  }
  const auto* queryId = entry->as_object().if_contains("queryId");
  if (!queryId || !queryId->is_string()) {
    throw OperationTableError("the queryId of " + std::string(name) + " is not a text");
  }
  return std::string(queryId->as_string());
}

Operation readOperation(const OperationTable& table, std::string_view name) {
  Operation operation;
  operation.queryId = readQueryId(table, name);
  // at() and as_object() cannot fail here, because readQueryId has already thrown for a missing
  // entry or one that is not an object. Keep that call first.
  const auto& object = table.at(name).as_object();
  // A read sends the table's variables with its own written over them: without them it cannot be sent.
  const auto* variables = object.if_contains("variables");
  if (!variables || !variables->is_object()) {
    throw OperationTableError("the variables of " + std::string(name) + " are not an object");
  }
  operation.variables = variables->as_object();
  const auto* features = object.if_contains("features");
  operation.features = features ? boost::json::serialize(*features) : std::string("null");
  return operation;
}

std::string mergeVariables(const Operation& operation, const boost::json::object& call) {
  // Works on a copy, as the entry must stay unchanged. The merge is shallow:
  // {"count":20,"lang":"en"} with {"count":40} gives {"count":40,"lang":"en"}, but a nested object
  // in the call replaces the table's whole object.
  boost::json::object merged = operation.variables;
  for (const auto& [key, value] : call) merged[key] = value;
  return boost::json::serialize(merged);
}

// An error without a message still shows as "error", so its code is not lost: message "A" with
// code 1 and a bare code 2 give "A (1); error (2)".
std::string serviceErrorText(const std::vector<ServiceError>& errors) {
  std::string text;
  for (const auto& error : errors) {
    if (!text.empty()) text += "; ";
    text += error.message.value_or("error");
    if (error.code) text += " (" + std::to_string(*error.code) + ")";
  }
  return text;
}

// An exception_ptr can be examined only by rethrowing it. The reply pointer is copied out of the
// handler, so the body stays alive while it is parsed afterwards. Unlike serviceErrorText, this
// leaves out codes and skips errors with no message.
std::string serviceMessage(const std::exception_ptr& failure) {
  if (!failure) return {};
  std::shared_ptr<const http::Response> reply;
  try {
    std::rethrow_exception(failure);
  } catch (const RateLimitedError& notice) {
    return notice.serviceText();  // a page that carried the rate-limit notice in place of its tweets
  } catch (const http::RequestError& error) {
    reply = error.response();
  } catch (...) {
    return {};
  }
  if (!reply) return {};
  std::string text;
  for (const auto& error : replyErrors(reply->body)) {
    if (!error.message || error.message->empty()) continue;
    if (!text.empty()) text += '\n';
    text += *error.message;
  }
  return text;
}

bool hasServiceErrors(const http::Response& reply) { return !replyErrors(reply.body).empty(); }

http::RequestError replyFailure(const http::Response& reply, std::string_view what) {
  std::string message(what);
  const std::string errors = serviceErrorText(replyErrors(reply.body));
  if (!errors.empty()) message += ": " + errors;
  // The reply is copied into shared ownership, so the exception can outlive the caller's response.
  return http::RequestError(http::ErrorKind::unknown, reply.requestOptions, std::move(message),
                            std::make_shared<const http::Response>(reply));
}

void requireData(const http::Response& reply) {
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  simdjson::dom::element data;
  simdjson::dom::object fields;
  // The simdjson calls return an error code that is zero on success, hence the negations, and each
  // step runs only if the one before it succeeded. {"data":null} and {"data":{}} both count as no
  // data; {"data":{"user":{}}} passes.
  const bool hasData = !codec::parseReply(parser, reply.body, root) && root.is_object() &&
                       !root.get_object().at_key("data").get(data) && !data.get_object().get(fields) &&
                       fields.size() > 0;
  if (!hasData) throw replyFailure(reply, "the reply carries no data");
  // The result the operation asked for is missing and the service says why: that is its answer.
  if (hasServiceErrors(reply)) throw replyFailure(reply, "the service sent errors and no result");
}

}  // namespace tarvix::api
