#include "murmel/objectdb/key.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace murmel::objectdb {
namespace {

struct KeyCase {
  std::string id;
  std::uint64_t key;
};

// Expected values are FNV-1a 64 over the UTF-16BE bytes, worked out independently.
TEST(RecordKey, MatchesKnownVectors) {
  const KeyCase cases[] = {
      {"abc", 0xe478417e21909efdULL},
      {"", 0xcbf29ce484222325ULL},
      {"\xC3\xA9", 0x0831df07b4ea50c2ULL},          // é, one unit above 0xFF's high byte
      {"12345", 0xc659e24f815324aaULL},             // an offline tweet id
      {"10042", 0x95158595031ec998ULL},             // list 100 + user 42
      {"null", 0xd0d3dee10933a464ULL},              // the id of an absent field
      {"\xF0\x9F\x98\x80", 0xd8ebaa881c1bd030ULL},  // 😀 counts as its two surrogates
      {"a\xF0\x9F\x98\x80"
       "b",
       0x4f72c676023ffaf5ULL},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<std::uint64_t>(recordKey(c.id)), c.key) << c.id;
  }
  EXPECT_EQ(recordKey("abc"), -1983763625871892739LL);
  EXPECT_EQ(recordKey(""), -3750763034362895579LL);
}

TEST(RecordKey, Utf8AndUtf16FormsAgree) {
  EXPECT_EQ(recordKey(std::string_view("a\xF0\x9F\x98\x80"
                                       "b")),
            recordKey(std::u16string_view(u"a\U0001F600b")));
  EXPECT_EQ(recordKey(std::string_view("\xC3\xA9t\xC3\xA9")), recordKey(std::u16string_view(u"été")));
}

TEST(RecordKey, InvalidUtf8CountsAsReplacementCharacters) {
  // A stray continuation byte, a truncated sequence and an overlong form each read as one U+FFFD.
  EXPECT_EQ(recordKey(std::string_view("a\x80"
                                       "b")),
            recordKey(std::u16string_view(u"a\uFFFDb")));
  EXPECT_EQ(recordKey(std::string_view("a\xE2\x82")), recordKey(std::u16string_view(u"a\uFFFD\uFFFD")));
  EXPECT_EQ(recordKey(std::string_view("\xC0\xAF")), recordKey(std::u16string_view(u"\uFFFD\uFFFD")));
}

}  // namespace
}  // namespace murmel::objectdb
