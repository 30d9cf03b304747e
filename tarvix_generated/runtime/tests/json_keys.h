#pragma once
// The top-level keys of a JSON object text, in order: tests check the key order of written models.

#include <simdjson.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::test {

inline std::vector<std::string> keysOf(std::string_view json) {
  simdjson::dom::parser parser;
  simdjson::dom::object object;
  if (parser.parse(json.data(), json.size(), true).get(object)) throw std::runtime_error("not a JSON object");
  std::vector<std::string> keys;
  for (auto field : object) keys.emplace_back(field.key);
  return keys;
}

}  // namespace tarvix::test
