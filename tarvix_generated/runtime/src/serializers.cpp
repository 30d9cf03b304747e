#include "tarvix/runtime/serializers.h"

#include <boost/json/serialize.hpp>
#include <simdjson.h>

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <optional>
#include <string>

#include "tarvix/runtime/registry_support.h"

namespace tarvix {
namespace codec {
namespace {

simdjson::dom::parser& threadParser() {
  thread_local simdjson::dom::parser parser;
  return parser;
}

// The parser keeps about fifteen times the largest text it read (tape, strings, structure index), for
// the life of its thread: after a page of megabytes that is tens of megabytes held by every worker that
// decoded one. Kept for replies of ordinary size; let go after a large one.
constexpr std::size_t kKeptParserCapacity = 512u << 10;

// What a page shared refers into the parse of that page: it is forgotten when the decode ends, however
// it ends, before the parser reads another reply.
struct PageEnd {
  PageEnd() = default;
  PageEnd(const PageEnd&) = delete;
  PageEnd& operator=(const PageEnd&) = delete;
  ~PageEnd() { endPageShared(); }
};

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Whether the number token `n` (valid JSON) holds more than the parser keeps: an integer beyond 64 bits,
// or a value beyond what a double holds.
bool beyondRange(std::string_view n) {
  const bool negative = n.front() == '-';
  const std::string_view digits = n.substr(negative ? 1 : 0);
  if (digits.find_first_of(".eE") == std::string_view::npos) {
    const std::string_view limit = negative ? "9223372036854775808" : "18446744073709551615";
    return digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit);
  }
  // Read in the C locale, whichever the program runs in: a decimal comma would stop at the point.
  static const locale_t c = ::newlocale(LC_ALL_MASK, "C", nullptr);
  const std::string text(n);
  return std::isinf(::strtod_l(text.c_str(), nullptr, c));
}

// The reply with every number the parser cannot hold written as a text of its digits, or none when it
// has no such number. simdjson refuses the whole document for one such number; as a text it fails only
// a member that reads it, as a value of another kind does, and costs nothing where nothing reads it.
std::optional<std::string> numbersBeyondRangeAsText(std::string_view json) {
  std::string out;
  bool changed = false;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < json.size();) {
    const char c = json[i];
    if (c == '"') {
      for (++i; i < json.size() && json[i] != '"'; ++i) {
        if (json[i] == '\\') ++i;
      }
      ++i;
      continue;
    }
    if (c != '-' && !isDigit(c)) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    for (++i; i < json.size() && (isDigit(json[i]) || json[i] == '.' || json[i] == 'e' || json[i] == 'E' ||
                                  json[i] == '+' || json[i] == '-');
         ++i) {
    }
    const std::string_view number = json.substr(start, i - start);
    if (number == "-" || !beyondRange(number)) continue;
    out.append(json.substr(copied, start - copied)).append("\"").append(number).append("\"");
    copied = i;
    changed = true;
  }
  if (!changed) return std::nullopt;
  out.append(json.substr(copied));
  return out;
}

void releaseLargeParser() {
  simdjson::dom::parser& parser = threadParser();
  if (parser.capacity() > kKeptParserCapacity) parser = simdjson::dom::parser();
}

std::optional<CodecError> runDecode(simdjson::error_code parseError, const simdjson::dom::element& root,
                                    std::string_view typeName, RootDecode decode, void* out) {
  if (parseError) return formatError("Invalid JSON", simdjson::error_message(parseError));
  try {
    decode(root, out);
    return std::nullopt;
  } catch (const CodecError& e) {
    if (!e.layered()) return e;
    return e.wrapped(typeName);
  }
}

template <class T>
CodecEntry plainEntry(std::string_view name) {
  return CodecEntry{
      name,
      std::type_index(typeid(T)),
      [](const element& json) -> std::any { return std::any(Decoder<T>::decode(json)); },
      [](const std::any& value, boost::json::value& out) {
        const T* typed = std::any_cast<T>(&value);
        if (!typed) throw typeError("a value of the declared type", "another type");
        Encoder<T>::encode(*typed, out);
      },
  };
}

}  // namespace

std::optional<CodecError> decodeRoot(std::string_view json, std::string_view typeName, RootDecode decode, void* out) {
  simdjson::dom::element root;
  // The parser copies into its own padded buffer when the input cannot be read past its end.
  auto err = threadParser().parse(json.data(), json.size(), true).get(root);
  std::optional<std::string> widened;
  if (err == simdjson::NUMBER_ERROR && (widened = numbersBeyondRangeAsText(json))) {
    err = threadParser().parse(widened->data(), widened->size(), true).get(root);
  }
  const PageEnd pageEnd;
  auto result = runDecode(err, root, typeName, decode, out);
  releaseLargeParser();
  return result;
}

std::optional<CodecError> decodeRoot(const simdjson::padded_string& json, std::string_view typeName,
                                     RootDecode decode, void* out) {
  simdjson::dom::element root;
  auto err = threadParser().parse(json).get(root);
  std::optional<std::string> widened;
  if (err == simdjson::NUMBER_ERROR && (widened = numbersBeyondRangeAsText(std::string_view(json)))) {
    err = threadParser().parse(widened->data(), widened->size(), true).get(root);
  }
  const PageEnd pageEnd;
  auto result = runDecode(err, root, typeName, decode, out);
  releaseLargeParser();
  return result;
}

std::string encodeRoot(const void* value, RootEncode encode) {
  boost::json::value out;
  encode(value, out);
  return toText(out);
}

void addPlainCodecs(Serializers& serializers) {
  serializers.add(plainEntry<std::string>("string"));
  serializers.add(plainEntry<std::int64_t>("int64"));
  serializers.add(plainEntry<Number>("number"));
  serializers.add(plainEntry<bool>("bool"));
  serializers.add(plainEntry<RawJson>("json"));
  serializers.add(plainEntry<DateTime>("datetime"));
  serializers.add(plainEntry<Date>("Date"));
}

}  // namespace codec

void Serializers::add(const codec::CodecEntry& entry) {
  byName_.insert_or_assign(entry.name, entry);
  byType_.insert_or_assign(entry.type, entry);
}

const codec::CodecEntry* Serializers::find(std::string_view typeName) const {
  if (auto it = byName_.find(typeName); it != byName_.end()) return &it->second;
  if (const auto open = typeName.find('<'); open != std::string_view::npos) return find(typeName.substr(0, open));
  return nullptr;
}

const codec::CodecEntry* Serializers::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : &it->second;
}

std::vector<std::string_view> Serializers::names() const {
  std::vector<std::string_view> out;
  out.reserve(byName_.size());
  for (const auto& [name, entry] : byName_) out.push_back(name);
  return out;
}

Result<std::any> Serializers::decode(std::string_view typeName, std::string_view json) const {
  const codec::CodecEntry* entry = find(typeName);
  if (!entry) return codec::stateError("No serializer for '" + std::string(typeName) + "'.");
  struct Target {
    const codec::CodecEntry* entry;
    std::any value;
  } target{entry, {}};
  auto err = codec::decodeRoot(
      json, entry->name,
      [](const simdjson::dom::element& root, void* out) {
        auto* t = static_cast<Target*>(out);
        t->value = t->entry->decode(root);
      },
      &target);
  if (err) return std::move(*err);
  return std::move(target.value);
}

std::string Serializers::encode(std::string_view typeName, const std::any& value) const {
  const codec::CodecEntry* entry = find(typeName);
  if (!entry) throw codec::stateError("No serializer for '" + std::string(typeName) + "'.");
  boost::json::value out;
  entry->encode(value, out);
  return codec::toText(out);
}

}  // namespace tarvix
