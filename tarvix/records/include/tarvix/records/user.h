#pragma once
// The replies of the user lookups: one user by screen name, several users by id.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "murmel/http/response.h"
#include "tarvix/model/models.h"
#include "tarvix/records/header.h"

namespace tarvix {

namespace codec {
class TextWriter;
}

struct UserApiUtilsRawBuilder;

// The reply a lookup came from, compared by identity.
struct UserApiUtilsRaw {
  std::shared_ptr<const murmel::http::Response> response;  // never null

  bool operator==(const UserApiUtilsRaw&) const = default;
  [[nodiscard]] std::uint32_t hashCode() const;
  [[nodiscard]] std::string toString() const;
  void appendText(codec::TextWriter& w) const;
  [[nodiscard]] UserApiUtilsRawBuilder toBuilder() const;
};

struct UserApiUtilsRawBuilder {
  std::shared_ptr<const murmel::http::Response> response;
  // Throws CodecError (null field "UserApiUtilsRaw"."response") without a reply.
  [[nodiscard]] UserApiUtilsRaw build() const;
};

struct UserApiUtilsResponseBuilder;

// What a lookup by screen name found. A suspended or deactivated user and an unknown name are answers
// of the service, not failures.
enum class UserLookup : std::uint8_t {
  found,
  unavailable,  // the service answered "UserUnavailable"; `unavailableReason` says why
  notFound,     // the reply holds no user
};

// One user looked up by screen name.
struct UserApiUtilsResponse {
  UserApiUtilsRaw raw;
  ApiUtilsHeader header;
  Ref<User> data;  // null exactly when the user was not found or is unavailable
  UserLookup lookup = UserLookup::found;
  std::string unavailableReason;  // the service's "reason" ("Suspended", …); empty unless unavailable

  bool operator==(const UserApiUtilsResponse&) const = default;
  [[nodiscard]] std::uint32_t hashCode() const;
  [[nodiscard]] std::string toString() const;
  void appendText(codec::TextWriter& w) const;
  [[nodiscard]] UserApiUtilsResponseBuilder toBuilder() const;
};

struct UserApiUtilsResponseBuilder {
  UserApiUtilsRawBuilder raw;
  ApiUtilsHeaderBuilder header;
  Ref<User> data;
  UserLookup lookup = UserLookup::found;
  std::string unavailableReason;
  // Throws CodecError naming "UserApiUtilsResponse" and the field that could not be built (`data` is
  // required when the user was found, and absent otherwise). and the field that could not be built.
  [[nodiscard]] UserApiUtilsResponse build() const;
};

struct UsersApiUtilsResponseBuilder;

// Users looked up by id, in the order of the reply.
struct UsersApiUtilsResponse {
  UserApiUtilsRaw raw;
  ApiUtilsHeader header;
  std::shared_ptr<const std::vector<User>> data;  // never null; compared by identity

  bool operator==(const UsersApiUtilsResponse&) const = default;
  [[nodiscard]] std::uint32_t hashCode() const;
  [[nodiscard]] std::string toString() const;
  void appendText(codec::TextWriter& w) const;
  [[nodiscard]] UsersApiUtilsResponseBuilder toBuilder() const;
};

struct UsersApiUtilsResponseBuilder {
  UserApiUtilsRawBuilder raw;
  ApiUtilsHeaderBuilder header;
  std::shared_ptr<const std::vector<User>> data;
  [[nodiscard]] UsersApiUtilsResponse build() const;
};

}  // namespace tarvix
