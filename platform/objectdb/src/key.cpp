/*
 * Turns a text id into a signed 64-bit record key with the 64-bit FNV-1a hash, fed with UTF-16
 * code units, high byte first. The UTF-16 overload hashes its units as they are; the UTF-8 one
 * decodes each code point and splits it into the same units, so valid text gets the same key in
 * either encoding.
 */
#include "murmel/objectdb/key.h"

namespace murmel::objectdb {
namespace {

constexpr std::uint64_t kOffset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kPrime = 0x100000001b3ULL;

inline void mixUnit(std::uint64_t& h, std::uint16_t unit) {
  h ^= static_cast<std::uint64_t>(unit >> 8);
  h *= kPrime;
  h ^= static_cast<std::uint64_t>(unit & 0xFF);
  h *= kPrime;
}

inline void mixCodePoint(std::uint64_t& h, char32_t cp) {
  if (cp >= 0x10000) {
    // U+1F600 leaves 0xF600 here, which gives the pair 0xD83D, 0xDE00, just as UTF-16 text would
    // hold it.
    cp -= 0x10000;
    mixUnit(h, static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
    mixUnit(h, static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    mixUnit(h, static_cast<std::uint16_t>(cp));
  }
}

// Decodes one UTF-8 sequence at `i`, advancing it. Invalid or truncated input yields U+FFFD and skips
// one byte, so every input has a key.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(s[at]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + static_cast<std::size_t>(extra) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Rejects overlong forms, values past the Unicode range and surrogates. The bytes C0 80 decode
  // to 0, below the minimum 0x80, so they give U+FFFD, and the 80 left over then gives another.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

}  // namespace

std::int64_t recordKey(std::u16string_view id) {
  std::uint64_t h = kOffset;
  for (const char16_t unit : id) mixUnit(h, static_cast<std::uint16_t>(unit));
  return static_cast<std::int64_t>(h);
}

std::int64_t recordKey(std::string_view utf8Id) {
  std::uint64_t h = kOffset;
  std::size_t i = 0;
  while (i < utf8Id.size()) mixCodePoint(h, nextCodePoint(utf8Id, i));
  return static_cast<std::int64_t>(h);
}

}  // namespace murmel::objectdb
