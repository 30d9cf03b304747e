/*
 * Typed access to JSON objects for code that stores and reloads records. Required readers fetch
 * through need() and then check the type, so a null under a required key fails as a wrong type.
 * The optional readers do their own lookup and treat an absent key and a null alike, while a value
 * of another type still throws. orNull and list are the writing side, and what orNull writes can
 * be read back by optStr and optInteger.
 */
#pragma once
// Small readers and writers shared by the records' stored JSON forms. Readers throw
// std::invalid_argument naming the key when a value is missing or of another type.

#include <boost/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murmel::data::json {

// The reference points into `o`, so it must not outlive the object or be kept across changes to
// it.
inline const boost::json::value& need(const boost::json::object& o, std::string_view key) {
  const auto* v = o.if_contains(key);
  if (v == nullptr) throw std::invalid_argument("missing key \"" + std::string(key) + "\"");
  return *v;
}

inline std::string str(const boost::json::object& o, std::string_view key) {
  const auto& v = need(o, key);
  if (!v.is_string()) throw std::invalid_argument("\"" + std::string(key) + "\" is not a text");
  return std::string(v.get_string());
}

// Accepting an absent key lets a record gain a field while forms stored earlier stay readable, as
// with a tweet's threadId.
inline std::optional<std::string> optStr(const boost::json::object& o, std::string_view key) {
  const auto* v = o.if_contains(key);
  if (v == nullptr || v->is_null()) return std::nullopt;
  if (!v->is_string()) throw std::invalid_argument("\"" + std::string(key) + "\" is not a text");
  return std::string(v->get_string());
}

// Nothing is converted: 5.0 is held as a double and refused, and so is a parsed number too large
// for a signed 64-bit integer, which Boost.JSON holds as unsigned.
inline std::int64_t integer(const boost::json::object& o, std::string_view key) {
  const auto& v = need(o, key);
  if (!v.is_int64()) throw std::invalid_argument("\"" + std::string(key) + "\" is not an integer");
  return v.get_int64();
}

inline std::optional<std::int64_t> optInteger(const boost::json::object& o, std::string_view key) {
  const auto* v = o.if_contains(key);
  if (v == nullptr || v->is_null()) return std::nullopt;
  if (!v->is_int64()) throw std::invalid_argument("\"" + std::string(key) + "\" is not an integer");
  return v->get_int64();
}

// Integers are accepted too, so a stored 2 reads as 2.0. Beyond 2^53 the conversion to double may
// round.
inline double number(const boost::json::object& o, std::string_view key) {
  const auto& v = need(o, key);
  if (v.is_double()) return v.get_double();
  if (v.is_int64()) return static_cast<double>(v.get_int64());
  throw std::invalid_argument("\"" + std::string(key) + "\" is not a number");
}

// Only true and false pass; 0, 1 and "true" throw.
inline bool boolean(const boost::json::object& o, std::string_view key) {
  const auto& v = need(o, key);
  if (!v.is_bool()) throw std::invalid_argument("\"" + std::string(key) + "\" is not a boolean");
  return v.get_bool();
}

inline const boost::json::object& obj(const boost::json::object& o, std::string_view key) {
  const auto& v = need(o, key);
  if (!v.is_object()) throw std::invalid_argument("\"" + std::string(key) + "\" is not an object");
  return v.get_object();
}

// Null stands for both an absent key and a stored null, so callers can test the pointer and read
// in one `if`. Otherwise it points into `o`, which keeps ownership.
inline const boost::json::object* optObj(const boost::json::object& o, std::string_view key) {
  const auto* v = o.if_contains(key);
  if (v == nullptr || v->is_null()) return nullptr;
  if (!v->is_object()) throw std::invalid_argument("\"" + std::string(key) + "\" is not an object");
  return &v->get_object();
}

inline const boost::json::array& arr(const boost::json::object& o, std::string_view key) {
  const auto& v = need(o, key);
  if (!v.is_array()) throw std::invalid_argument("\"" + std::string(key) + "\" is not a list");
  return v.get_array();
}

// For elements of a list, which have no key of their own to name in the message.
inline const boost::json::object& asObject(const boost::json::value& v) {
  if (!v.is_object()) throw std::invalid_argument("list element is not an object");
  return v.get_object();
}

// A single element that is no text rejects the whole list; an empty list gives an empty vector.
inline std::vector<std::string> strings(const boost::json::object& o, std::string_view key) {
  std::vector<std::string> out;
  for (const auto& v : arr(o, key)) {
    if (!v.is_string()) throw std::invalid_argument("\"" + std::string(key) + "\" holds a non-text");
    out.emplace_back(v.get_string());
  }
  return out;
}

// Only a missing value becomes null. An empty text is written as "", so the two stay distinct when
// read back with optStr.
inline boost::json::value orNull(const std::optional<std::string>& s) {
  return s ? boost::json::value(*s) : boost::json::value(nullptr);
}

// Likewise a count of 0 is written as 0, not as null.
inline boost::json::value orNull(const std::optional<std::int64_t>& n) {
  return n ? boost::json::value(*n) : boost::json::value(nullptr);
}

// Keeps the order of `items`; `toValue` is called once for each and must return something a JSON
// value can be made from, such as an object or a value.
template <class T, class F>
boost::json::array list(const std::vector<T>& items, F&& toValue) {
  boost::json::array a;
  a.reserve(items.size());
  for (const auto& item : items) a.push_back(toValue(item));
  return a;
}

}  // namespace murmel::data::json
