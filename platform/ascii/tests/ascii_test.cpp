// The ASCII helpers answer the same whatever locale the C library is set to. The test runs under a
// Turkish ISO-8859-9 locale (LOCPATH names the one built for it), where the C library's tolower('I')
// is the dotless ı (0xFD) and isalpha accepts letters above 127.

#include "murmel/ascii/ascii.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>

namespace murmel::ascii {
namespace {

class AsciiUnderATurkishLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::setlocale(LC_CTYPE, "tr_TR.ISO-8859-9"), nullptr)
        << "the test locale is missing (LOCPATH=" << (std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "") << ")";
    // The locale does what this test is about: the C library's answers change.
    ASSERT_NE(std::tolower('I'), 'i');
    ASSERT_NE(std::isalpha(0xE7), 0);
  }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(AsciiUnderATurkishLocale, EveryByteIsClassifiedAndMappedAsInASCII) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool upper = b >= 'A' && b <= 'Z';
    const bool lower = b >= 'a' && b <= 'z';
    const bool digit = b >= '0' && b <= '9';
    EXPECT_EQ(isAlpha(c), upper || lower) << b;
    EXPECT_EQ(isAlnum(c), upper || lower || digit) << b;
    EXPECT_EQ(isDigit(c), digit) << b;
    EXPECT_EQ(isHexDigit(c), digit || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F')) << b;
    EXPECT_EQ(isSpace(c), b == ' ' || (b >= 9 && b <= 13)) << b;
    EXPECT_EQ(toLower(c), upper ? static_cast<char>(b + 32) : c) << b;
    EXPECT_EQ(toUpper(c), lower ? static_cast<char>(b - 32) : c) << b;
  }
  EXPECT_TRUE(equalsIgnoreCase("X-CSRF-TOKEN", "x-csrf-token"));
  EXPECT_TRUE(equalsIgnoreCase("Authorization", "authorization"));
  EXPECT_FALSE(equalsIgnoreCase("I", "\xFD"));
  EXPECT_EQ(toLower(std::string_view("CONTENT-TYPE: İ")), "content-type: İ");
  EXPECT_EQ(trim(" \t value \r\n"), "value");
  EXPECT_EQ(trim("\xA0value\xA0"), "\xA0value\xA0");  // a Latin no-break space is not ASCII space
}

}  // namespace
}  // namespace murmel::ascii
