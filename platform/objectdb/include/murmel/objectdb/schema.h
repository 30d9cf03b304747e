#pragma once
// What a collection looks like to the database: its name, its properties in number order (numbered from
// 1) and the properties that carry an index. Every collection has a text id property; the record key is
// the FNV key of that id (key.h).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace murmel::objectdb {

enum class PropertyType { string, long_, dateTime, double_, byte, bool_ };

struct EnumMember {
  std::string name;
  std::uint8_t value = 0;
};

struct Property {
  std::string name;
  PropertyType type = PropertyType::string;
  std::vector<EnumMember> enumMap = {};  // byte properties: member name to stored value
  // A non-nullable text reads as "" when absent, a non-nullable long as the stored value. The id
  // property is never nullable.
  bool nullable = true;
};

struct Schema {
  std::string name;                  // collection name (the record class name)
  std::string idName = "id";         // the id property
  std::vector<Property> properties;  // property number n is properties[n - 1]
  std::vector<std::string> indexes;  // one non-unique value index per named property, in this order

  // 1-based number of the property, or none.
  [[nodiscard]] std::optional<int> propertyNumber(std::string_view propertyName) const;
  [[nodiscard]] const Property& property(int number) const;  // throws std::out_of_range
};

}  // namespace murmel::objectdb
