/*
 * Moves values between JSON text and C++ types, and keeps the registry that picks a codec by type
 * name or by C++ type. A decode parses on the thread's own parser, walks the resulting tree into
 * the caller's output, then gives up an oversized parser. The tree lives inside that parser, so it
 * must be fully read before the thread parses again. A CodecError raised while decoding is
 * returned to the caller, whereas encoding lets its errors out as exceptions.
 */
#include "tarvix/runtime/serializers.h"

#include <boost/json/serialize.hpp>
#include <simdjson.h>

#include "tarvix/runtime/registry_support.h"
#include "tarvix/runtime/reply_parse.h"

namespace tarvix {
namespace codec {
namespace {

// One parser per thread needs no lock and reuses its buffers. A decode callback must not start
// another decodeRoot on the same thread: the second parse would overwrite the tree the first is
// still reading.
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
  // A copy would end the page's sharing a second time, and too early.
  PageEnd(const PageEnd&) = delete;
  PageEnd& operator=(const PageEnd&) = delete;
  ~PageEnd() { endPageShared(); }
};

void releaseLargeParser() {
  simdjson::dom::parser& parser = threadParser();
  // Assigning a fresh parser frees the old buffers and with them the tree, so this may run only
  // after the decode. A capacity of exactly 524288 bytes is kept.
  if (parser.capacity() > kKeptParserCapacity) parser = simdjson::dom::parser();
}

std::optional<CodecError> runDecode(simdjson::error_code parseError, const simdjson::dom::element& root,
                                    std::string_view typeName, RootDecode decode, void* out) {
  // After a failed parse the root refers to no document, so it must not reach the decode function.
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
        // The pointer form of any_cast yields null on a mismatch and converts nothing: an int
        // handed to the int64 codec is refused, not widened.
        const T* typed = std::any_cast<T>(&value);
        if (!typed) throw typeError("a value of the declared type", "another type");
        Encoder<T>::encode(*typed, out);
      },
  };
}

}  // namespace

std::optional<CodecError> decodeRoot(std::string_view json, std::string_view typeName, RootDecode decode, void* out) {
  simdjson::dom::element root;
  const auto err = parseReply(threadParser(), json, root);
  // Named, so that it lives until the function returns; its destructor also runs when the decode
  // throws something other than a CodecError.
  const PageEnd pageEnd;
  auto result = runDecode(err, root, typeName, decode, out);
  releaseLargeParser();
  return result;
}

std::optional<CodecError> decodeRoot(const simdjson::padded_string& json, std::string_view typeName,
                                     RootDecode decode, void* out) {
  simdjson::dom::element root;
  const auto err = parsePaddedReply(threadParser(), json, root);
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
  // The last registration wins in both maps. A type added under two names stays reachable by
  // either, but a lookup by type gives the later entry.
  byName_.insert_or_assign(entry.name, entry);
  byType_.insert_or_assign(entry.type, entry);
}

const codec::CodecEntry* Serializers::find(std::string_view typeName) const {
  if (auto it = byName_.find(typeName); it != byName_.end()) return &it->second;
  // A generic name falls back to the part before its first '<': "Page<Item>" is looked up as
  // "Page". The shortened name holds no '<', so this recurses once at most.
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
  // The decode function receives only a void pointer and its lambda captures nothing, so the entry
  // travels beside the slot for the result.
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
