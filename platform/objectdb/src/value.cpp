/*
 * Converts between typed property values and the cells of a record. Property numbers start at 1,
 * so number n lives in cell n - 1. Writer stores a missing string, double or flag as null, but a
 * missing integer or date as the kAbsentLong marker; the matching OrNull readers turn these back
 * into an empty optional. A cell of the wrong type raises CorruptRecord. readProperty sits on top
 * and picks the reader from the type in the schema.
 */
#include "murmel/objectdb/value.h"

#include <cmath>
#include <stdexcept>

#include "murmel/objectdb/error.h"
#include "murmel/objectdb/schema.h"

namespace murmel::objectdb {

std::optional<int> Schema::propertyNumber(std::string_view propertyName) const {
  for (std::size_t i = 0; i < properties.size(); ++i) {
    if (properties[i].name == propertyName) return static_cast<int>(i + 1);
  }
  return std::nullopt;
}

const Property& Schema::property(int number) const {
  // 0 has to be caught here: it would pass the size test and then, as number - 1, index far out of
  // range.
  if (number < 1 || static_cast<std::size_t>(number) > properties.size()) {
    throw std::out_of_range(name + ": no property number " + std::to_string(number));
  }
  return properties[static_cast<std::size_t>(number - 1)];
}

void throwUnknownProperty(int property) {
  throw std::invalid_argument("Unknown property: " + std::to_string(property));
}

Cell& Writer::at(int property) {
  if (property < 1 || static_cast<std::size_t>(property) > cells_.size()) throwUnknownProperty(property);
  return cells_[static_cast<std::size_t>(property - 1)];
}

void Writer::writeString(int property, const std::optional<std::string>& value) {
  if (value) {
    at(property) = *value;
  } else {
    at(property) = std::monostate{};
  }
}

void Writer::writeString(int property, std::string_view value) {
  at(property) = std::string(value);
}

// The marker costs one value of the range: kAbsentLong written as a real number comes back from
// readLongOrNull as absent.
void Writer::writeLong(int property, std::optional<std::int64_t> value) {
  at(property) = value.value_or(kAbsentLong);
}

void Writer::writeDateTime(int property, std::optional<DateTime> value) {
  // The raw tick count goes into the cell, and readDateTimeOrNull takes it as microseconds, so
  // DateTime must count in that unit.
  at(property) = value ? static_cast<std::int64_t>(value->time_since_epoch().count()) : kAbsentLong;
}

void Writer::writeDouble(int property, std::optional<double> value) {
  // The engine keeps NaN as null; both read back as absent.
  if (value && !std::isnan(*value)) {
    at(property) = *value;
  } else {
    at(property) = std::monostate{};
  }
}

void Writer::writeByte(int property, std::uint8_t value) {
  at(property) = static_cast<std::int64_t>(value);
}

void Writer::writeBool(int property, std::optional<bool> value) {
  if (value) {
    at(property) = static_cast<std::int64_t>(*value ? 1 : 0);
  } else {
    at(property) = std::monostate{};
  }
}

const Cell& Reader::at(int property) const {
  if (property < 1 || static_cast<std::size_t>(property) > cells_.size()) throwUnknownProperty(property);
  return cells_[static_cast<std::size_t>(property - 1)];
}

void Reader::corrupt(int property, std::string_view expected) const {
  throw CorruptRecord(std::string(collection_) + ": property " + std::to_string(property) + " is not " +
                      std::string(expected));
}

std::optional<std::string> Reader::readStringOrNull(int property) const {
  const Cell& cell = at(property);
  if (std::holds_alternative<std::monostate>(cell)) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&cell)) return *text;
  corrupt(property, "a text");
}

// A null cell reads as an empty string, so the caller cannot tell the two apart; readStringOrNull
// can.
std::string Reader::readString(int property) const {
  return readStringOrNull(property).value_or(std::string());
}

std::optional<std::int64_t> Reader::readLongOrNull(int property) const {
  const Cell& cell = at(property);
  if (std::holds_alternative<std::monostate>(cell)) return std::nullopt;
  if (const auto* number = std::get_if<std::int64_t>(&cell)) {
    if (*number == kAbsentLong) return std::nullopt;
    return *number;
  }
  corrupt(property, "an integer");
}

// Unlike readLongOrNull, this treats a null cell as corrupt and returns kAbsentLong as a plain
// number, so a caller may see the marker.
std::int64_t Reader::readLong(int property) const {
  const Cell& cell = at(property);
  if (const auto* number = std::get_if<std::int64_t>(&cell)) return *number;
  corrupt(property, "an integer");
}

std::optional<DateTime> Reader::readDateTimeOrNull(int property) const {
  const auto micros = readLongOrNull(property);
  if (!micros) return std::nullopt;
  return DateTime(std::chrono::microseconds(*micros));
}

std::optional<double> Reader::readDoubleOrNull(int property) const {
  const Cell& cell = at(property);
  if (std::holds_alternative<std::monostate>(cell)) return std::nullopt;
  if (const auto* real = std::get_if<double>(&cell)) {
    if (std::isnan(*real)) return std::nullopt;
    return *real;
  }
  // A real column may hand back a whole number as an integer.
  if (const auto* number = std::get_if<std::int64_t>(&cell)) return static_cast<double>(*number);
  corrupt(property, "a number");
}

std::optional<std::uint8_t> Reader::readByteOrNull(int property) const {
  const Cell& cell = at(property);
  if (std::holds_alternative<std::monostate>(cell)) return std::nullopt;
  if (const auto* number = std::get_if<std::int64_t>(&cell)) {
    // Out of range counts as absent, not corrupt, which lets readEnumOrFirst fall back. A bare
    // cast would turn 300 into 44.
    if (*number < 0 || *number > 255) return std::nullopt;
    return static_cast<std::uint8_t>(*number);
  }
  corrupt(property, "a byte");
}

std::optional<bool> Reader::readBoolOrNull(int property) const {
  const Cell& cell = at(property);
  if (std::holds_alternative<std::monostate>(cell)) return std::nullopt;
  if (const auto* number = std::get_if<std::int64_t>(&cell)) {
    // Only 0 and 1 are flags; a stored 2 falls through to the error rather than counting as true.
    if (*number == 0) return false;
    if (*number == 1) return true;
  }
  corrupt(property, "a flag");
}

}  // namespace murmel::objectdb

namespace murmel::objectdb {
namespace {

template <class T>
PropertyValue optionalValue(std::optional<T> value) {
  if (!value) return PropertyValue{};
  return PropertyValue(std::in_place_type<T>, std::move(*value));
}

}  // namespace

// Falls back to the first member when the cell is null, outside the byte range or not a listed
// value: with members 1 and 2, a stored 7 gives 1. The order of enumMap therefore matters. A cell
// that holds neither null nor an integer still throws.
std::uint8_t readEnumOrFirst(const Reader& reader, const Schema& schema, int property) {
  const auto& members = schema.property(property).enumMap;
  const std::uint8_t first = members.empty() ? std::uint8_t{0} : members.front().value;
  const auto value = reader.readByteOrNull(property);
  if (!value) return first;
  for (const EnumMember& m : members) {
    if (m.value == *value) return *value;
  }
  return first;
}

PropertyValue readProperty(const Schema& schema, const Reader& reader, int property) {
  // Tested here so that a bad number raises invalid_argument; schema.property would raise
  // out_of_range.
  if (property < 1 || static_cast<std::size_t>(property) > schema.properties.size())
    throwUnknownProperty(property);
  const Property& p = schema.property(property);
  // The id counts as required even if its schema entry says nullable. This flag matters only for
  // strings and integers; dates, doubles and flags can come back empty whatever it says.
  const bool nullable = p.nullable && p.name != schema.idName;
  switch (p.type) {
    case PropertyType::string:
      if (!nullable) return reader.readString(property);
      return optionalValue(reader.readStringOrNull(property));
    case PropertyType::long_:
      if (!nullable) return reader.readLong(property);
      return optionalValue(reader.readLongOrNull(property));
    case PropertyType::dateTime:
      return optionalValue(reader.readDateTimeOrNull(property));
    case PropertyType::double_:
      return optionalValue(reader.readDoubleOrNull(property));
    case PropertyType::byte:
      return PropertyValue(std::in_place_type<std::uint8_t>, readEnumOrFirst(reader, schema, property));
    case PropertyType::bool_:
      return optionalValue(reader.readBoolOrNull(property));
  }
  throwUnknownProperty(property);
}

}  // namespace murmel::objectdb
