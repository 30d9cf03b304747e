#pragma once
// What a generated model header needs to declare its codec: the codec template and forward
// declarations of the JSON types, so that including the models does not pull in the JSON libraries.

#include <string_view>

namespace simdjson::dom {
class element;
}
namespace boost::json {
class value;
}

namespace tarvix {

// Specialised by the generator for every model, union and enumeration:
//   static constexpr std::string_view name;            // the wire name, e.g. "TimelineAddEntry"
//   static T decode(const simdjson::dom::element&);    // throws CodecError, without the type's own layer
//   static void encode(const T&, boost::json::value&); // throws CodecError for values that cannot be written
template <class T>
struct Codec;

}  // namespace tarvix
