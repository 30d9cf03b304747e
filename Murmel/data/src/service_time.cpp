#include "service_time.h"

#include <array>
#include <chrono>

#include "tarvix/runtime/values.h"

namespace murmel::data {

namespace {

using namespace std::chrono;

// Two or four digits at `at`, -1 when one of them is no digit.
int number(std::string_view text, std::size_t at, std::size_t count) {
  int v = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Three letters in lower case as one number, to compare a name with a table in one step each.
constexpr unsigned packed(char a, char b, char c) {
  return static_cast<unsigned char>(a) << 16 | static_cast<unsigned char>(b) << 8 | static_cast<unsigned char>(c);
}

unsigned packedLower(std::string_view word) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return packed(lower(word[0]), lower(word[1]), lower(word[2]));
}

// The index of a three-letter name in `names` in any letter case, -1 when it is none of them.
template <std::size_t N>
int nameIndex(std::string_view word, const std::array<unsigned, N>& names) {
  const unsigned key = packedLower(word);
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

// "Www Mmm DD HH:MM:SS ±hhmm YYYY" exactly, with a real date and time; none for anything else.
std::optional<Instant> usualForm(std::string_view t) {
  if (t.size() != 30 || t[3] != ' ' || t[7] != ' ' || t[10] != ' ' || t[13] != ':' || t[16] != ':' || t[19] != ' ' ||
      t[25] != ' ' || (t[20] != '+' && t[20] != '-')) {
    return std::nullopt;
  }
  const int month = nameIndex(t.substr(4, 3), kMonths) + 1;
  const int day = number(t, 8, 2);
  const int hour = number(t, 11, 2);
  const int minute = number(t, 14, 2);
  const int second = number(t, 17, 2);
  const int offsetHours = number(t, 21, 2);
  const int offsetMinutes = number(t, 23, 2);
  const int year = number(t, 26, 4);
  if (nameIndex(t.substr(0, 3), kWeekdays) < 0 || month == 0 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59 || offsetHours < 0 || offsetMinutes < 0 || year < 0) {
    return std::nullopt;
  }
  const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                            std::chrono::day{static_cast<unsigned>(day)}};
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
