/*
 * Looks up users by screen name or by id and fetches pages of followers, followed users and list
 * members. The lookups fill their response builders here, while the paged calls hand their
 * variables and a timeline pick to `userTimeline`. A lookup by name has an outcome between a user
 * and a failure: when the typed decode fails, `userMissing` reads the attached reply again as
 * plain JSON and may turn it into an answer without a user.
 */
#include "tarvix/api/user_api_utils.h"

#include <boost/json/array.hpp>
#include <simdjson.h>

#include "tarvix/api_util/api_util.h"
#include "tarvix/runtime/reply_parse.h"
#include "timeline_request.h"

namespace tarvix::api {

namespace async = murmel::async;
namespace http = murmel::http;

namespace {

constexpr std::int64_t kUserListCount = 200;

// The lookup of a reply that does not decode as a user: "UserUnavailable" with its reason, or no user
// at all. Anything else stays a failure.
std::optional<UserApiUtilsResponseBuilder> userMissing(const http::Response& reply) {
  if (hasServiceErrors(reply)) return std::nullopt;  // the service refused: its errors say why
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (codec::parseReply(parser, reply.body, root) || !root.is_object()) return std::nullopt;
  UserApiUtilsResponseBuilder out;
  simdjson::dom::element result;
  // A missing path and an explicit null count alike: {"data":{}} and
  // {"data":{"user":{"result":null}}} both give `notFound`. With {"data":null} or no data at all
  // the result is none and the failure stands.
  if (root.at_pointer("/data/user/result").get(result) || result.is_null()) {
    simdjson::dom::element data;
    // No user where the reply has its data: the name is unknown.
    if (root.at_key("data").get(data) || !data.is_object()) return std::nullopt;
    out.lookup = UserLookup::notFound;
    return out;
  }
  std::string_view type;
  // A result of another type that did not decode must stay a failure, or a broken reply would pass
  // for a missing user.
  if (result.at_key("__typename").get(type) || type != "UserUnavailable") return std::nullopt;
  out.lookup = UserLookup::unavailable;
  std::string_view reason;
  // The reason is optional: when it is absent or not a string, the user is still reported as
  // unavailable, just without one.
  if (!result.at_key("reason").get(reason)) out.unavailableReason = std::string(reason);
  return out;
}

async::Task<UserApiUtilsResponse> userByScreenName(std::shared_ptr<const OperationTable> table, UserApi api,
                                                   std::string screenName) {
  boost::json::object variables{{"screen_name", std::move(screenName)}};
  auto sending = query(std::move(table), std::move(api), "UserByScreenName", std::move(variables),
                       &UserApi::getUserByScreenName);
  // The outcome is kept outside the try: either `decoded`, or `missing` together with
  // `missingReply`. The shared pointer keeps the response alive once the exception is gone.
  std::optional<UserApiUtilsResponseBuilder> missing;
  std::shared_ptr<const http::Response> missingReply;
  std::optional<TypedResponse<UserResponse>> decoded;
  try {
    decoded.emplace(co_await std::move(sending));
  } catch (const http::RequestError& error) {
    // Only a failure of kind unknown with a reply attached can be a reply that did not decode.
    // Others are passed on unchanged, and so is one that `userMissing` cannot explain.
    if (error.kind() != http::ErrorKind::unknown || !error.response()) throw;
    missing = userMissing(*error.response());
    if (!missing) throw;
    missingReply = error.response();
  }
  if (missing) {
    // The headers must be read before the next line moves the pointer away and leaves it null.
    missing->header = buildHeader(missingReply->headers).toBuilder();
    missing->raw.response = std::move(missingReply);
    co_return missing->build();
  }
  TypedResponse<UserResponse>& reply = *decoded;
  const auto& body = requireBody(reply);
  UserApiUtilsResponseBuilder out;
  out.data = body.data->user->result;
  // Only the response is moved out of `reply`; `body` refers into `reply.data`, which is not
  // touched.
  auto response = std::make_shared<const http::Response>(std::move(reply.response));
  out.header = buildHeader(response->headers).toBuilder();
  out.raw.response = std::move(response);
  co_return out.build();
}

async::Task<UsersApiUtilsResponse> usersByRestIds(std::shared_ptr<const OperationTable> table, UserApi api,
                                                  std::vector<std::string> userIds) {
  boost::json::array ids;
  for (auto& id : userIds) ids.emplace_back(std::move(id));
  boost::json::object variables{{"userIds", std::move(ids)}};
  auto sending = query(std::move(table), std::move(api), "UsersByRestIds", std::move(variables),
                       &UserApi::getUsersByRestIds);
  TypedResponse<UsersResponse> reply = co_await std::move(sending);
  const auto& body = requireBody(reply);
  // An empty list is accepted only if the reply holds data: {"data":{"users":[]}} gives an empty
  // result.
  if (body.data->users.empty()) requireData(reply.response);
  auto users = std::make_shared<std::vector<User>>();
  // The list follows the reply's entries and is not matched against the requested ids, so a caller
  // must not pair the two by position.
  for (const auto& entry : body.data->users) users->push_back(*entry.result);
  UsersApiUtilsResponseBuilder out;
  out.data = std::move(users);
  auto response = std::make_shared<const http::Response>(std::move(reply.response));
  out.header = buildHeader(response->headers).toBuilder();
  out.raw.response = std::move(response);
  co_return out.build();
}

// `cursorAlways` decides what a first page sends: followers and following send a null cursor,
// while list members leave the key out. A first page of list "9" thus adds only listId "9" and
// count 200 to the table's variables.
boost::json::object listVariables(const char* idKey, std::string id, const std::optional<std::string>& cursor,
                                  bool cursorAlways) {
  boost::json::object variables{{idKey, std::move(id)}, {"count", kUserListCount}};
  if (cursor) {
    variables["cursor"] = *cursor;
  } else if (cursorAlways) {
    variables["cursor"] = nullptr;
  }
  return variables;
}

// A user without a result gives null, so {"data":{"user":{}}} ends in the "no timeline" failure of
// `requireTimeline` and not in a null dereference.
const Timeline* followTimeline(const FollowResponse& r) {
  return r.data->user->result ? r.data->user->result->timeline->timeline.get() : nullptr;
}
const Timeline* membersTimeline(const ListMembersResponse& r) { return r.data->list->membersTimeline->timeline.get(); }

}  // namespace

async::Task<UserApiUtilsResponse> UserApiUtils::getUserByScreenName(std::string screenName) const {
  return userByScreenName(table_, api_, std::move(screenName));
}

async::Task<UsersApiUtilsResponse> UserApiUtils::getUsersByRestIds(std::vector<std::string> userIds) const {
  return usersByRestIds(table_, api_, std::move(userIds));
}

async::Task<UserListApiUtilsResponse> UserListApiUtils::getFollowers(std::string userId,
                                                                     std::optional<std::string> cursor) const {
  return userTimeline(table_, api_, "Followers", listVariables("userId", std::move(userId), cursor, true),
                      &UserListApi::getFollowers, &followTimeline);
}

async::Task<UserListApiUtilsResponse> UserListApiUtils::getFollowing(std::string userId,
                                                                     std::optional<std::string> cursor) const {
  return userTimeline(table_, api_, "Following", listVariables("userId", std::move(userId), cursor, true),
                      &UserListApi::getFollowing, &followTimeline);
}

async::Task<UserListApiUtilsResponse> UserListApiUtils::getListMembers(std::string listId,
                                                                       std::optional<std::string> cursor) const {
  return userTimeline(table_, api_, "ListMembers", listVariables("listId", std::move(listId), cursor, false),
                      &UserListApi::getListMembers, &membersTimeline);
}

}  // namespace tarvix::api
