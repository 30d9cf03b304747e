#include "tarvix/api/user_api_utils.h"

#include <boost/json/array.hpp>

#include "tarvix/api_util/api_util.h"
#include "timeline_request.h"

namespace tarvix::api {

namespace async = murmel::async;
namespace http = murmel::http;

namespace {

constexpr std::int64_t kUserListCount = 200;

async::Task<UserApiUtilsResponse> userByScreenName(std::shared_ptr<const OperationTable> table, UserApi api,
                                                   std::string screenName) {
  boost::json::object variables{{"screen_name", std::move(screenName)}};
  auto sending = query(std::move(table), std::move(api), "UserByScreenName", std::move(variables),
                       &UserApi::getUserByScreenName);
  TypedResponse<UserResponse> reply = co_await std::move(sending);
  const auto& body = requireBody(reply);
  UserApiUtilsResponseBuilder out;
  out.data = body.data->user->result;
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
  if (body.data->users.empty()) requireData(reply.response);
  auto users = std::make_shared<std::vector<User>>();
  for (const auto& entry : body.data->users) users->push_back(*entry.result);
  UsersApiUtilsResponseBuilder out;
  out.data = std::move(users);
  auto response = std::make_shared<const http::Response>(std::move(reply.response));
  out.header = buildHeader(response->headers).toBuilder();
  out.raw.response = std::move(response);
  co_return out.build();
}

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
