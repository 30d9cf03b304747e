#pragma once
// Counts and dates as the screens show them, in the UI locale's forms (ICU). One formatter of each kind
// is made per locale and thread, since every card on screen asks for a few. The locale is always given
// (the interface language's, l10n::globalLocalizations().defaultLocale()): a count in another language's
// digits stands out beside the others.

#include <chrono>
#include <cstdint>
#include <string>

namespace murmel {

// Short counts of the UI locale: 1234 → "1.2K"; 0 → "".
[[nodiscard]] std::string compactCount(std::int64_t n, const std::string& locale);

// The count beside a tweet's action button: below 1,000 as it is; else in thousands, millions, billions or
// trillions by its size, with at most one decimal (rounded half up) and the unit's sign: 12345 → "12.3K",
// 15300000 → "15.3M", 1000 → "1K", 999950 → "1000K"; 0 → "". The digits, the decimal sign and the unit
// signs are the locale's, where its short form counts in that unit (German "15,3 Mio."); else K, M, B, T.
[[nodiscard]] std::string actionCount(std::int64_t n, const std::string& locale);

// Whole counts of the UI locale with its grouping and digits: 1234567 → "1,234,567" ("1.234.567" in German).
[[nodiscard]] std::string fullCount(std::int64_t n, const std::string& locale);

// "now", "5m", "3h", "2d" style relative times of the locale, then a short date after a week.
[[nodiscard]] std::string relativeTime(std::chrono::system_clock::time_point created,
                                       std::chrono::system_clock::time_point now, const std::string& locale);

// The creation time as "13:05 · 12/14/26": the time of day (24-hour form when asked, else the locale's)
// and the locale's compact date, in the local time zone.
[[nodiscard]] std::string absoluteTime(std::chrono::system_clock::time_point created, bool use24Hour,
                                       const std::string& locale);

// The details line of a tweet: "13:05 · Monday, December 14, 2026", the time of day as above and the
// locale's full date, in the local time zone.
[[nodiscard]] std::string detailsTime(std::chrono::system_clock::time_point created, bool use24Hour,
                                      const std::string& locale);

}  // namespace murmel
