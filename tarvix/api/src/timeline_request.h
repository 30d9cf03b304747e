#pragma once
// The common steps of the wrapper's GraphQL calls: read the operation from the table, merge the call's
// variables into a copy of the table's, send, tell a refusal by the service from a reply that does not
// decode, check the reply and convert the page.

#include <memory>
#include <optional>
#include <string>

#include "murmel/async/task.h"
#include "tarvix/api/operation_table.h"
#include "tarvix/api_util/api_util.h"
#include "tarvix/generated/endpoints/read_apis.h"

namespace tarvix::api {

template <class Api, class Root>
using Query = ReplyTask<Root> (Api::*)(GraphqlArgs) const;

template <class Root>
using Pick = const Timeline* (*)(const Root&);

// Awaits `sending`. A reply that does not decode because the service sent its errors in place of the
// answer fails with those errors in its message (the reply stays attached, so its codes can be read).
template <class Root>
murmel::async::Task<TypedResponse<Root>> refusedAsService(murmel::async::Task<TypedResponse<Root>> sending,
                                                          std::string operation) {
  std::optional<murmel::http::RequestError> refused;
  try {
    co_return co_await std::move(sending);
  } catch (const murmel::http::RequestError& error) {
    if (error.kind() != murmel::http::ErrorKind::unknown || !error.response() || !hasServiceErrors(*error.response())) {
      throw;
    }
    refused.emplace(replyFailure(*error.response(), "the service refused " + operation));
  }
  throw *refused;
}

// Sends `operation` with the table's id and features and the merged variables; `page` decodes the reply
// for its tweet records only (GraphqlArgs::page).
template <class Api, class Root>
murmel::async::Task<TypedResponse<Root>> query(std::shared_ptr<const OperationTable> table, Api api,
                                               std::string operation, boost::json::object variables,
                                               Query<Api, Root> call, bool page = false) {
  Operation entry = readOperation(*table, operation);
  GraphqlArgs args(std::move(entry.queryId), mergeVariables(entry, variables), std::move(entry.features));
  args.page = page;
  auto sending = refusedAsService((api.*call)(std::move(args)), std::move(operation));
  co_return co_await std::move(sending);
}

// The decoded body; a reply without one fails.
template <class Root>
const Root& requireBody(const TypedResponse<Root>& reply) {
  if (!reply.data) throw replyFailure(reply.response, "the reply has no body");
  return *reply.data;
}

// The timeline picked out of a reply. A missing one fails, and so does an empty one unless the service
// answered (see requireData).
inline const Timeline& requireTimeline(const murmel::http::Response& reply, const Timeline* timeline) {
  if (!timeline) throw replyFailure(reply, "the reply holds no timeline");
  if (timeline->instructions.empty()) requireData(reply);
  return *timeline;
}

// Sends the query, checks the reply and converts the timeline picked out of it with `convert`
// (tweetPage or userPage).
template <class Page, class Api, class Root>
murmel::async::Task<Page> timelinePage(std::shared_ptr<const OperationTable> table, Api api, std::string operation,
                                       boost::json::object variables, Query<Api, Root> call, Pick<Root> pick,
                                       Page (*convert)(std::shared_ptr<const murmel::http::Response>, const Timeline&),
                                       bool forRecords = false) {
  auto sending =
      query(std::move(table), std::move(api), std::move(operation), std::move(variables), call, forRecords);
  TypedResponse<Root> reply = co_await std::move(sending);
  const Root& body = requireBody(reply);
  const Timeline& timeline = requireTimeline(reply.response, pick(body));
  co_return convert(std::make_shared<const murmel::http::Response>(std::move(reply.response)), timeline);
}

// A page of tweets is decoded for its tweet records alone (Serializers::decodePage) unless `whole`: the
// signed-in account's bookmarks, likes and tweets are stored as decoded, every member kept.
template <class Api, class Root>
murmel::async::Task<TweetListApiUtilsResponse> tweetTimeline(std::shared_ptr<const OperationTable> table, Api api,
                                                             std::string operation, boost::json::object variables,
                                                             Query<Api, Root> call, Pick<Root> pick,
                                                             bool whole = false) {
  return timelinePage(std::move(table), std::move(api), std::move(operation), std::move(variables), call, pick,
                      &tweetPage, !whole);
}

template <class Api, class Root>
murmel::async::Task<UserListApiUtilsResponse> userTimeline(std::shared_ptr<const OperationTable> table, Api api,
                                                           std::string operation, boost::json::object variables,
                                                           Query<Api, Root> call, Pick<Root> pick) {
  return timelinePage(std::move(table), std::move(api), std::move(operation), std::move(variables), call, pick,
                      &userPage);
}

}  // namespace tarvix::api
