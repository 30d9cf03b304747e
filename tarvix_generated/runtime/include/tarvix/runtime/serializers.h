#pragma once
// Serializers: the registry that decodes JSON into models and encodes models into JSON by declared
// type. The typed calls (decode<T>, encode<T>) find the codec at compile time; the calls by type name
// look it up in the table that the generated registration fills (every model, union and enumeration
// under its wire name, plus the plain types "string", "int64", "number", "bool", "json", "datetime"
// and "Date").
//
// Decoding reads the bytes with simdjson (one parser reused per thread) straight into the models.
// It is all or nothing: a Result holds either the whole value or the failure, whose text() is the
// chain from the root type inwards, for example
//   Deserializing to 'TimelineResponse' failed due to: Deserializing to 'HomeTimelineResponseData'
//   failed due to: ... Tried to construct class "Tweet" with null for non-nullable field "restId".
// Encoding writes compact JSON with keys in declaration order (Boost.JSON); it throws CodecError for a
// value that cannot be written (a local date-time: "Must be in utc for serialization.").

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "tarvix/runtime/codec_fwd.h"
#include "tarvix/runtime/errors.h"
#include "tarvix/runtime/page_decode.h"
#include "tarvix/runtime/result.h"

namespace simdjson {
struct padded_string;
}

namespace tarvix {

namespace codec {

using RootDecode = void (*)(const simdjson::dom::element& json, void* out);
using RootEncode = void (*)(const void* value, boost::json::value& out);

// Parses with this thread's parser and runs `decode`; returns the failure, with the root's layer.
std::optional<CodecError> decodeRoot(std::string_view json, std::string_view typeName, RootDecode decode, void* out);
std::optional<CodecError> decodeRoot(const simdjson::padded_string& json, std::string_view typeName, RootDecode decode,
                                     void* out);
std::string encodeRoot(const void* value, RootEncode encode);

// One codec in the by-name table.
struct CodecEntry {
  std::string_view name;
  std::type_index type;
  std::any (*decode)(const simdjson::dom::element& json);  // without the type's own layer
  void (*encode)(const std::any& value, boost::json::value& out);
};

}  // namespace codec

class Serializers {
 public:
  // A codec added later replaces an earlier one under the same name or type.
  void add(const codec::CodecEntry& entry);
  // The codec filed under the declared type's name; a name with type arguments ("list<Media>") is
  // also tried without them. Null when there is none.
  [[nodiscard]] const codec::CodecEntry* find(std::string_view typeName) const;
  [[nodiscard]] const codec::CodecEntry* find(std::type_index type) const;
  [[nodiscard]] std::vector<std::string_view> names() const;

  template <class T>
  [[nodiscard]] Result<T> decode(std::string_view json) const {
    std::optional<T> out;
    if (auto err = codec::decodeRoot(json, Codec<T>::name, &decodeInto<T>, &out)) return std::move(*err);
    return std::move(*out);
  }
  // The same for bytes already padded for simdjson (no copy).
  template <class T>
  [[nodiscard]] Result<T> decodePadded(const simdjson::padded_string& json) const {
    std::optional<T> out;
    if (auto err = codec::decodeRoot(json, Codec<T>::name, &decodeInto<T>, &out)) return std::move(*err);
    return std::move(*out);
  }
  // A timeline page decoded for its tweet records (see PageDecode): the members no record reads are
  // passed over.
  template <class T>
  [[nodiscard]] Result<T> decodePage(std::string_view json) const {
    codec::PageDecode page;
    return decode<T>(json);
  }
  template <class T>
  [[nodiscard]] Result<T> decodePagePadded(const simdjson::padded_string& json) const {
    codec::PageDecode page;
    return decodePadded<T>(json);
  }
  template <class T>
  [[nodiscard]] std::string encode(const T& value) const {
    return codec::encodeRoot(&value, &encodeFrom<T>);
  }

  // By declared type name. Unknown names fail with a state failure naming the type; an encode of a
  // value of another type fails with a type failure before anything is written.
  [[nodiscard]] Result<std::any> decode(std::string_view typeName, std::string_view json) const;
  [[nodiscard]] std::string encode(std::string_view typeName, const std::any& value) const;

 private:
  template <class T>
  static void decodeInto(const simdjson::dom::element& json, void* out) {
    static_cast<std::optional<T>*>(out)->emplace(Codec<T>::decode(json));
  }
  template <class T>
  static void encodeFrom(const void* value, boost::json::value& out) {
    Codec<T>::encode(*static_cast<const T*>(value), out);
  }

  std::unordered_map<std::string_view, codec::CodecEntry> byName_;
  std::unordered_map<std::type_index, codec::CodecEntry> byType_;
};

namespace codec {
// The codec entry of a generated type, for registration (defined in registry_support.h).
template <class T>
CodecEntry entryFor();
}  // namespace codec

}  // namespace tarvix
