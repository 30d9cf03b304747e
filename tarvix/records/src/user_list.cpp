/*
 * Builds, hashes and prints a user kept beside its raw part, and a page of such pairs with the
 * page's own raw reply, header and cursor. Both builders throw on a null required part, and the
 * page builder also runs the nested raw and header builders. The page's text gives only the number
 * of users, while a single pair prints both of its parts.
 */
#include "tarvix/records/user_list.h"

#include "record_support.h"
#include "tarvix/runtime/text.h"

namespace tarvix {

std::uint32_t UserApiUtils::hashCode() const {
  codec::Jenkins j;
  j.add(codec::hashOf(raw));
  j.add(codec::hashOf(user));
  return j.finish();
}

void UserApiUtils::appendText(codec::TextWriter& w) const {
  w.open("UserApiUtils");
  w.field("raw", raw);
  w.field("user", user);
  w.close();
}

std::string UserApiUtils::toString() const { return codec::textOf(*this); }

UserApiUtilsBuilder UserApiUtils::toBuilder() const { return UserApiUtilsBuilder{raw, user}; }

UserApiUtils UserApiUtilsBuilder::build() const {
  // Raw is checked first, so a builder with neither part set reports raw.
  if (!raw) throw codec::nullFieldError("UserApiUtils", "raw");
  if (!user) throw codec::nullFieldError("UserApiUtils", "user");
  return UserApiUtils{raw, user};
}

std::uint32_t UserListApiUtilsResponse::hashCode() const {
  codec::Jenkins j;
  j.add(raw.hashCode());
  // The same masking as headerHash in user.cpp, which is local to that file and cannot be called
  // from here.
  j.add(codec::kHashMask & static_cast<std::uint32_t>(hashValue(header)));
  j.add(cursor.hashCode());
  j.add(records::identityHash(data));
  return j.finish();
}

void UserListApiUtilsResponse::appendText(codec::TextWriter& w) const {
  w.open("UserListApiUtilsResponse");
  w.field("raw", raw);
  w.field("header", header.toString());
  w.field("cursor", cursor);
  if (data) w.field("data", std::string("<") + std::to_string(data->size()) + " users>");
  w.close();
}

std::string UserListApiUtilsResponse::toString() const { return codec::textOf(*this); }

UserListApiUtilsResponseBuilder UserListApiUtilsResponse::toBuilder() const {
  return UserListApiUtilsResponseBuilder{raw.toBuilder(), header.toBuilder(), cursor, data};
}

UserListApiUtilsResponse UserListApiUtilsResponseBuilder::build() const {
  UserListApiUtilsResponse out;
  out.raw = records::buildNested(raw, "UserListApiUtilsResponse", "raw");
  out.header = records::buildNested(header, "UserListApiUtilsResponse", "header");
  // The cursor is copied unchecked, so a page whose cursor was left untouched still builds.
  out.cursor = cursor;
  if (!data) throw codec::nullFieldError("UserListApiUtilsResponse", "data");
  out.data = data;
  return out;
}

}  // namespace tarvix
