#pragma once
// Stored values and the two sides of a record converter: `Writer` receives a record's properties by
// number (absent values become the absent markers), `Reader` gives them back (absent markers become no
// value). The markers: a null cell for strings and bools, the smallest 64-bit value for longs and
// dateTimes, NaN (stored as null) for doubles.

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace murmel::objectdb {

// An instant with microsecond precision (stored as microseconds since 1970-01-01T00:00:00 UTC).
using DateTime = std::chrono::sys_time<std::chrono::microseconds>;

inline constexpr std::int64_t kAbsentLong = std::numeric_limits<std::int64_t>::min();

// A value the engine holds (not a record value): null, integer, real or text. `Unreadable` stands for a
// cell of a kind no schema type maps to (a blob written by someone else).
struct Unreadable {
  bool operator==(const Unreadable&) const = default;
};
using Cell = std::variant<std::monostate, std::int64_t, double, std::string, Unreadable>;

// One property as a single-property reader gives it: the same value and defaults as the full read.
// Byte (enumeration) properties give the member's value after the first-member default was applied.
using PropertyValue =
    std::variant<std::monostate, std::string, std::int64_t, double, bool, DateTime, std::uint8_t>;

class Writer {
 public:
  explicit Writer(std::size_t propertyCount) : cells_(propertyCount) {}

  void writeString(int property, const std::optional<std::string>& value);
  void writeString(int property, std::string_view value);
  void writeString(int property, const std::string& value) { writeString(property, std::string_view(value)); }
  void writeString(int property, const char* value) { writeString(property, std::string_view(value)); }
  void writeLong(int property, std::optional<std::int64_t> value);
  void writeDateTime(int property, std::optional<DateTime> value);
  void writeDouble(int property, std::optional<double> value);
  void writeByte(int property, std::uint8_t value);
  void writeBool(int property, std::optional<bool> value);

  [[nodiscard]] const std::vector<Cell>& cells() const { return cells_; }

 private:
  Cell& at(int property);
  std::vector<Cell> cells_;
};

class Reader {
 public:
  // `cells[n - 1]` is property n. `collection` only names the record in error messages.
  Reader(std::string_view collection, std::span<const Cell> cells) : collection_(collection), cells_(cells) {}

  [[nodiscard]] std::optional<std::string> readStringOrNull(int property) const;
  [[nodiscard]] std::string readString(int property) const;  // absent gives the empty text
  [[nodiscard]] std::optional<std::int64_t> readLongOrNull(int property) const;
  [[nodiscard]] std::int64_t readLong(int property) const;  // the stored value as it is
  [[nodiscard]] std::optional<DateTime> readDateTimeOrNull(int property) const;
  [[nodiscard]] std::optional<double> readDoubleOrNull(int property) const;
  // Absent, or a value outside 0..255, gives no value; the converter then picks the first member.
  [[nodiscard]] std::optional<std::uint8_t> readByteOrNull(int property) const;
  [[nodiscard]] std::optional<bool> readBoolOrNull(int property) const;

  [[nodiscard]] std::size_t size() const { return cells_.size(); }

 private:
  const Cell& at(int property) const;
  [[noreturn]] void corrupt(int property, std::string_view expected) const;

  std::string_view collection_;
  std::span<const Cell> cells_;
};

// The error of a single-property reader asked for a number outside its schema:
// std::invalid_argument("Unknown property: " + number).
[[noreturn]] void throwUnknownProperty(int property);

struct Schema;

// An enumeration property: the stored member's value, or the first member's when the property is
// absent or holds a value outside the member table.
[[nodiscard]] std::uint8_t readEnumOrFirst(const Reader& reader, const Schema& schema, int property);

// A single-property reader for any schema: by the property's type, with the same absent rules and
// defaults as a full read. Fails with "Unknown property: N" outside the schema.
[[nodiscard]] PropertyValue readProperty(const Schema& schema, const Reader& reader, int property);

}  // namespace murmel::objectdb
