/*
 * Builds, hashes and prints the records that wrap the reply to a user lookup, for one user or for
 * a list. The build() methods throw when a required part is null, and toBuilder() copies a
 * record's parts back out so that a changed copy goes through the same checks. hashCode() mixes
 * the fields in a fixed order, and toString() runs appendText() through codec::textOf.
 */
#include "tarvix/records/user.h"

#include "record_support.h"
#include "tarvix/runtime/text.h"

namespace tarvix {

namespace {

// Narrows the header's hash to 32 bits and masks it, so both response records below feed Jenkins
// the same value for the same header.
std::uint32_t headerHash(const ApiUtilsHeader& header) {
  return codec::kHashMask & static_cast<std::uint32_t>(hashValue(header));
}

}  // namespace

std::uint32_t UserApiUtilsRaw::hashCode() const {
  codec::Jenkins j;
  j.add(records::identityHash(response));
  return j.finish();
}

void UserApiUtilsRaw::appendText(codec::TextWriter& w) const {
  w.open("UserApiUtilsRaw");
  w.field("response", records::responseText(response));
  w.close();
}

std::string UserApiUtilsRaw::toString() const { return codec::textOf(*this); }

UserApiUtilsRawBuilder UserApiUtilsRaw::toBuilder() const { return UserApiUtilsRawBuilder{response}; }

UserApiUtilsRaw UserApiUtilsRawBuilder::build() const {
  if (!response) throw codec::nullFieldError("UserApiUtilsRaw", "response");
  return UserApiUtilsRaw{response};
}

std::uint32_t UserApiUtilsResponse::hashCode() const {
  codec::Jenkins j;
  j.add(raw.hashCode());
  j.add(headerHash(header));
  j.add(codec::hashOf(data));
  j.add(static_cast<std::uint32_t>(lookup));
  j.add(codec::hashOf(unavailableReason));
  return j.finish();
}

void UserApiUtilsResponse::appendText(codec::TextWriter& w) const {
  w.open("UserApiUtilsResponse");
  w.field("raw", raw);
  w.field("header", header.toString());
  if (data) w.field("data", data);
  // In a built record data is set only for a found user, so the text shows either the user or one
  // of these two outcomes.
  if (lookup == UserLookup::unavailable) w.field("unavailable", unavailableReason);
  if (lookup == UserLookup::notFound) w.field("notFound", std::string("true"));
  w.close();
}

std::string UserApiUtilsResponse::toString() const { return codec::textOf(*this); }

UserApiUtilsResponseBuilder UserApiUtilsResponse::toBuilder() const {
  return UserApiUtilsResponseBuilder{raw.toBuilder(), header.toBuilder(), data, lookup, unavailableReason};
}

UserApiUtilsResponse UserApiUtilsResponseBuilder::build() const {
  UserApiUtilsResponse out;
  // The nested builders run first, so with several parts unset the error names raw, then header,
  // and only then data.
  out.raw = records::buildNested(raw, "UserApiUtilsResponse", "raw");
  out.header = records::buildNested(header, "UserApiUtilsResponse", "header");
  // Lookup and data have to agree: found needs a user, and any other outcome must come without
  // one.
  if (lookup == UserLookup::found && !data) throw codec::nullFieldError("UserApiUtilsResponse", "data");
  if (lookup != UserLookup::found && data) throw codec::argumentError("a user that was not found has no data");
  out.data = data;
  out.lookup = lookup;
  out.unavailableReason = unavailableReason;
  return out;
}

std::uint32_t UsersApiUtilsResponse::hashCode() const {
  codec::Jenkins j;
  j.add(raw.hashCode());
  j.add(headerHash(header));
  // The list goes in by identity, not user by user, so an equal copy of it may hash differently.
  j.add(records::identityHash(data));
  return j.finish();
}

void UsersApiUtilsResponse::appendText(codec::TextWriter& w) const {
  w.open("UsersApiUtilsResponse");
  w.field("raw", raw);
  w.field("header", header.toString());
  if (data) w.field("data", std::string("<") + std::to_string(data->size()) + " users>");
  w.close();
}

std::string UsersApiUtilsResponse::toString() const { return codec::textOf(*this); }

UsersApiUtilsResponseBuilder UsersApiUtilsResponse::toBuilder() const {
  return UsersApiUtilsResponseBuilder{raw.toBuilder(), header.toBuilder(), data};
}

UsersApiUtilsResponse UsersApiUtilsResponseBuilder::build() const {
  UsersApiUtilsResponse out;
  out.raw = records::buildNested(raw, "UsersApiUtilsResponse", "raw");
  out.header = records::buildNested(header, "UsersApiUtilsResponse", "header");
  // Only a null list is refused; an empty one builds and prints as "<0 users>".
  if (!data) throw codec::nullFieldError("UsersApiUtilsResponse", "data");
  out.data = data;
  return out;
}

}  // namespace tarvix
