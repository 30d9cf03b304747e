// ISO-8601 date-times and the service's own creation-time texts.

#include <array>
#include <chrono>
#include <ctime>

#include "tarvix/runtime/errors.h"
#include "murmel/ascii/ascii.h"
#include "tarvix/runtime/values.h"

namespace tarvix {
namespace {

using namespace std::chrono;

// Reads a text from left to right for parseIso8601. A read that fails leaves pos_ where it was, so
// an optional part can be tried and passed over. It holds only a view, so the text must outlive
// it.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  [[nodiscard]] bool done() const { return pos_ >= text_.size(); }
  // The null character stands for the end, which lets take compare without a bounds check of its
  // own.
  [[nodiscard]] char peek() const { return done() ? '\0' : text_[pos_]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  // Exactly n digits.
  bool digits(std::size_t n, int& out) {
    // The length is checked first, so the loop can index freely; out and pos_ change only once all
    // n digits have been read.
    if (pos_ + n > text_.size()) return false;
    int v = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const char c = text_[pos_ + i];
      if (!murmel::ascii::isDigit(c)) return false;
      v = v * 10 + (c - '0');
    }
    pos_ += n;
    out = v;
    return true;
  }
  // One or more digits (as many as there are), at most `max`.
  bool someDigits(std::size_t max, std::string_view& out) {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && pos_ - start < max && murmel::ascii::isDigit(text_[pos_])) ++pos_;
    out = text_.substr(start, pos_ - start);
    return pos_ > start;
  }
  // Skips any further digits (fractions longer than microseconds).
  void skipDigits() {
    while (pos_ < text_.size() && murmel::ascii::isDigit(text_[pos_])) ++pos_;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Whether the date exists in the calendar: February 29 passes for 2024 and fails for 2023. Zero
// and negative values are turned away before the casts to unsigned, where they would wrap.
bool validCivil(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1) return false;
  const year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                           std::chrono::day{static_cast<unsigned>(day)}};
  return ymd.ok();
}

// Needs a date that validCivil accepted. The time parts are simply added, so an hour of 24 carries
// over: 2024-02-29 at 24:00 becomes 2024-03-01 at 00:00.
sys_time<microseconds> wallClock(int year, int month, int day, int hour, int minute, int second, int micros) {
  const sys_days days{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                      std::chrono::day{static_cast<unsigned>(day)}};
  return time_point_cast<microseconds>(days) + hours{hour} + minutes{minute} + seconds{second} + microseconds{micros};
}

// The instant at which local wall-clock time shows `wall` (read as if it were UTC).
sys_time<microseconds> fromLocal(sys_time<microseconds> wall) {
  // floor rather than truncation, so that a time before 1970 falls on its own day and the time of
  // day left over is not negative.
  const auto days = floor<std::chrono::days>(wall);
  const year_month_day ymd{days};
  const hh_mm_ss<microseconds> hms{wall - days};
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, so February 2024 is stored as 124 and 1.
  tm.tm_year = static_cast<int>(ymd.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
  tm.tm_hour = static_cast<int>(hms.hours().count());
  tm.tm_min = static_cast<int>(hms.minutes().count());
  tm.tm_sec = static_cast<int>(hms.seconds().count());
  // A negative flag leaves it to mktime to find out whether daylight saving time applies on that
  // date in the process's time zone.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  // std::tm holds whole seconds only, so the microseconds are put back afterwards.
  return time_point_cast<microseconds>(system_clock::from_time_t(t)) + hms.subseconds();
}

// Both tables must stay in lower case, as equalsIgnoreCase lowers only its first argument; the
// position in kMonths gives the month number.
constexpr std::array<std::string_view, 7> kWeekdays{"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
constexpr std::array<std::string_view, 12> kMonths{"jan", "feb", "mar", "apr", "may", "jun",
                                                   "jul", "aug", "sep", "oct", "nov", "dec"};

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (murmel::ascii::toLower(a[i]) != b[i]) return false;
  return true;
}

// The first words of `text` (runs between spaces) into `out`; how many there are, counting at most one
// beyond `out`'s size. Without allocating: every tweet and author of a page has a date.
template <std::size_t N>
std::size_t words(std::string_view text, std::array<std::string_view, N>& out) {
  std::size_t n = 0;
  std::size_t i = 0;
  // Stops after word N + 1, which is counted but not stored: six or more words for five slots
  // return 6, so a caller can tell "too many" from an exact fit. The stored words are views into
  // `text`.
  while (i < text.size() && n <= N) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) {
      if (n < N) out[n] = text.substr(start, i - start);
      ++n;
    }
  }
  return n;
}

bool parseInt(std::string_view text, int& out) {
  // Nine digits at most keep the value below the limit of a 32-bit int. Signs and spaces fail the
  // digit check below.
  if (text.empty() || text.size() > 9) return false;
  int v = 0;
  for (char c : text) {
    if (!murmel::ascii::isDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

// "Wed Oct 10 20:19:24  2018" (the offset already cut out) as a UTC wall clock.
std::optional<sys_time<microseconds>> parseServicePattern(std::string_view text) {
  std::array<std::string_view, 5> w;
  // Exactly five words are needed. The double space left by the cut offset does no harm, as words
  // skips runs of spaces.
  if (words(text, w) != w.size()) return std::nullopt;
  bool weekday = false;
  // The weekday must be a known name, but it is not compared with the date.
  for (auto name : kWeekdays) weekday = weekday || equalsIgnoreCase(w[0], name);
  if (!weekday) return std::nullopt;
  int month = 0;
  for (std::size_t i = 0; i < kMonths.size(); ++i)
    if (equalsIgnoreCase(w[1], kMonths[i])) month = static_cast<int>(i) + 1;
  int day = 0;
  int year = 0;
  if (month == 0 || !parseInt(w[2], day) || !parseInt(w[4], year)) return std::nullopt;
  const std::string_view time = w[3];
  const auto c1 = time.find(':');
  // Without a first colon the second search is skipped, and the npos carried over fails the check
  // below. A third colon would end up in the seconds and fail parseInt there.
  const auto c2 = c1 == std::string_view::npos ? c1 : time.find(':', c1 + 1);
  int h = 0;
  int m = 0;
  int s = 0;
  if (c2 == std::string_view::npos || !parseInt(time.substr(0, c1), h) ||
      !parseInt(time.substr(c1 + 1, c2 - c1 - 1), m) || !parseInt(time.substr(c2 + 1), s))
    return std::nullopt;
  if (h > 23 || m > 59 || s > 59 || !validCivil(year, month, day)) return std::nullopt;
  return wallClock(year, month, day, h, m, s, 0);
}

}  // namespace

// Reads the date, then an optional time and an optional zone, each part moving the one cursor on.
// A date alone means midnight local time. Ranges are checked at the end, once all parts are known.
std::optional<DateTime> parseIso8601(std::string_view text) {
  Cursor c(text);
  int sign = 1;
  if (c.take('-')) sign = -1;
  else c.take('+');
  std::string_view run;
  // Takes the leading digits in one run; the character after them tells the dashed form from the
  // compact one.
  if (!c.someDigits(10, run)) return std::nullopt;
  int year = 0;
  int month = 0;
  int day = 0;
  auto number = [](std::string_view digits) {
    int v = 0;
    for (char ch : digits) v = v * 10 + (ch - '0');
    return v;
  };
  if (c.peek() == '-') {
    // "2024-02-29": a year of four to six digits, then month and day.
    if (run.size() < 4 || run.size() > 6) return std::nullopt;
    year = number(run);
    c.take('-');
    if (!c.digits(2, month)) return std::nullopt;
    c.take('-');
    if (!c.digits(2, day)) return std::nullopt;
  } else {
    // "20240229": the last four digits are month and day.
    if (run.size() < 8 || run.size() > 10) return std::nullopt;
    // Counting from the end leaves room for longer years: "20240229" splits into 2024, 02 and 29.
    year = number(run.substr(0, run.size() - 4));
    month = number(run.substr(run.size() - 4, 2));
    day = number(run.substr(run.size() - 2, 2));
  }
  year *= sign;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int micros = 0;
  bool zoned = false;
  int offsetMinutes = 0;
  if (!c.done()) {
    if (!c.take('T') && !c.take(' ')) return std::nullopt;
    if (!c.digits(2, hour)) return std::nullopt;
    c.take(':');
    // Minutes, seconds and fraction are each optional and stay 0 when missing. Whatever could not
    // be read stays under the cursor and is refused by the done check further down.
    if (c.digits(2, minute)) {
      c.take(':');
      if (c.digits(2, second)) {
        if (c.take('.') || c.take(',')) {
          std::string_view frac;
          if (!c.someDigits(6, frac)) return std::nullopt;
          c.skipDigits();
          int v = 0;
          for (char ch : frac) v = v * 10 + (ch - '0');
          // Pads the fraction to six digits: ".123" gives 123, then 123000 microseconds. Digits
          // past the sixth were skipped, so they are cut off and not rounded.
          for (std::size_t i = frac.size(); i < 6; ++i) v *= 10;
          micros = v;
        }
      }
    }
    c.take(' ');
    if (c.take('Z') || c.take('z')) {
      zoned = true;
    } else if (c.peek() == '+' || c.peek() == '-') {
      const int zsign = c.peek() == '-' ? -1 : 1;
      c.take(c.peek());
      int zh = 0;
      int zm = 0;
      if (!c.digits(2, zh)) return std::nullopt;
      c.take(':');
      // The minutes of the offset may be missing, as in "+05", but anything that does follow must
      // start with two digits.
      if (!c.done() && !c.digits(2, zm)) return std::nullopt;
      zoned = true;
      offsetMinutes = zsign * (zh * 60 + zm);
    }
    if (!c.done()) return std::nullopt;
  }
  if (!validCivil(year, month, day) || hour > 24 || minute > 59 || second > 59) return std::nullopt;
  const auto wall = wallClock(year, month, day, hour, minute, second, micros);
  // The offset is how far the zone is ahead of UTC, so it is subtracted: 10:00 at +05:30 is 330
  // minutes ahead and becomes 04:30 UTC.
  if (zoned) return DateTime{wall - minutes{offsetMinutes}, true};
  return DateTime{fromLocal(wall), false};
}

DateTime dateFormatFromTwitterFormat(std::string_view text) {
  // The offset is the last sign followed by four digits that has text on both sides.
  for (std::size_t p = text.size() >= 6 ? text.size() - 6 : 0; p >= 1 && p + 5 < text.size() + 0; --p) {
    const char sign = text[p];
    bool digits = sign == '+' || sign == '-';
    for (std::size_t i = 1; digits && i <= 4; ++i) digits = murmel::ascii::isDigit(text[p + i]);
    if (digits) {
      // The text without the offset, on the stack when it is of the usual length.
      char buffer[64];
      std::string longer;
      std::string_view rest;
      // The sign and its four digits make up the 5 characters dropped. `rest` points into `buffer`
      // or `longer`, so both must live until parseServicePattern has returned.
      if (text.size() - 5 <= sizeof buffer) {
        text.copy(buffer, p);
        text.copy(buffer + p, text.size() - p - 5, p + 5);
        rest = std::string_view(buffer, text.size() - 5);
      } else {
        longer = std::string(text.substr(0, p)).append(text.substr(p + 5));
        rest = longer;
      }
      if (const auto wall = parseServicePattern(rest)) {
        const int h = (text[p + 1] - '0') * 10 + (text[p + 2] - '0');
        const int m = (text[p + 3] - '0') * 10 + (text[p + 4] - '0');
        const minutes offset{h * 60 + m};
        // A zone ahead of UTC is subtracted and one behind it added: 20:19:24 at +0200 is 18:19:24
        // UTC.
        return DateTime{sign == '+' ? *wall - offset : *wall + offset, true};
      }
      // Only the last candidate is tried; if the rest does not fit the service's pattern, the
      // whole text goes to parseIso8601.
      break;
    }
    if (p == 1) break;
  }
  if (auto iso = parseIso8601(text)) return *iso;
  throw codec::formatError("Invalid date format", text);
}

}  // namespace tarvix
