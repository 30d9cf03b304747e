#pragma once
// The leaf value types of the models besides text, integers and booleans.

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tarvix {

// A JSON value kept exactly as it arrived (nulls inside included), as its minified text. Two values
// are equal when they are the same JSON: objects by their members whatever their order, arrays in
// order, numbers by value.
class RawJson {
 public:
  RawJson() : text_("null") {}
  // The text must be valid JSON; codecs create these from parsed input only.
  explicit RawJson(std::string minifiedText) : text_(std::move(minifiedText)) {}

  [[nodiscard]] const std::string& text() const { return text_; }
  [[nodiscard]] std::uint32_t hashCode() const;
  friend bool operator==(const RawJson& a, const RawJson& b);

 private:
  std::string text_;
};

// A floating member: keeps the form read (an integer stays an integer), and not-a-number and the
// infinities, which travel as the texts "NaN", "INF" and "-INF".
class Number {
 public:
  Number() = default;
  Number(std::int64_t v) : value_(v) {}  // NOLINT: implicit by design
  Number(int v) : value_(std::int64_t{v}) {}  // NOLINT
  Number(double v) : value_(v) {}  // NOLINT

  [[nodiscard]] bool isInteger() const { return value_.index() == 0; }
  [[nodiscard]] std::int64_t asInteger() const;
  [[nodiscard]] double asDouble() const;
  [[nodiscard]] std::uint32_t hashCode() const;
  [[nodiscard]] std::string toString() const;
  // Numeric equality (1 equals 1.0); not-a-number equals not-a-number so that a value equals its own
  // decoded copy.
  friend bool operator==(const Number& a, const Number& b);

 private:
  std::variant<std::int64_t, double> value_{std::int64_t{0}};
};

// An instant with the zone flag of the value it came from. Decoded date-times are always UTC; a local
// one can exist only when code builds it, and encoding refuses it.
struct DateTime {
  std::chrono::sys_time<std::chrono::microseconds> instant{};
  bool isUtc = true;

  [[nodiscard]] static DateTime utc(int year, unsigned month, unsigned day, int hour = 0, int minute = 0,
                                    int second = 0, int microsecond = 0);
  [[nodiscard]] DateTime toUtc() const { return DateTime{instant, true}; }
  // "2018-10-10T20:19:24.000Z" for UTC values; local values get no zone suffix.
  [[nodiscard]] std::string toIso8601() const;
  [[nodiscard]] std::uint32_t hashCode() const;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// A calendar date of the generated client (wire name "Date").
struct Date {
  int year = 0;
  int month = 1;
  int day = 1;

  // Year without padding, month and day with two digits: "5-03-07", "2024-02-29".
  [[nodiscard]] std::string toString() const;
  [[nodiscard]] std::uint32_t hashCode() const;
  friend bool operator==(const Date&, const Date&) = default;
  friend auto operator<=>(const Date&, const Date&) = default;
};

// A map from text keys that keeps the order of its JSON object.
template <class T>
class OrderedMap {
 public:
  using Entry = std::pair<std::string, T>;

  [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] auto begin() const { return entries_.begin(); }
  [[nodiscard]] auto end() const { return entries_.end(); }

  [[nodiscard]] const T* find(std::string_view key) const {
    for (const auto& e : entries_)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  // A key seen again keeps its first place and takes the later value.
  void set(std::string key, T value) {
    for (auto& e : entries_)
      if (e.first == key) {
        e.second = std::move(value);
        return;
      }
    entries_.emplace_back(std::move(key), std::move(value));
  }

  friend bool operator==(const OrderedMap&, const OrderedMap&) = default;

 private:
  std::vector<Entry> entries_;
};

// Parses an ISO-8601 date-time ("2024-02-29", "2024-02-29T10:00:00.123Z", "20240229 10:00",
// "2024-02-29T10:00:00+05:30"). A text with a zone or "Z" gives a UTC value; without, local time.
[[nodiscard]] std::optional<DateTime> parseIso8601(std::string_view text);

// The creation time texts of the service ("Wed Oct 10 20:19:24 +0000 2018") as a UTC date-time; any
// other text is read as ISO-8601. Throws CodecError (format) when neither fits.
[[nodiscard]] DateTime dateFormatFromTwitterFormat(std::string_view text);

}  // namespace tarvix
