#pragma once
// One-of values without a discriminator: the same JSON value is decoded as every alternative, always
// all of them and in order, and exactly one must match. Used by generated codecs of [[oneof]] entries.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tarvix/runtime/decode.h"
#include "tarvix/runtime/encode.h"

namespace tarvix::codec {

// "OneOf<string, Status>": the declared one-of type as failure texts name it.
template <class Variant>
std::string oneOfTypeName() {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    std::string name = "OneOf<";
    ((name += (I ? ", " : "") + DeclaredTypeName<std::variant_alternative_t<I, Variant>>::get()), ...);
    return name + ">";
  }(std::make_index_sequence<std::variant_size_v<Variant>>{});
}

[[nodiscard]] inline CodecError unsupportedOneOf(const std::string& message) {
  return CodecError(CodecError::Kind::oneOf, message, "Unsupported operation: " + message);
}

template <class Variant, std::size_t I>
void tryAlternative(const element& e, std::optional<Variant>& found, std::vector<std::string>& matched) {
  using T = std::variant_alternative_t<I, Variant>;
  try {
    T value = decodeAs<T>(e);
    if (!found) found.emplace(std::in_place_index<I>, std::move(value));
    matched.push_back(DeclaredTypeName<T>::get());
  } catch (const CodecError&) {
    // A failure only means that this alternative does not match.
  }
}

// The failure is reported one layer down, as a decode of the declared one-of type.
template <class Variant>
Variant decodeOneOf(const element& e) {
  std::optional<Variant> found;
  std::vector<std::string> matched;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (tryAlternative<Variant, I>(e, found, matched), ...);
  }(std::make_index_sequence<std::variant_size_v<Variant>>{});
  const std::string declared = oneOfTypeName<Variant>();
  if (matched.size() > 1) {
    std::string list;
    for (const auto& m : matched) list += (list.empty() ? "" : ", ") + m;
    throw unsupportedOneOf("more than one match found: " + list).wrapped(declared);
  }
  if (!found) throw unsupportedOneOf("failed to deserialize to any of the provided types: " + declared).wrapped(declared);
  return std::move(*found);
}

// Writes the held alternative with its own codec: a text as a bare JSON string, a model as its object.
template <class Variant>
void encodeOneOf(const Variant& value, boost::json::value& out) {
  std::visit([&](const auto& held) { Encoder<std::decay_t<decltype(held)>>::encode(held, out); }, value);
}

}  // namespace tarvix::codec
