#pragma once
// Reading models straight from a simdjson DOM. Used by generated codecs; callers go through
// Serializers. Every decode by declared type adds one "Deserializing to 'T' failed due to: " layer
// to a failure, as the registry of the service's generated client does.

#include <simdjson.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tarvix/runtime/errors.h"
#include "tarvix/runtime/model_support.h"
#include "tarvix/runtime/page_decode.h"

namespace tarvix::codec {
struct TapeWalk;
}  // namespace tarvix::codec

// simdjson lets its string builders reach an element's place on the parsed document's tape: this one
// hands that place out and makes elements of places, so that the decoder walks an object's members
// straight on the tape (the DOM iterator steps with a call per member).
template <>
class simdjson::internal::string_builder<tarvix::codec::TapeWalk> {
 public:
  static const simdjson::internal::tape_ref& of(const simdjson::dom::element& e) { return e.tape; }
  static simdjson::dom::element at(const simdjson::dom::document* doc, std::size_t index) {
    return simdjson::dom::element(simdjson::internal::tape_ref(doc, index));
  }
};

namespace tarvix::codec {

using simdjson::dom::element;
using Tape = simdjson::internal::string_builder<TapeWalk>;

// The place on the tape past the value at `index`: a container's first word holds the place past its
// end, a number takes two words, anything else one.
[[gnu::always_inline]] inline std::size_t pastValue(const std::uint64_t* tape, std::size_t index) {
  const std::uint64_t word = tape[index];
  const auto kind = static_cast<char>(word >> 56);
  if (kind == '{' || kind == '[') return static_cast<std::uint32_t>(word);
  return index + 1 + static_cast<std::size_t>(kind == 'l' || kind == 'u' || kind == 'd');
}

// The text of a key or string at `index` of `doc`'s tape: its length and bytes on the string buffer.
[[gnu::always_inline]] inline std::string_view textAt(const simdjson::dom::document* doc, std::size_t index) {
  const std::uint8_t* at = doc->string_buf.get() + (doc->tape[index] & simdjson::internal::JSON_VALUE_MASK);
  std::uint32_t length = 0;
  std::memcpy(&length, at, sizeof length);
  return {reinterpret_cast<const char*>(at + sizeof length), length};
}

// The contents of a container on the tape: the places from past its opening word to its closing one
// (its opening word holds the place past that).
struct TapeSpan {
  const simdjson::dom::document* doc;
  const std::uint64_t* tape;
  std::size_t first;
  std::size_t end;
};
[[gnu::always_inline]] inline TapeSpan spanOf(const element& e) {
  const auto& ref = Tape::of(e);
  const std::uint64_t* tape = ref.doc->tape.get();
  return {ref.doc, tape, ref.json_index + 1, static_cast<std::uint32_t>(tape[ref.json_index]) - std::size_t{1}};
}

// Calls fn(element) for each element of the array `e` (checked to be one), in order.
template <class Fn>
void forEachArrayElement(const element& e, Fn&& fn) {
  const TapeSpan span = spanOf(e);
  for (std::size_t i = span.first; i < span.end;) {
    const std::size_t item = i;
    i = pastValue(span.tape, item);
    fn(Tape::at(span.doc, item));
  }
}

// Calls fn(key, document, value place) for each member of the object `e` (checked to be one), in order.
template <class Fn>
void forEachObjectMember(const element& e, Fn&& fn) {
  const TapeSpan span = spanOf(e);
  for (std::size_t i = span.first; i < span.end;) {
    const std::size_t value = i + 1;
    const std::string_view key = textAt(span.doc, i);
    i = pastValue(span.tape, value);
    fn(key, span.doc, value);
  }
}

// Typed views of an element whose type was checked (no temporaries left dangling).
inline simdjson::dom::array asArray(const element& e) {
  simdjson::dom::array out;
  [[maybe_unused]] const auto err = e.get_array().get(out);
  return out;
}
inline simdjson::dom::object asObject(const element& e) {
  simdjson::dom::object out;
  [[maybe_unused]] const auto err = e.get_object().get(out);
  return out;
}
inline std::string_view asString(const element& e) {
  std::string_view out;
  [[maybe_unused]] const auto err = e.get_string().get(out);
  return out;
}

// A member name or discriminator against a text of the code. Every member of every model of a page is
// matched this way: a comparison of known length that the compiler unrolls, where string_view's == is a
// call into memcmp.
template <std::size_t N>
inline bool isText(std::string_view text, const char (&literal)[N]) {
  return text.size() == N - 1 && std::memcmp(text.data(), literal, N - 1) == 0;
}

// "a string", "a number with a fraction", "null" ... for failure texts.
[[nodiscard]] std::string_view kindName(const element& e);

// The declared type's name as failure texts show it.
template <class T>
struct DeclaredTypeName {
  static std::string get() { return std::string(Codec<T>::name); }
};
template <>
struct DeclaredTypeName<std::string> {
  static std::string get() { return "string"; }
};
template <>
struct DeclaredTypeName<std::int64_t> {
  static std::string get() { return "int64"; }
};
template <>
struct DeclaredTypeName<bool> {
  static std::string get() { return "bool"; }
};
template <>
struct DeclaredTypeName<Number> {
  static std::string get() { return "number"; }
};
template <>
struct DeclaredTypeName<RawJson> {
  static std::string get() { return "json"; }
};
template <>
struct DeclaredTypeName<std::optional<RawJson>> {
  static std::string get() { return "json?"; }
};
template <>
struct DeclaredTypeName<DateTime> {
  static std::string get() { return "datetime"; }
};
template <>
struct DeclaredTypeName<Date> {
  static std::string get() { return "Date"; }
};
template <class T>
struct DeclaredTypeName<Ref<T>> {
  static std::string get() { return DeclaredTypeName<T>::get(); }
};
template <class T>
struct DeclaredTypeName<std::vector<T>> {
  static std::string get() { return "list<" + DeclaredTypeName<T>::get() + ">"; }
};
template <class T>
struct DeclaredTypeName<OrderedMap<T>> {
  static std::string get() { return "map<" + DeclaredTypeName<T>::get() + ">"; }
};

std::string decodeString(const element& e);
std::int64_t decodeInt64(const element& e);
bool decodeBool(const element& e);
Number decodeNumber(const element& e);
RawJson decodeRawJson(const element& e);
// A key of a parsed document as the raw JSON text it is (a key is a text).
RawJson rawJsonOfKey(std::string_view key);
DateTime decodeDateTime(const element& e);
Date decodeDate(const element& e);

template <class T>
struct Decoder {
  static T decode(const element& e) { return Codec<T>::decode(e); }
};
template <>
struct Decoder<std::string> {
  static std::string decode(const element& e) { return decodeString(e); }
};
template <>
struct Decoder<std::int64_t> {
  static std::int64_t decode(const element& e) { return decodeInt64(e); }
};
template <>
struct Decoder<bool> {
  static bool decode(const element& e) { return decodeBool(e); }
};
template <>
struct Decoder<Number> {
  static Number decode(const element& e) { return decodeNumber(e); }
};
template <>
struct Decoder<RawJson> {
  static RawJson decode(const element& e) { return decodeRawJson(e); }
};
template <>
struct Decoder<std::optional<RawJson>> {
  static std::optional<RawJson> decode(const element& e) {
    if (e.is_null()) return std::nullopt;
    return decodeRawJson(e);
  }
};
template <>
struct Decoder<DateTime> {
  static DateTime decode(const element& e) { return decodeDateTime(e); }
};
template <>
struct Decoder<Date> {
  static Date decode(const element& e) { return decodeDate(e); }
};

template <class T>
T decodeAs(const element& e);

// Fails exactly as decodeAs<T> would, without keeping the value: a text is only looked at for its kind,
// so no copy of it is made.
template <class T>
void checkAs(const element& e) {
  if constexpr (std::is_same_v<T, std::string>) {
    if (e.type() == simdjson::dom::element_type::STRING) return;
  }
  (void)decodeAs<T>(e);
}

// Decodes the text `e` into `member` (a text, or an optional one) as `member = decodeAs<std::string>(e)`
// does, failing alike, but straight from the parser's string buffer into the member's own: a page has
// some five thousand texts, each made as a string and then moved into its member otherwise.
template <class Member>
inline void decodeText(const element& e, Member& member) {
  const auto& ref = Tape::of(e);
  if (static_cast<char>(ref.doc->tape[ref.json_index] >> 56) != '"') {
    member = decodeAs<std::string>(e);
    return;
  }
  const std::string_view text = textAt(ref.doc, ref.json_index);
  if constexpr (std::is_same_v<Member, std::string>) {
    // Made anew where it stands (assign takes a general, out-of-line way for a text that does not fit
    // the inline buffer); an allocation that fails leaves it empty.
    std::destroy_at(&member);
    try {
      std::construct_at(&member, text.data(), text.size());
    } catch (...) {
      std::construct_at(&member);
      throw;
    }
  } else {
    member.emplace(text);
  }
}

// Decodes `e` onto the end of `list`, a model being decoded in place: the lists of a page hold thousands
// of models, each moved once otherwise. Fails as decodeAs<T> does, leaving `list` as it was.
template <class T>
void appendDecoded(std::vector<T>& list, const element& e);

// While a page is decoded for its records (PageDecode), a model marked page_shared that comes again
// equal in every value shares the value decoded first: a list page carries each author once per tweet
// (some 230 users, 96 different). Copies are found by the text of the model's key member (`key` is
// empty when there is none) and compared value by value; nothing is kept past the page.
[[nodiscard]] std::string_view pageSharedKey(const element& e, std::string_view member);
[[nodiscard]] std::shared_ptr<const void> findPageShared(const void* type, std::string_view key,
                                                         const element& e);
void keepPageShared(const void* type, std::string_view key, const element& e,
                    std::shared_ptr<const void> value);
// Forgets what the page shared (its texts and values belong to the parse of that page).
void endPageShared();

template <class T>
struct Decoder<Ref<T>> {
  static Ref<T> decode(const element& e) {
    if constexpr (requires { Codec<T>::kPageSharedKey; }) {
      if (decodingPage()) {
        const std::string_view key = pageSharedKey(e, Codec<T>::kPageSharedKey);
        if (key.empty()) return made(e);
        const void* type = &Codec<T>::name;
        if (auto found = findPageShared(type, key, e))
          return Ref<T>(std::static_pointer_cast<const T>(found));
        Ref<T> value = made(e);
        keepPageShared(type, key, e, value.shared());
        return value;
      }
    }
    return made(e);
  }

 private:
  static Ref<T> made(const element& e) {
    if constexpr (requires(T& out) { Codec<T>::decodeInto(e, out); }) {
      // Decoded where it will live: a page holds thousands of nested models, each moved once otherwise.
      auto value = std::make_shared<T>();
      Codec<T>::decodeInto(e, *value);
      return Ref<T>(std::shared_ptr<const T>(std::move(value)));
    } else {
      return Ref<T>(std::make_shared<const T>(Codec<T>::decode(e)));
    }
  }
};

template <class T>
struct Decoder<std::vector<T>> {
  static std::vector<T> decode(const element& e) {
    std::vector<T> out;
    if (e.type() == simdjson::dom::element_type::ARRAY) {
      out.reserve(asArray(e).size());
      forEachArrayElement(e, [&out](const element& item) { appendDecoded(out, item); });
      return out;
    }
    if (e.type() == simdjson::dom::element_type::OBJECT) {
      // An object where a list is declared reads as its keys and values in turn.
      for (auto field : asObject(e)) {
        if (field.value.is_null()) continue;
        out.push_back(decodeKeyAs<T>(field.key));
        appendDecoded(out, field.value);
      }
      return out;
    }
    throw typeError("a JSON array", kindName(e));
  }

 private:
  template <class E>
  static E decodeKeyAs(std::string_view key) {
    if constexpr (std::is_same_v<E, std::string>) {
      return std::string(key);
    } else if constexpr (std::is_same_v<E, RawJson> || std::is_same_v<E, std::optional<RawJson>>) {
      return E(rawJsonOfKey(key));
    } else {
      CodecError err = typeError(DeclaredTypeName<E>::get(), "a string");
      throw err.wrapped(DeclaredTypeName<E>::get());
    }
  }
};

template <class T>
struct Decoder<OrderedMap<T>> {
  static OrderedMap<T> decode(const element& e) {
    OrderedMap<T> out;
    if (e.type() == simdjson::dom::element_type::OBJECT) {
      // Null values are kept here and reach the value type's decoding.
      for (auto field : asObject(e)) out.set(std::string(field.key), decodeAs<T>(field.value));
      return out;
    }
    if (e.type() == simdjson::dom::element_type::ARRAY) {
      const auto array = asArray(e);
      if (array.size() % 2 != 0) throw indexError("a flat key and value sequence of odd length");
      for (auto it = array.begin(); it != array.end(); ++it) {
        std::string key = decodeAs<std::string>(*it);
        ++it;
        out.set(std::move(key), decodeAs<T>(*it));
      }
      return out;
    }
    throw typeError("a JSON object", kindName(e));
  }
};

template <class T>
T decodeAs(const element& e) {
  try {
    return Decoder<T>::decode(e);
  } catch (const CodecError& err) {
    if (!err.layered()) throw;
    throw err.wrapped(DeclaredTypeName<T>::get());
  }
}

template <class T>
void appendDecoded(std::vector<T>& list, const element& e) {
  if constexpr (requires(T& out) { Codec<T>::decodeInto(e, out); }) {
    T& made = list.emplace_back();
    try {
      Codec<T>::decodeInto(e, made);
    } catch (const CodecError& err) {
      list.pop_back();
      if (!err.layered()) throw;
      throw err.wrapped(DeclaredTypeName<T>::get());
    } catch (...) {
      list.pop_back();
      throw;
    }
  } else {
    list.push_back(decodeAs<T>(e));
  }
}

// Notes a list element that was left out because it does not decode: its "entryId" and the type names
// along its content, never its values or the failure text (which may quote them).
void reportSkipped(std::string_view declaredType, const element& e);

// A list from which elements that do not decode are left out (and reported): the service adds entry,
// item and user kinds this client does not know, and one of them must not cost the rest of the page.
// Anything but an array reads as a plain list does.
template <class T>
std::vector<T> decodeListSkipping(const element& e) {
  if (e.type() != simdjson::dom::element_type::ARRAY) return decodeAs<std::vector<T>>(e);
  std::vector<T> out;
  out.reserve(asArray(e).size());
  forEachArrayElement(e, [&out](const element& item) {
    try {
      appendDecoded(out, item);
    } catch (const CodecError&) {
      reportSkipped(DeclaredTypeName<T>::get(), item);
    }
  });
  return out;
}

// Calls fn(key, value) for each member of the flat key/value sequence of a model: the members of an
// object (null values left out), or the elements of an array taken two at a time.
template <class Fn, bool kNulls = false>
void forEachMember(const element& e, Fn&& fn) {
  if (e.type() == simdjson::dom::element_type::OBJECT) {
    forEachObjectMember(e, [&fn](std::string_view key, const simdjson::dom::document* doc, std::size_t value) {
      if (!kNulls && static_cast<char>(doc->tape[value] >> 56) == 'n') return;
      fn(key, Tape::at(doc, value));
    });
    return;
  }
  if (e.type() == simdjson::dom::element_type::ARRAY) {
    const auto array = asArray(e);
    if (array.size() % 2 != 0) throw indexError("a flat key and value sequence of odd length");
    for (auto it = array.begin(); it != array.end(); ++it) {
      element key = *it;
      ++it;
      if (key.type() != simdjson::dom::element_type::STRING) throw typeError("a string key", kindName(key));
      element value = *it;
      if (!kNulls && value.is_null()) continue;
      fn(asString(key), value);
    }
    return;
  }
  throw typeError("a JSON object", kindName(e));
}

// As forEachMember, null values included: for a model whose other members a hand-written collector
// reads, where the first member of a name counts even when it is null.
template <class Fn>
void forEachMemberAndNull(const element& e, Fn&& fn) {
  forEachMember<Fn, true>(e, std::forward<Fn>(fn));
}

// The discriminator of a union object: the text under the first member named `key` that holds a
// value; without one, the name of the object's first member that holds a value.
[[nodiscard]] std::string_view discriminatorOf(const element& e, std::string_view key);

}  // namespace tarvix::codec

namespace tarvix::codec {

// Enumerations: a text that is a wire value or a member name; anything else fails with an argument
// failure whose message is the text (empty for a value that is not text).
template <class E>
E decodeEnum(const element& e) {
  if (e.type() != simdjson::dom::element_type::STRING) throw argumentError("");
  return enumFromWire<E>(asString(e));
}

}  // namespace tarvix::codec
