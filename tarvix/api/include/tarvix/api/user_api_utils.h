#pragma once
// The user lookups (UserApiUtils: by screen name, by ids) and the user lists (UserListApiUtils:
// followers, following, list members) of the wrapper. Variables are merged into a copy of the operation
// table's for each call; user lists ask for 200 users a page.
//
//   auto users = client.getUserApi();
//   tarvix::UserApiUtilsResponse profile = co_await users.getUserByScreenName("someone");

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "murmel/async/task.h"
#include "tarvix/api/operation_table.h"
#include "tarvix/generated/endpoints/read_apis.h"
#include "tarvix/records/user.h"
#include "tarvix/records/user_list.h"

namespace tarvix::api {

// Not the record tarvix::UserApiUtils, which is one entry of a user list.
class UserApiUtils {
 public:
  UserApiUtils(UserApi api, std::shared_ptr<const OperationTable> table)
      : api_(std::move(api)), table_(std::move(table)) {}

  // Fails when the reply holds no user (an unknown or suspended name): the user model requires one.
  [[nodiscard]] murmel::async::Task<UserApiUtilsResponse> getUserByScreenName(std::string screenName) const;
  // The users in the order of the reply.
  [[nodiscard]] murmel::async::Task<UsersApiUtilsResponse> getUsersByRestIds(std::vector<std::string> userIds) const;

 private:
  UserApi api_;
  std::shared_ptr<const OperationTable> table_;
};

class UserListApiUtils {
 public:
  UserListApiUtils(UserListApi api, std::shared_ptr<const OperationTable> table)
      : api_(std::move(api)), table_(std::move(table)) {}

  // Both fail when the reply names no user.
  [[nodiscard]] murmel::async::Task<UserListApiUtilsResponse> getFollowers(std::string userId,
                                                                           std::optional<std::string> cursor) const;
  [[nodiscard]] murmel::async::Task<UserListApiUtilsResponse> getFollowing(std::string userId,
                                                                           std::optional<std::string> cursor) const;
  [[nodiscard]] murmel::async::Task<UserListApiUtilsResponse> getListMembers(std::string listId,
                                                                             std::optional<std::string> cursor) const;

 private:
  UserListApi api_;
  std::shared_ptr<const OperationTable> table_;
};

}  // namespace tarvix::api
