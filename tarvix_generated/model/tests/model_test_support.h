#pragma once
// Helpers shared by the model tests: fixture files, decoding shortcuts, key order of written JSON.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../../runtime/tests/json_keys.h"
#include "tarvix/serializers/standard_serializers.h"

namespace tarvix::test {

// The folder of this module's checked-in fixtures.
[[nodiscard]] std::filesystem::path fixtureDir();
// The real captured replies of the service kept in the tree (testing/fixtures/real).
[[nodiscard]] std::filesystem::path realCapturesDir();
[[nodiscard]] std::string readFile(const std::filesystem::path& path);

// Decodes or fails the test with the failure chain.
template <class T>
T decodeOk(std::string_view json) {
  auto result = standardSerializers().decode<T>(json);
  if (!result) throw std::runtime_error("decode failed: " + result.error().text());
  return std::move(result).value();
}

// The failure text of a decode that must fail ("" when it decoded).
template <class T>
std::string decodeFailure(std::string_view json) {
  auto result = standardSerializers().decode<T>(json);
  return result ? std::string() : result.error().text();
}

// The JSON the client writes for `value`.
std::string encode(const auto& value) { return standardSerializers().encode(value); }

// All entries of a timeline (those of add-entries and replace-entry instructions, in order).
[[nodiscard]] std::vector<TimelineAddEntry> entriesOf(const Timeline& timeline);

}  // namespace tarvix::test
