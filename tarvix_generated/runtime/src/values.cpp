/*
 * Implements equality, hashing and text output for raw JSON, numbers, timestamps and calendar
 * dates. Raw JSON is compared and hashed by content: its text is parsed and the tree walked
 * recursively, so spacing and member order do not count. Numeric leaves hash through Number, whose
 * hash follows its own equality, so 1 and 1.0 agree in both. A change to how numbers compare
 * therefore needs a matching change to how they hash.
 */
#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "tarvix/runtime/decode.h"
#include "tarvix/runtime/hash.h"
#include "tarvix/runtime/values.h"

namespace tarvix {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

bool isNumber(element_type t) {
  return t == element_type::INT64 || t == element_type::UINT64 || t == element_type::DOUBLE;
}

using codec::asArray;
using codec::asObject;
using codec::asString;

// This and the two readers below drop the error because their callers have already checked the
// element's type.
std::int64_t int64Of(const element& e) {
  std::int64_t v = 0;
  [[maybe_unused]] const auto err = e.get_int64().get(v);
  return v;
}
std::uint64_t uint64Of(const element& e) {
  std::uint64_t v = 0;
  [[maybe_unused]] const auto err = e.get_uint64().get(v);
  return v;
}
bool boolOf(const element& e) {
  bool v = false;
  [[maybe_unused]] const auto err = e.get_bool().get(v);
  return v;
}

double numberOf(const element& e) {
  switch (e.type()) {
    case element_type::INT64: return static_cast<double>(int64Of(e));
    case element_type::UINT64: return static_cast<double>(uint64Of(e));
    default: {
      double v = 0;
      [[maybe_unused]] const auto err = e.get_double().get(v);
      return v;
    }
  }
}

bool sameNumber(const element& a, const element& b) {
  // Two integers of one type are compared exactly: as doubles, 9007199254740992 and
  // 9007199254740993 would come out equal.
  if (a.type() == element_type::INT64 && b.type() == element_type::INT64)
    return int64Of(a) == int64Of(b);
  if (a.type() == element_type::UINT64 && b.type() == element_type::UINT64)
    return uint64Of(a) == uint64Of(b);
  return numberOf(a) == numberOf(b);
}

bool deepEqual(const element& a, const element& b) {
  // Must precede the type check, since 1 and 1.0 have different element types yet count as equal.
  if (isNumber(a.type()) && isNumber(b.type())) return sameNumber(a, b);
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case element_type::STRING: return asString(a) == asString(b);
    case element_type::BOOL: return boolOf(a) == boolOf(b);
    case element_type::NULL_VALUE: return true;
    case element_type::ARRAY: {
      auto x = asArray(a);
      auto y = asArray(b);
      // Equal sizes also keep the second iterator below from running past the end of its array.
      if (x.size() != y.size()) return false;
      auto iy = y.begin();
      for (element ex : x) {
        if (!deepEqual(ex, *iy)) return false;
        ++iy;
      }
      return true;
    }
    case element_type::OBJECT: {
      auto x = asObject(a);
      auto y = asObject(b);
      if (x.size() != y.size()) return false;
      for (auto field : x) {
        element other;
        // Members are found by key, whatever their position; a missing key comes back as an error
        // code and makes the objects differ.
        if (y.at_key(field.key).get(other)) return false;
        if (!deepEqual(field.value, other)) return false;
      }
      return true;
    }
    default: return false;
  }
}

std::uint32_t structuralHash(const element& e) {
  switch (e.type()) {
    case element_type::STRING: return codec::hashText(asString(e));
    case element_type::BOOL: return codec::hashOf(boolOf(e));
    case element_type::NULL_VALUE: return codec::kNullHash;
    case element_type::INT64:
    case element_type::UINT64:
    // Goes through double even for integers, so that 1 and 1.0 get the same hash, as deepEqual
    // requires.
    case element_type::DOUBLE: return Number(numberOf(e)).hashCode();
    case element_type::ARRAY: {
      codec::Jenkins j;
      for (element item : asArray(e)) j.add(structuralHash(item));
      return j.finish();
    }
    case element_type::OBJECT: {
      // Members in any order hash alike, as they compare alike.
      std::uint32_t sum = 0;
      for (auto field : asObject(e)) {
        // Key and value are mixed together before the sum. Summing them separately would give
        // {"a":1,"b":2} and {"a":2,"b":1} the same hash.
        codec::Jenkins j;
        j.add(codec::hashText(field.key));
        j.add(structuralHash(field.value));
        sum = codec::kHashMask & (sum + j.finish());
      }
      return sum;
    }
  }
  return 0;
}

// Comparing two raw values parses both; each needs its own parser while the other's tree is alive.
simdjson::dom::parser& comparisonParser(int which) {
  thread_local simdjson::dom::parser parsers[2];
  return parsers[which];
}

}  // namespace

bool operator==(const RawJson& a, const RawJson& b) {
  // Saves two parses, and is the only way in which texts that are not valid JSON can be equal.
  if (a.text_ == b.text_) return true;
  element x;
  element y;
  if (comparisonParser(0).parse(a.text_).get(x)) return false;
  if (comparisonParser(1).parse(b.text_).get(y)) return false;
  return deepEqual(x, y);
}

std::uint32_t RawJson::hashCode() const {
  element x;
  // Text that does not parse equals only the identical text, so hashing its bytes agrees with the
  // comparison.
  if (comparisonParser(0).parse(text_).get(x)) return codec::hashText(text_);
  return structuralHash(x);
}

std::int64_t Number::asInteger() const {
  if (isInteger()) return std::get<0>(value_);
  // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
  return static_cast<std::int64_t>(std::get<1>(value_));
}

double Number::asDouble() const {
  if (isInteger()) return static_cast<double>(std::get<0>(value_));
  return std::get<1>(value_);
}

bool operator==(const Number& a, const Number& b) {
  if (a.isInteger() && b.isInteger()) return std::get<0>(a.value_) == std::get<0>(b.value_);
  const double x = a.asDouble();
  const double y = b.asDouble();
  // Unlike plain doubles, two NaNs are equal here, so a Number always equals itself.
  if (std::isnan(x) && std::isnan(y)) return true;
  return x == y;
}

std::uint32_t Number::hashCode() const {
  const double d = asDouble();
  // NaN has many bit patterns; all share one hash because they compare equal.
  if (std::isnan(d)) return 0x7ff8;
  // Whole values hash as integers, so 3 matches 3.0 and -0.0 matches 0. The bound lies below 2^63
  // (about 9.223e18), which keeps the cast defined; infinities fail it and hash by their bits.
  if (std::trunc(d) == d && std::fabs(d) < 9.2e18) return codec::hashOf(static_cast<std::int64_t>(d));
  std::uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  return codec::hashOf(static_cast<std::int64_t>(bits));
}

std::string Number::toString() const {
  if (isInteger()) return std::to_string(std::get<0>(value_));
  const double d = std::get<1>(value_);
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "INF" : "-INF";
  char buf[64];
  // Writes the shortest text that reads back as the same double, so 2.0 becomes "2". That takes 24
  // characters at most, hence no check for a full buffer.
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, res.ptr);
}

DateTime DateTime::utc(int year, unsigned month, unsigned day, int hour, int minute, int second, int microsecond) {
  using namespace std::chrono;
  const sys_days days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
  // The time parts are added to midnight without range checks, so hour 24 lands on 00:00 of the
  // next day.
  return DateTime{time_point_cast<microseconds>(days) + hours{hour} + minutes{minute} + seconds{second} +
                      microseconds{microsecond},
                  true};
}

std::string DateTime::toIso8601() const {
  using namespace std::chrono;
  auto local = instant;
  if (!isUtc) {
    // Shift by the zone offset in force at that instant, so that the wall clock is written.
    const std::time_t t = system_clock::to_time_t(time_point_cast<system_clock::duration>(instant));
    std::tm tm{};
    localtime_r(&t, &tm);
    local += seconds{tm.tm_gmtoff};
  }
  // Rounds down, not towards zero: one second before 1970 must give 1969-12-31 and 23:59:59, not a
  // negative time on 1970-01-01.
  const auto days = floor<std::chrono::days>(local);
  const year_month_day ymd{days};
  const hh_mm_ss<microseconds> hms{local - days};
  const auto micros = hms.subseconds().count();
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03d", static_cast<int>(ymd.year()),
                        static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                        static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                        static_cast<int>(hms.seconds().count()), static_cast<int>(micros / 1000));
  std::string out(buf, static_cast<std::size_t>(n));
  // Three decimals are always written, six only when needed: 500000 microseconds give ".500",
  // 500250 give ".500250".
  if (micros % 1000 != 0) {
    n = std::snprintf(buf, sizeof buf, "%03d", static_cast<int>(micros % 1000));
    out.append(buf, static_cast<std::size_t>(n));
  }
  if (isUtc) out.push_back('Z');
  return out;
}

std::uint32_t DateTime::hashCode() const {
  codec::Jenkins j;
  j.add(codec::hashOf(static_cast<std::int64_t>(instant.time_since_epoch().count())));
  // The flag takes part, so one instant held as UTC and as local time feeds different input to the
  // hash.
  j.add(codec::hashOf(isUtc));
  return j.finish();
}

std::string Date::toString() const {
  // Room for three ints of 11 characters each, two dashes and the terminator. The year is not
  // padded.
  char buf[48];
  const int n = std::snprintf(buf, sizeof buf, "%d-%02d-%02d", year, month, day);
  return std::string(buf, static_cast<std::size_t>(n));
}

std::uint32_t Date::hashCode() const {
  // XOR ignores which part a hash came from, so 2024-03-05 and 2024-05-03 collide; that costs
  // speed in a hash table, not correctness.
  return codec::kHashMask & (codec::hashOf(std::int64_t{year}) ^ codec::hashOf(std::int64_t{month}) ^
                             codec::hashOf(std::int64_t{day}));
}

namespace codec {

std::uint32_t hashText(std::string_view text) {
  std::uint32_t h = 2166136261u;
  // Read as unsigned: a signed char such as 0xE9 would be sign-extended and flip the upper bits of
  // the hash, making it differ between platforms.
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return h & kHashMask;
}

}  // namespace codec
}  // namespace tarvix
