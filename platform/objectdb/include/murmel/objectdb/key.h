#pragma once
// The 64-bit key a record is stored under, computed from its text id: FNV-1a over the id's UTF-16 code
// units, high byte first (the same as FNV-1a over the UTF-16BE bytes). Stored data depends on this rule,
// so it must never change.

#include <cstdint>
#include <string_view>

namespace murmel::objectdb {

[[nodiscard]] std::int64_t recordKey(std::u16string_view id);

// The id as UTF-8; it is read as UTF-16 code units (a character outside the basic plane gives two
// surrogates). Bytes that are not valid UTF-8 count as U+FFFD each.
[[nodiscard]] std::int64_t recordKey(std::string_view utf8Id);

}  // namespace murmel::objectdb
