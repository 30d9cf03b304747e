#pragma once
// BuiltListConverter<T>: an immutable list <-> a JSON array, for records that store a list of records
// (the home-tab configurations). A subclass says how one element is read from a JSON object and written.
//
//   class EntriesConverter : public BuiltListConverter<HomeTabEntry> {
//     HomeTabEntry readElement(simdjson::dom::object o) const override { return HomeTabEntry::fromJson(o); }
//     boost::json::value writeElement(const HomeTabEntry& e) const override { return e.toJson(); }
//   };
//
// Reading fails (std::invalid_argument) for a missing value or one that is not an array, and for an
// element that is not an object unless the subclass accepts it in readOther.

#include <simdjson.h>

#include <boost/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace murmel {

template <typename T>
class BuiltListConverter {
 public:
  virtual ~BuiltListConverter() = default;

  [[nodiscard]] std::vector<T> fromJson(simdjson::simdjson_result<simdjson::dom::element> json) const {
    simdjson::dom::element value;
    if (json.get(value) != simdjson::SUCCESS)
      throw std::invalid_argument("expected a JSON array, found nothing");
    simdjson::dom::array array;
    if (value.get_array().get(array) != simdjson::SUCCESS)
      throw std::invalid_argument("expected a JSON array");
    std::vector<T> list;
    list.reserve(array.size());
    for (simdjson::dom::element element : array) {
      simdjson::dom::object object;
      if (element.get_object().get(object) == simdjson::SUCCESS) {
        list.push_back(readElement(object));
      } else {
        list.push_back(readOther(element));
      }
    }
    return list;
  }

  [[nodiscard]] boost::json::array toJson(const std::vector<T>& list) const {
    boost::json::array array;
    array.reserve(list.size());
    for (const T& element : list) array.push_back(writeElement(element));
    return array;
  }

 protected:
  [[nodiscard]] virtual T readElement(simdjson::dom::object object) const = 0;
  [[nodiscard]] virtual boost::json::value writeElement(const T& element) const = 0;
  // An element that is not a JSON object; it must already be a T.
  [[nodiscard]] virtual T readOther(simdjson::dom::element /*element*/) const {
    throw std::invalid_argument("a list element is not a JSON object");
  }
};

}  // namespace murmel
