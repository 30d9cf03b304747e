#pragma once

// Users of 2025 and later replies keep their profile outside "legacy" (see user_shapes.cpp). The user's
// decoder hands this collector every member its fields do not take, in its one loop over the user's
// members, and then the decoded user, whose legacy part gets the newer values.

#include <simdjson.h>

#include <cstddef>
#include <optional>
#include <string_view>

#include "tarvix/runtime/page_decode.h"

namespace tarvix {

struct User;

class NewerUserPlaces {
 public:
  // How many places (holder and key) a user's newer values stand at.
  static constexpr std::size_t kPlaceCount = 29;

  // A user written as a flat key and value array has no newer places.
  explicit NewerUserPlaces(const simdjson::dom::element& json) noexcept
      : object_(json.type() == simdjson::dom::element_type::OBJECT), page_(codec::decodingPage()) {}

  // A member of the user that no field took, null values included: the first member of a name counts,
  // as a lookup by key would find it.
  void member(std::string_view key, const simdjson::dom::element& value);

  // Copies the newer values into the decoded user's legacy part, the newer place winning; the first
  // mistyped one fails the decode.
  void finish(User& user) const;

 private:
  class Fold;

  // The value at `place`: nothing when a level is absent or the value is null. A holder that is not an
  // object fails like any mistyped member.
  [[nodiscard]] std::optional<simdjson::dom::element> newerValue(std::size_t place) const;

  // Read only where found: filling some sixty of them for every user of a page cost more than the reads.
  union Slot {
    Slot() noexcept {}
    simdjson::dom::element value;
  };

  bool object_;
  bool page_;  // decoding a timeline page for its records
  bool found_[kPlaceCount] = {};     // by the index of a member's first place
  bool inHolder_[kPlaceCount] = {};  // by place
  Slot members_[kPlaceCount];        // by the index of a member's first place
  Slot values_[kPlaceCount];         // by place
};

}  // namespace tarvix
