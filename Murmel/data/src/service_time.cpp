#include "service_time.h"

#include <array>
#include <chrono>

#include "tarvix/runtime/values.h"

namespace murmel::data {

namespace {

using namespace std::chrono;

// Two digits at `at`, -1 when one of them is no digit.
inline int twoDigits(std::string_view text, std::size_t at) {
  const unsigned tens = static_cast<unsigned char>(text[at]) - unsigned{'0'};
  const unsigned ones = static_cast<unsigned char>(text[at + 1]) - unsigned{'0'};
  return tens < 10 && ones < 10 ? static_cast<int>(tens * 10 + ones) : -1;
}

// Three letters in lower case as one number, to compare a name with a table in one step each. Setting
// bit 5 lowers a capital and turns no other byte into a lower-case letter, so only names in any letter
// case match the table's.
constexpr unsigned packed(char a, char b, char c) {
  return static_cast<unsigned char>(a) << 16 | static_cast<unsigned char>(b) << 8 | static_cast<unsigned char>(c);
}

inline unsigned packedLower(std::string_view text, std::size_t at) {
  return (packed(text[at], text[at + 1], text[at + 2]) | 0x202020U) & 0xFFFFFFU;
}

// The index of the three-letter name at `at` in `names`, -1 when it is none of them.
template <std::size_t N>
int nameIndex(std::string_view text, std::size_t at, const std::array<unsigned, N>& names) {
  const unsigned key = packedLower(text, at);
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == key) return static_cast<int>(i);
  }
  return -1;
}

constexpr std::array<unsigned, 7> kWeekdays{packed('s', 'u', 'n'), packed('m', 'o', 'n'), packed('t', 'u', 'e'),
                                            packed('w', 'e', 'd'), packed('t', 'h', 'u'), packed('f', 'r', 'i'),
                                            packed('s', 'a', 't')};
constexpr std::array<unsigned, 12> kMonths{packed('j', 'a', 'n'), packed('f', 'e', 'b'), packed('m', 'a', 'r'),
                                           packed('a', 'p', 'r'), packed('m', 'a', 'y'), packed('j', 'u', 'n'),
                                           packed('j', 'u', 'l'), packed('a', 'u', 'g'), packed('s', 'e', 'p'),
                                           packed('o', 'c', 't'), packed('n', 'o', 'v'), packed('d', 'e', 'c')};

// "Www Mmm DD HH:MM:SS ±hhmm YYYY" exactly, with a real date and time; none for anything else. Every
// tweet and author of a page passes here: the fields are read in place, two digits at a time.
std::optional<Instant> usualForm(std::string_view t) {
  if (t.size() != 30 || t[3] != ' ' || t[7] != ' ' || t[10] != ' ' || t[13] != ':' || t[16] != ':' || t[19] != ' ' ||
      t[25] != ' ' || (t[20] != '+' && t[20] != '-')) {
    return std::nullopt;
  }
  const int month = nameIndex(t, 4, kMonths) + 1;
  const int day = twoDigits(t, 8);
  const int hour = twoDigits(t, 11);
  const int minute = twoDigits(t, 14);
  const int second = twoDigits(t, 17);
  const int offsetHours = twoDigits(t, 21);
  const int offsetMinutes = twoDigits(t, 23);
  const int century = twoDigits(t, 26);
  const int yearOfCentury = twoDigits(t, 28);
  if (month == 0 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      offsetHours < 0 || offsetMinutes < 0 || century < 0 || yearOfCentury < 0 || nameIndex(t, 0, kWeekdays) < 0) {
    return std::nullopt;
  }
  const year_month_day date{std::chrono::year{century * 100 + yearOfCentury},
                            std::chrono::month{static_cast<unsigned>(month)}, std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok()) return std::nullopt;
  const minutes offset{offsetHours * 60 + offsetMinutes};
  const auto wall = sys_days{date} + hours{hour} + minutes{minute} + seconds{second};
  return time_point_cast<milliseconds>(t[20] == '+' ? wall - offset : wall + offset);
}

}  // namespace

Instant serviceTime(std::string_view text) {
  if (const auto usual = usualForm(text)) return *usual;
  return time_point_cast<milliseconds>(tarvix::dateFormatFromTwitterFormat(text).instant);
}

}  // namespace murmel::data
