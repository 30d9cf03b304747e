#pragma once
// The replies of the user lists (followers, following, list members): one record per user entry and
// the page around them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tarvix/model/models.h"
#include "tarvix/records/header.h"
#include "tarvix/records/timeline.h"

namespace tarvix {

struct UserApiUtilsBuilder;

// One user entry of a user list: the timeline item and the user in it. (Not to be confused with the
// wrapper group tarvix::api::UserApiUtils, which looks users up.)
struct UserApiUtils {
  Ref<TimelineUser> raw;  // never null
  Ref<User> user;         // never null

  bool operator==(const UserApiUtils&) const = default;
  [[nodiscard]] std::uint32_t hashCode() const;
  [[nodiscard]] std::string toString() const;
  void appendText(codec::TextWriter& w) const;
  [[nodiscard]] UserApiUtilsBuilder toBuilder() const;
};

struct UserApiUtilsBuilder {
  Ref<TimelineUser> raw;
  Ref<User> user;
  // Throws CodecError naming "UserApiUtils" and the missing field.
  [[nodiscard]] UserApiUtils build() const;
};

struct UserListApiUtilsResponseBuilder;

// One page of followers, following or list members.
struct UserListApiUtilsResponse {
  ApiUtilsRaw raw;
  ApiUtilsHeader header;
  CursorApiUtilsResponse cursor;
  std::shared_ptr<const std::vector<UserApiUtils>> data;  // never null; compared by identity

  [[nodiscard]] const std::vector<UserApiUtils>& users() const { return *data; }

  bool operator==(const UserListApiUtilsResponse&) const = default;
  [[nodiscard]] std::uint32_t hashCode() const;
  [[nodiscard]] std::string toString() const;
  void appendText(codec::TextWriter& w) const;
  [[nodiscard]] UserListApiUtilsResponseBuilder toBuilder() const;
};

struct UserListApiUtilsResponseBuilder {
  ApiUtilsRawBuilder raw;
  ApiUtilsHeaderBuilder header;
  CursorApiUtilsResponse cursor;
  std::shared_ptr<const std::vector<UserApiUtils>> data;
  // Throws CodecError naming "UserListApiUtilsResponse" and the field that could not be built.
  [[nodiscard]] UserListApiUtilsResponse build() const;
};

}  // namespace tarvix
