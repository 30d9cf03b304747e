#pragma once
// Writing models as Boost.JSON values: objects with their keys in declaration order, required members
// always, optional ones only when they hold a value. Used by generated codecs.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tarvix/runtime/errors.h"
#include "tarvix/runtime/model_support.h"

namespace tarvix::codec {

// Compact JSON text of a value. Boost.JSON builds the document; numbers with a fraction are written in
// their shortest form ("80.5", not "8.05E1"), so raw values come back as they arrived.
std::string toText(const boost::json::value& value);

void encodeNumber(const Number& v, boost::json::value& out);
void encodeRawJson(const RawJson& v, boost::json::value& out);
void encodeDateTime(const DateTime& v, boost::json::value& out);

template <class T>
struct Encoder {
  static void encode(const T& v, boost::json::value& out) { Codec<T>::encode(v, out); }
};
template <>
struct Encoder<std::string> {
  static void encode(const std::string& v, boost::json::value& out) { out = boost::json::string_view(v); }
};
template <>
struct Encoder<std::int64_t> {
  static void encode(std::int64_t v, boost::json::value& out) { out = v; }
};
template <>
struct Encoder<bool> {
  static void encode(bool v, boost::json::value& out) { out = v; }
};
template <>
struct Encoder<Number> {
  static void encode(const Number& v, boost::json::value& out) { encodeNumber(v, out); }
};
template <>
struct Encoder<RawJson> {
  static void encode(const RawJson& v, boost::json::value& out) { encodeRawJson(v, out); }
};
template <>
struct Encoder<std::optional<RawJson>> {
  static void encode(const std::optional<RawJson>& v, boost::json::value& out) {
    if (v)
      encodeRawJson(*v, out);
    else
      out = nullptr;
  }
};
template <>
struct Encoder<DateTime> {
  static void encode(const DateTime& v, boost::json::value& out) { encodeDateTime(v, out); }
};
template <>
struct Encoder<Date> {
  static void encode(const Date& v, boost::json::value& out) { out = boost::json::string_view(v.toString()); }
};
template <class T>
struct Encoder<Ref<T>> {
  static void encode(const Ref<T>& v, boost::json::value& out) {
    if (!v) throw stateError(std::string("a required ") + std::string(Codec<T>::name) + " holds no value");
    Codec<T>::encode(*v, out);
  }
};
template <class T>
struct Encoder<std::vector<T>> {
  static void encode(const std::vector<T>& v, boost::json::value& out) {
    auto& array = out.emplace_array();
    array.reserve(v.size());
    for (const auto& e : v) Encoder<T>::encode(e, array.emplace_back(nullptr));
  }
};
template <class T>
struct Encoder<OrderedMap<T>> {
  static void encode(const OrderedMap<T>& v, boost::json::value& out) {
    auto& object = out.emplace_object();
    object.reserve(v.size());
    for (const auto& [k, e] : v) Encoder<T>::encode(e, object[k]);
  }
};

// Adds one member to a model's object; keys arrive in declaration order.
template <class T>
void put(boost::json::object& object, std::string_view key, const T& value) {
  Encoder<T>::encode(value, object[key]);
}

// Writes the variant held by a union's oneOf as that variant's own object.
template <class... V>
void encodeVariant(const std::variant<Ref<V>...>& oneOf, std::string_view unionName, boost::json::value& out) {
  std::visit(
      [&](const auto& ref) {
        if (!ref) throw stateError(std::string(unionName) + " holds no variant");
        Encoder<std::decay_t<decltype(ref)>>::encode(ref, out);
      },
      oneOf);
}

}  // namespace tarvix::codec
