#pragma once

#include <optional>
#include <string>

namespace murmel::db {

// The text form of an optional text field as derived ids use it: the text, or "null" when absent.
[[nodiscard]] inline std::string textOrNull(const std::optional<std::string>& value) {
  return value ? *value : std::string("null");
}

}  // namespace murmel::db
