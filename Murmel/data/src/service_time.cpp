#include "service_time.h"

#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>

#include "tarvix/runtime/values.h"

namespace murmel::data {

namespace {

using namespace std::chrono;

// Eight bytes from `at` as one number, the first byte lowest.
inline std::uint64_t littleWord(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// Eight bytes of a fixed form: '0' stands for a digit, '?' for a byte read elsewhere, any other
// character for itself.
struct Form {
  std::uint64_t literal = 0;  // the characters, and '0' for each digit
  std::uint64_t fixed = 0;    // every bit of the bytes that must be as they are
  std::uint64_t digits = 0;   // every bit of the digits
};

constexpr Form formOf(std::string_view pattern) {
  Form form;
  for (std::size_t i = 0; i < 8; ++i) {
    const auto c = static_cast<unsigned char>(pattern[i]);
    const std::uint64_t byte = std::uint64_t{0xFF} << (8 * i);
    if (c == '?') continue;
    form.literal |= std::uint64_t{c} << (8 * i);
    (c == '0' ? form.digits : form.fixed) |= byte;
  }
  return form;
}

// The eight bytes at `at` read in one step as `form`: byte i of the result is the two-digit number the
// digits i and i + 1 make (only those where both are digits mean anything); none when a digit is none
// or a fixed character differs.
inline std::optional<std::uint64_t> pairsOf(const char* at, const Form& form) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  const std::uint64_t x = littleWord(at) ^ form.literal;  // digits 0 to 9, fixed characters 0
  const std::uint64_t values = x & form.digits;
  // A value above 9 reaches bit 7 when 0x76 is added, or has it already.
  if ((x & form.fixed) != 0 || (((values + 0x7676767676767676ULL) | values) & kHigh & form.digits) != 0) {
    return std::nullopt;
  }
  return values * 10 + (values >> 8);  // at most 99 a byte: nothing carries into the next
}

constexpr int byteOf(std::uint64_t word, int i) { return static_cast<int>((word >> (8 * i)) & 0xFF); }

// Three letters in lower case as one number, to compare a name with a table in one step each. Setting
// bit 5 lowers a capital and turns no other byte into a lower-case letter, so only names in any letter
// case match the table's.
constexpr unsigned packed(char a, char b, char c) {
  return static_cast<unsigned char>(a) << 16 | static_cast<unsigned char>(b) << 8 | static_cast<unsigned char>(c);
}

[[gnu::always_inline]] inline unsigned packedLower(const char* at) {
  return (packed(at[0], at[1], at[2]) | 0x202020U) & 0xFFFFFFU;
}

// The month (1 to 12) the three letters at `at` name, 0 for none. A switch is a few compares; every
// tweet and author of a page passes here.
inline int monthAt(const char* at) {
  switch (packedLower(at)) {
    case packed('j', 'a', 'n'): return 1;
    case packed('f', 'e', 'b'): return 2;
    case packed('m', 'a', 'r'): return 3;
    case packed('a', 'p', 'r'): return 4;
    case packed('m', 'a', 'y'): return 5;
    case packed('j', 'u', 'n'): return 6;
    case packed('j', 'u', 'l'): return 7;
    case packed('a', 'u', 'g'): return 8;
    case packed('s', 'e', 'p'): return 9;
    case packed('o', 'c', 't'): return 10;
    case packed('n', 'o', 'v'): return 11;
    case packed('d', 'e', 'c'): return 12;
    default: return 0;
  }
}

inline bool weekdayAt(const char* at) {
  switch (packedLower(at)) {
    case packed('s', 'u', 'n'):
    case packed('m', 'o', 'n'):
    case packed('t', 'u', 'e'):
    case packed('w', 'e', 'd'):
    case packed('t', 'h', 'u'):
    case packed('f', 'r', 'i'):
    case packed('s', 'a', 't'):
      return true;
    default:
      return false;
  }
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (the civil-days rule std::chrono
// uses), for a day already known to exist.
constexpr std::int64_t daysFromCivil(int year, int month, int day) {
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yearOfEra = y - era * 400;
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

constexpr int daysInMonth(int year, int month) {
  constexpr std::array<std::uint8_t, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// "Www Mmm DD HH:MM:SS ±hhmm YYYY" exactly, with a real date and time; none for anything else. Every
// tweet and author of a page passes here: the fields are read in place, eight bytes at a time.
std::optional<Instant> usualForm(std::string_view text) {
  if (text.size() != 30) return std::nullopt;
  const char* t = text.data();
  if (t[3] != ' ' || t[7] != ' ' || (t[20] != '+' && t[20] != '-')) return std::nullopt;
  // Three overlapping words hold every field but the names: "DD HH:MM", ":SS ±hhm" and "hmm YYYY".
  static constexpr Form kDayAndTime = formOf("00 00:00");
  static constexpr Form kSecondAndOffset = formOf(":00 ?00?");
  static constexpr Form kOffsetAndYear = formOf("?00 0000");
  const auto dayAndTime = pairsOf(t + 8, kDayAndTime);
  const auto secondAndOffset = pairsOf(t + 16, kSecondAndOffset);
  const auto offsetAndYear = pairsOf(t + 22, kOffsetAndYear);
  const int month = monthAt(t + 4);
  if (!dayAndTime || !secondAndOffset || !offsetAndYear || month == 0 || !weekdayAt(t)) return std::nullopt;
  const int day = byteOf(*dayAndTime, 0);
  const int hour = byteOf(*dayAndTime, 3);
  const int minute = byteOf(*dayAndTime, 6);
  const int second = byteOf(*secondAndOffset, 1);
  const int offsetHours = byteOf(*secondAndOffset, 5);
  const int offsetMinutes = byteOf(*offsetAndYear, 1);
  const int century = byteOf(*offsetAndYear, 4);
  const int yearOfCentury = byteOf(*offsetAndYear, 6);
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const int year = century * 100 + yearOfCentury;
  if (day < 1 || day > daysInMonth(year, month)) return std::nullopt;
  const std::int64_t offset = (offsetHours * 60 + offsetMinutes) * 60;
  const std::int64_t wall = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return Instant(milliseconds((t[20] == '+' ? wall - offset : wall + offset) * 1000));
}

}  // namespace

Instant serviceTime(std::string_view text) {
  if (const auto usual = usualForm(text)) return *usual;
  return time_point_cast<milliseconds>(tarvix::dateFormatFromTwitterFormat(text).instant);
}

}  // namespace murmel::data
