#pragma once
// The registry of the small test models, and shortcuts for decoding and encoding with it.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "json_keys.h"
#include "tarvix/runtime/serializers.h"
#include "tarvix/testmodel/models.h"

namespace tarvix::testmodel {

[[nodiscard]] const Serializers& testSerializers();

template <class T>
T decodeOk(std::string_view json) {
  auto result = testSerializers().decode<T>(json);
  if (!result) throw std::runtime_error("decode failed: " + result.error().text());
  return std::move(result).value();
}

// The failure of a decode that must fail; throws when it decoded.
template <class T>
CodecError decodeError(std::string_view json) {
  auto result = testSerializers().decode<T>(json);
  if (result) throw std::runtime_error("decoded, but a failure was expected: " + std::string(json));
  return result.error();
}

template <class T>
std::string encode(const T& value) {
  return testSerializers().encode(value);
}

// A Holder with only its required members: {"count":1,"strict":{"id":"s"}}.
inline constexpr std::string_view kMinimalHolder = R"({"count":1,"strict":{"id":"s"}})";

using test::keysOf;

}  // namespace tarvix::testmodel
