/*
 * Turns counts and timestamps into locale-aware UTF-8 text through ICU. Counts and relative times
 * go through formatterFor, which keeps its formatters for reuse, while timeAndDate makes its two
 * date formats afresh on each call. actionCount does the most work: it rounds the digits itself,
 * then takes the unit's sign from the locale where that fits. When ICU reports a failure, counts
 * fall back to unlocalized digits and times to an empty string.
 */
#include "murmel/services/formatters.h"

#include <unicode/datefmt.h>
#include <unicode/formattedvalue.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <utility>

namespace murmel {
namespace {

std::string utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

// ICU formatters are costly to make and every card on screen asks for a few: one of each per locale,
// per thread (they are not shared across threads).
template <typename Formatter, typename Make>
Formatter* formatterFor(const std::string& locale, Make make) {
  // One map exists per instantiation, and each lambda passed as Make has its own type, so
  // compactCount and fullCount do not mix their formatters although both store a
  // LocalizedNumberFormatter.
  thread_local std::map<std::string, std::unique_ptr<Formatter>> made;
  auto it = made.find(locale);
  // A null result from make is stored as well: that locale is not tried again on this thread, and
  // callers whose factory can fail must check for null.
  if (it == made.end()) it = made.emplace(locale, make(icu::Locale(locale.c_str()))).first;
  // The map keeps ownership; the pointer stays valid for the thread's life because entries are
  // never erased.
  return it->second.get();
}

using icu::number::LocalizedNumberFormatter;

// A formatted number taken apart: its digits (with any decimal separator) and what stands around them.
struct Parts {
  std::string before, digits, after;
};

// Joins the spans of the integer, separator and fraction fields into one: "12.3K" gives "", "12.3"
// and "K". On failure, or without a number field, the whole text becomes the digits and both sides
// stay empty, which callers take as "no sign found".
Parts partsOf(const icu::number::FormattedNumber& formatted) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString text = formatted.toString(status);
  icu::ConstrainedFieldPosition position;
  position.constrainCategory(UFIELD_CATEGORY_NUMBER);
  int32_t start = -1, limit = -1;
  while (U_SUCCESS(status) && formatted.nextPosition(position, status)) {
    const auto field = position.getField();
    if (field == UNUM_INTEGER_FIELD || field == UNUM_FRACTION_FIELD || field == UNUM_DECIMAL_SEPARATOR_FIELD) {
      start = start < 0 ? position.getStart() : std::min(start, position.getStart());
      limit = std::max(limit, position.getLimit());
    }
  }
  if (U_FAILURE(status) || start < 0) return {"", utf8(text), ""};
  return {utf8(text.tempSubString(0, start)), utf8(text.tempSubStringBetween(start, limit)), utf8(text.tempSubString(limit))};
}

// The units of an action count, largest first, with the sign used where the locale's short form counts
// in other units (German writes thousands in full, Japanese counts in ten thousands).
struct CountUnit {
  std::int64_t size;
  const char* sign;
};
// The order matters: actionCount takes the first unit that is not larger than the count.
constexpr std::array<CountUnit, 4> kCountUnits = {
    {{1'000'000'000'000, "T"}, {1'000'000'000, "B"}, {1'000'000, "M"}, {1'000, "K"}}};

// A locale's forms of action counts: at most one decimal, rounded half up, never grouped.
struct ActionCountForms {
  explicit ActionCountForms(const icu::Locale& locale)
      : plain(icu::number::NumberFormatter::withLocale(locale)
                  .precision(icu::number::Precision::maxFraction(1))
                  .roundingMode(UNUM_ROUND_HALFUP)
                  .grouping(UNUM_GROUPING_OFF)),
        compact(plain.notation(icu::number::Notation::compactShort())) {
    for (std::size_t i = 0; i < kCountUnits.size(); ++i) {
      signs[i] = {"", kCountUnits[i].sign};
      // The locale's sign of the unit, read where its short form divides by exactly that unit.
      std::int64_t digits = 1;
      // Tries 1, 10 and 100 of the unit. In English 1,000 reads "1K", whose digits match "1", so
      // "K" is taken at once; in German it reads "1000", which matches none of the three, so the
      // default sign stays.
      for (int shift = 0; shift < 3; ++shift, digits *= 10) {
        UErrorCode status = U_ZERO_ERROR;
        const Parts parts = partsOf(compact.formatInt(kCountUnits[i].size * digits, status));
        // The expected digits go through plainText too, so locales with their own numerals compare
        // equal.
        if (U_SUCCESS(status) && parts.digits == plainText(std::to_string(digits)) &&
            !(parts.before + parts.after).empty()) {
          signs[i] = {parts.before, parts.after};
          break;
        }
      }
    }
  }

  // Takes the number as decimal text, so no binary floating point can disturb the half-up
  // rounding. Returns the input unchanged if ICU fails.
  std::string plainText(const std::string& decimal) const {
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted = plain.formatDecimal(decimal.c_str(), status);
    auto text = formatted.toString(status);
    return U_FAILURE(status) ? decimal : utf8(text);
  }

  // Must stay declared before `compact`, which is initialized from it.
  LocalizedNumberFormatter plain;
  LocalizedNumberFormatter compact;
  std::array<std::pair<std::string, std::string>, kCountUnits.size()> signs;  // before and after the digits
};

}  // namespace

// Gives at most one decimal in the largest fitting unit, as in "12.3K" for 12345 in English; zero
// and negative counts give an empty string.
std::string actionCount(std::int64_t n, const std::string& locale) {
  if (n <= 0) return "";
  const auto* forms = formatterFor<ActionCountForms>(
      locale, [](const icu::Locale& loc) { return std::make_unique<ActionCountForms>(loc); });
  const auto unit = std::find_if(kCountUnits.begin(), kCountUnits.end(), [n](const CountUnit& u) { return n >= u.size; });
  if (unit == kCountUnits.end()) return forms->plainText(std::to_string(n));
  // The quotient exactly, as a decimal text: 12345 in thousands is "12.345".
  std::string fraction = std::to_string(n % unit->size + unit->size).substr(1);
  const std::string quotient = forms->plainText(std::to_string(n / unit->size) + "." + fraction);
  // The locale's own short form where it reads the same digits (its plural forms included).
  UErrorCode status = U_ZERO_ERROR;
  const auto compact = forms->compact.formatInt(n, status);
  if (U_SUCCESS(status)) {
    // The locale may choose another unit or write the number in full, so its text is used only
    // when its digits equal ours and a sign stands beside them.
    if (const Parts parts = partsOf(compact); parts.digits == quotient && !(parts.before + parts.after).empty()) {
      return parts.before + parts.digits + parts.after;
    }
  }
  // Reached in German for 12345: the short form reads "12345", not "12,3", so the result is
  // "12,3K".
  const auto& [before, after] = forms->signs[static_cast<std::size_t>(unit - kCountUnits.begin())];
  return before + quotient + after;
}

// Leaves rounding to ICU's compact default, so 12345 is "12K" in English where actionCount gives
// "12.3K".
std::string compactCount(std::int64_t n, const std::string& locale) {
  if (n <= 0) return "";
  const auto* format = formatterFor<icu::number::LocalizedNumberFormatter>(locale, [](const icu::Locale& loc) {
    return std::make_unique<icu::number::LocalizedNumberFormatter>(
        icu::number::NumberFormatter::withLocale(loc).notation(icu::number::Notation::compactShort()));
  });
  UErrorCode status = U_ZERO_ERROR;
  const auto formatted = format->formatInt(n, status);
  if (U_FAILURE(status)) return std::to_string(n);
  auto text = formatted.toString(status);
  return U_FAILURE(status) ? std::to_string(n) : utf8(text);
}

// Unlike the other two counts, this one also writes zero and negative numbers.
std::string fullCount(std::int64_t n, const std::string& locale) {
  const auto* format = formatterFor<icu::number::LocalizedNumberFormatter>(locale, [](const icu::Locale& loc) {
    return std::make_unique<icu::number::LocalizedNumberFormatter>(icu::number::NumberFormatter::withLocale(loc));
  });
  UErrorCode status = U_ZERO_ERROR;
  const auto formatted = format->formatInt(n, status);
  if (U_FAILURE(status)) return std::to_string(n);
  auto text = formatted.toString(status);
  return U_FAILURE(status) ? std::to_string(n) : utf8(text);
}

std::string relativeTime(std::chrono::system_clock::time_point created, std::chrono::system_clock::time_point now,
                         const std::string& locale) {
  using namespace std::chrono;
  // The cast truncates toward zero, so a time less than a second ahead of `now` still counts as
  // age 0.
  const auto age = duration_cast<seconds>(now - created).count();
  // From exactly seven days on, and for times in the future, the date is shown instead of an age.
  if (age >= 7 * 24 * 3600 || age < 0) {
    auto* format = formatterFor<icu::DateFormat>(locale, [](const icu::Locale& loc) {
      return std::unique_ptr<icu::DateFormat>(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, loc));
    });
    if (!format) return "";
    icu::UnicodeString out;
    format->format(static_cast<UDate>(duration_cast<milliseconds>(created.time_since_epoch()).count()), out);
    return utf8(out);
  }
  auto* formatter = formatterFor<icu::RelativeDateTimeFormatter>(locale, [](const icu::Locale& loc) {
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::RelativeDateTimeFormatter>(loc, nullptr, UDAT_STYLE_NARROW,
                                                                  UDISPCTX_CAPITALIZATION_FOR_STANDALONE, status);
    // A half-made formatter is dropped here; the null is what the check below catches.
    return U_FAILURE(status) ? nullptr : std::move(made);
  });
  if (!formatter) return "";
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString out;
  if (age < 60) {
    formatter->format(UDAT_DIRECTION_PLAIN, UDAT_ABSOLUTE_NOW, out, status);
  } else if (age < 3600) {
    // Integer division drops the remainder before the conversion, so 119 seconds is one minute and
    // 3599 seconds is 59; hours and days work alike.
    formatter->format(static_cast<double>(age / 60), UDAT_DIRECTION_LAST, UDAT_RELATIVE_MINUTES, out, status);
  } else if (age < 24 * 3600) {
    formatter->format(static_cast<double>(age / 3600), UDAT_DIRECTION_LAST, UDAT_RELATIVE_HOURS, out, status);
  } else {
    formatter->format(static_cast<double>(age / 86400), UDAT_DIRECTION_LAST, UDAT_RELATIVE_DAYS, out, status);
  }
  return U_FAILURE(status) ? "" : utf8(out);
}

namespace {

// The time of day (24-hour form when asked, else the locale's), " · " and the date in `dateStyle`.
std::string timeAndDate(std::chrono::system_clock::time_point created, bool use24Hour, const std::string& locale,
                        icu::DateFormat::EStyle dateStyle) {
  const icu::Locale loc(locale.c_str());
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateFormat> time;
  if (use24Hour) {
    time = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString("HH:mm"), loc, status);
  } else {
    time.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, loc));
  }
  std::unique_ptr<icu::DateFormat> date(icu::DateFormat::createDateInstance(dateStyle, loc));
  // `status` covers only the 24-hour pattern; the create functions report failure by returning
  // null.
  if (U_FAILURE(status) || !time || !date) return "";
  // ICU's UDate is a floating-point count of milliseconds since the Unix epoch.
  const auto when = static_cast<UDate>(
      std::chrono::duration_cast<std::chrono::milliseconds>(created.time_since_epoch()).count());
  icu::UnicodeString a, b;
  time->format(when, a);
  date->format(when, b);
  return utf8(a) + " · " + utf8(b);
}

}  // namespace

std::string absoluteTime(std::chrono::system_clock::time_point created, bool use24Hour, const std::string& locale) {
  return timeAndDate(created, use24Hour, locale, icu::DateFormat::kShort);
}

std::string detailsTime(std::chrono::system_clock::time_point created, bool use24Hour, const std::string& locale) {
  return timeAndDate(created, use24Hour, locale, icu::DateFormat::kFull);
}

}  // namespace murmel
