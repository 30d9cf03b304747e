#pragma once
// Hash codes of model values: Jenkins one-at-a-time over the members' hashes in declaration order,
// all arithmetic kept to 29 bits. Hashes are for in-process containers only (never stored or sent).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tarvix/runtime/ref.h"
#include "tarvix/runtime/values.h"

namespace tarvix::codec {

inline constexpr std::uint32_t kHashMask = 0x1fffffff;
inline constexpr std::uint32_t kNullHash = 0;

class Jenkins {
 public:
  void add(std::uint32_t value) {
    h_ = kHashMask & (h_ + value);
    h_ = kHashMask & (h_ + ((0x0007ffff & h_) << 10));
    h_ = h_ ^ (h_ >> 6);
  }
  [[nodiscard]] std::uint32_t finish() const {
    std::uint32_t h = kHashMask & (h_ + ((0x03ffffff & h_) << 3));
    h = h ^ (h >> 11);
    return kHashMask & (h + ((0x00003fff & h) << 15));
  }

 private:
  std::uint32_t h_ = 0;
};

[[nodiscard]] std::uint32_t hashText(std::string_view text);

inline std::uint32_t hashOf(const std::string& v) { return hashText(v); }
inline std::uint32_t hashOf(std::int64_t v) {
  return kHashMask & static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) ^ (static_cast<std::uint64_t>(v) >> 32));
}
inline std::uint32_t hashOf(bool v) { return v ? 1231u : 1237u; }

template <class T>
std::uint32_t hashOf(const Ref<T>& v);
template <class T>
std::uint32_t hashOf(const std::optional<T>& v);
template <class T>
std::uint32_t hashOf(const std::vector<T>& v);
template <class T>
std::uint32_t hashOf(const OrderedMap<T>& v);

template <class T>
  requires requires(const T& t) { t.hashCode(); }
std::uint32_t hashOf(const T& v) {
  return v.hashCode();
}

template <class E>
  requires std::is_enum_v<E>
std::uint32_t hashOf(E v) {
  // Members hash by identity: their position, offset so that no member hashes like "no value".
  return 0x2f5 + static_cast<std::uint32_t>(v);
}

template <class T>
std::uint32_t hashOf(const Ref<T>& v) {
  return v ? v->hashCode() : kNullHash;
}

template <class T>
std::uint32_t hashOf(const std::optional<T>& v) {
  return v ? hashOf(*v) : kNullHash;
}

template <class T>
std::uint32_t hashOf(const std::vector<T>& v) {
  Jenkins j;
  for (const auto& e : v) j.add(hashOf(e));
  return j.finish();
}

template <class T>
std::uint32_t hashOf(const OrderedMap<T>& v) {
  Jenkins j;
  for (const auto& [k, e] : v) {
    j.add(hashText(k));
    j.add(hashOf(e));
  }
  return j.finish();
}

}  // namespace tarvix::codec
