#pragma once
// Enumerations of the models: a fixed table of (wire value, member name) pairs, in the order in which
// names are tested. The generator specialises EnumTraits for each enumeration.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "tarvix/runtime/errors.h"

namespace tarvix {

struct EnumEntry {
  std::string_view wire;
  std::string_view name;
};

template <class E>
struct EnumTraits;  // static constexpr std::string_view typeName; static constexpr std::array<EnumEntry, N> entries;

// The member's name (lower camel case), e.g. "timelineAddEntries".
template <class E>
[[nodiscard]] constexpr std::string_view enumName(E e) {
  return EnumTraits<E>::entries[static_cast<std::size_t>(e)].name;
}

// The member's wire value, e.g. "TimelineAddEntries".
template <class E>
[[nodiscard]] constexpr std::string_view enumWire(E e) {
  return EnumTraits<E>::entries[static_cast<std::size_t>(e)].wire;
}

// The member of that name; throws an argument failure whose message is the name.
template <class E>
[[nodiscard]] E valueOf(std::string_view name) {
  const auto& entries = EnumTraits<E>::entries;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].name == name) return static_cast<E>(i);
  throw codec::argumentError(name);
}

// Decoding: a wire value gives its member; any other text is tried as a member name.
template <class E>
[[nodiscard]] E enumFromWire(std::string_view text) {
  const auto& entries = EnumTraits<E>::entries;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].wire == text) return static_cast<E>(i);
  return valueOf<E>(text);
}

}  // namespace tarvix
