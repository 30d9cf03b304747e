#pragma once
// Builds by-name codec entries for generated types; included by generated registration code.

#include <any>
#include <typeindex>

#include "tarvix/runtime/decode.h"
#include "tarvix/runtime/encode.h"
#include "tarvix/runtime/serializers.h"

namespace tarvix::codec {

template <class T>
CodecEntry entryFor() {
  return CodecEntry{
      Codec<T>::name,
      std::type_index(typeid(T)),
      [](const element& json) -> std::any { return std::any(Codec<T>::decode(json)); },
      [](const std::any& value, boost::json::value& out) {
        const T* typed = std::any_cast<T>(&value);
        if (!typed) throw typeError(std::string("a value of type ") + std::string(Codec<T>::name), "another type");
        Codec<T>::encode(*typed, out);
      },
  };
}

// The plain types: "string", "int64", "number", "bool", "json", "datetime", "Date".
void addPlainCodecs(Serializers& serializers);

}  // namespace tarvix::codec
