#include "tarvix/runtime/decode.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "murmel/log/logger.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvix::codec {

using simdjson::dom::element_type;

namespace {

// The text at `pointer` when it is short and made of name characters only (ids and type names; anything
// else could be content and is not logged).
std::optional<std::string_view> nameAt(const element& e, std::string_view pointer, bool dashes) {
  std::string_view text;
  if (e.at_pointer(pointer).get(text) || text.empty() || text.size() > 100) return std::nullopt;
  for (char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain && !(dashes && c == '-')) return std::nullopt;
  }
  return text;
}

}  // namespace

void reportSkipped(std::string_view declaredType, const element& e) {
  std::string note = "left out a " + std::string(declaredType) + " it cannot read";
  if (auto id = nameAt(e, "/entryId", true)) note += ": entry " + std::string(*id);
  std::string types;
  for (std::string_view pointer :
       {"/__typename", "/type", "/content/__typename", "/content/itemContent/__typename", "/item/itemContent/__typename",
        "/result/__typename", "/content/itemContent/user_results/result/__typename",
        "/item/itemContent/user_results/result/__typename"}) {
    if (auto name = nameAt(e, pointer, false)) types += (types.empty() ? "" : "/") + std::string(*name);
  }
  note += ", type " + (types.empty() ? std::string("unknown") : types);
  murmel::log::Logger::get("tarvix.codec").warning(note);
}

std::string_view kindName(const element& e) {
  switch (e.type()) {
    case element_type::ARRAY: return "an array";
    case element_type::OBJECT: return "an object";
    case element_type::INT64: return "an integer";
    case element_type::UINT64: return "an integer beyond 64 bits";
    case element_type::DOUBLE: return "a number with a fraction or exponent";
    case element_type::STRING: return "a string";
    case element_type::BOOL: return "a boolean";
    case element_type::NULL_VALUE: return "null";
  }
  return "an unknown value";
}

std::string decodeString(const element& e) {
  if (e.type() != element_type::STRING) throw typeError("a string", kindName(e));
  return std::string(asString(e));
}

std::int64_t decodeInt64(const element& e) {
  if (e.type() != element_type::INT64) throw typeError("an integer", kindName(e));
  std::int64_t v = 0;
  [[maybe_unused]] const auto err = e.get_int64().get(v);
  return v;
}

bool decodeBool(const element& e) {
  if (e.type() != element_type::BOOL) throw typeError("a boolean", kindName(e));
  bool v = false;
  [[maybe_unused]] const auto err = e.get_bool().get(v);
  return v;
}

Number decodeNumber(const element& e) {
  switch (e.type()) {
    case element_type::INT64: {
      std::int64_t v = 0;
      [[maybe_unused]] const auto err = e.get_int64().get(v);
      return Number(v);
    }
    case element_type::UINT64: {
      std::uint64_t v = 0;
      [[maybe_unused]] const auto err = e.get_uint64().get(v);
      return Number(static_cast<double>(v));
    }
    case element_type::DOUBLE: {
      double v = 0;
      [[maybe_unused]] const auto err = e.get_double().get(v);
      return Number(v);
    }
    case element_type::STRING: {
      const std::string_view s = asString(e);
      if (s == "NaN") return Number(std::numeric_limits<double>::quiet_NaN());
      if (s == "INF") return Number(std::numeric_limits<double>::infinity());
      if (s == "-INF") return Number(-std::numeric_limits<double>::infinity());
      throw typeError("a number or \"NaN\", \"INF\", \"-INF\"", "another string");
    }
    default: throw typeError("a number", kindName(e));
  }
}

namespace {

// Text being written, grown by doubling and kept by its thread: raw values are mostly a few dozen bytes,
// a page has hundreds of them, and std::string's append is a call per piece.
class TextBuffer {
 public:
  void put(char c) {
    if (used_ == room_) grow(1);
    data_[used_++] = c;
  }
  void put(const char* text, std::size_t length) {
    if (room_ - used_ < length) grow(length);
    std::memcpy(data_.get() + used_, text, length);
    used_ += length;
  }
  template <std::size_t N>
  void put(const char (&literal)[N]) {
    put(literal, N - 1);
  }
  void clear() { used_ = 0; }
  [[nodiscard]] std::string_view view() const { return {data_.get(), used_}; }

 private:
  void grow(std::size_t more) {
    const std::size_t room = std::max(room_ * 2, std::max<std::size_t>(used_ + more, 256));
    auto bigger = std::make_unique<char[]>(room);
    if (used_ != 0) std::memcpy(bigger.get(), data_.get(), used_);
    data_ = std::move(bigger);
    room_ = room;
  }

  std::unique_ptr<char[]> data_;
  std::size_t used_ = 0;
  std::size_t room_ = 0;
};

// Whether one of the eight bytes of `word` is a quote, a backslash or a control character: most texts
// of a reply need no escape at all, and are passed over eight bytes at a time.
inline bool needsEscapeIn(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  const auto hasZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  const std::uint64_t control = (word - kOnes * 0x20) & ~word & kHighs;  // a byte below 0x20
  return (control | hasZero(word ^ (kOnes * '"')) | hasZero(word ^ (kOnes * '\\'))) != 0;
}

// `text` is a string of the parsed document: the parser's string buffer holds at least eight more bytes
// after it, so its last few bytes are read as one word too (the bytes beyond the text masked off). Most
// raw texts are short keys and values without an escape, each taken in one or two words.
void appendEscaped(TextBuffer& out, std::string_view text) {
  out.put('"');
  std::size_t start = 0;
  std::size_t plain = 0;
  while (plain + 8 <= text.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + plain, 8);
    if (needsEscapeIn(word)) break;
    plain += 8;
  }
  if (const std::size_t rest = text.size() - plain; rest > 0 && rest < 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + plain, 8);
    const std::uint64_t kept = (std::uint64_t{1} << (8 * rest)) - 1;
    if (!needsEscapeIn((word & kept) | (0x4141414141414141ull & ~kept))) plain = text.size();
  }
  for (std::size_t i = plain; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.put(text.data() + start, i - start);
    switch (c) {
      case '"': out.put("\\\""); break;
      case '\\': out.put("\\\\"); break;
      case '\n': out.put("\\n"); break;
      case '\r': out.put("\\r"); break;
      case '\t': out.put("\\t"); break;
      case '\b': out.put("\\b"); break;
      case '\f': out.put("\\f"); break;
      default: {
        char buf[8];
        const int length = std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out.put(buf, static_cast<std::size_t>(length));
      }
    }
    start = i + 1;
  }
  out.put(text.data() + start, text.size() - start);
  out.put('"');
}

template <class N>
void appendNumber(TextBuffer& out, N value) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.put(buf, static_cast<std::size_t>(res.ptr - buf));
}

// Writes a raw value as minified JSON text for simdjson's own walk of the document, which goes down the
// tape once (a page has hundreds of raw values; visiting them element by element cost a fifth of the
// decode). Numbers come in their shortest form that reads back the same, a whole floating number with
// ".0"; texts are escaped as appendEscaped does.
class RawFormatter {
 public:
  void comma() { out_.put(','); }
  void start_array() { out_.put('['); }
  void end_array() { out_.put(']'); }
  void start_object() { out_.put('{'); }
  void end_object() { out_.put('}'); }
  void true_atom() { out_.put("true"); }
  void false_atom() { out_.put("false"); }
  void null_atom() { out_.put("null"); }
  void number(std::int64_t x) { appendNumber(out_, x); }
  void number(std::uint64_t x) { appendNumber(out_, x); }
  void number(double x) {
    const std::size_t from = out_.view().size();
    appendNumber(out_, x);
    if (out_.view().substr(from).find_first_of(".eE") == std::string_view::npos) out_.put(".0");
  }
  void key(std::string_view unescaped) {
    appendEscaped(out_, unescaped);
    out_.put(':');
  }
  void string(std::string_view unescaped) { appendEscaped(out_, unescaped); }
  void clear() { out_.clear(); }
  [[nodiscard]] std::string_view str() const { return out_.view(); }

 private:
  TextBuffer out_;
};

}  // namespace

RawJson rawJsonOfKey(std::string_view key) {
  thread_local TextBuffer out;
  out.clear();
  appendEscaped(out, key);
  return RawJson(std::string(out.view()));
}

RawJson decodeRawJson(const element& e) {
  if (e.is_null()) throw typeError("a JSON value", "null");
  thread_local simdjson::internal::string_builder<RawFormatter> builder;
  builder.clear();
  builder.append(e);
  return RawJson(std::string(builder.str()));
}

DateTime decodeDateTime(const element& e) {
  const std::string text = decodeString(e);
  auto parsed = parseIso8601(text);
  if (!parsed) throw formatError("Invalid date format", text);
  return parsed->toUtc();
}

Date decodeDate(const element& e) {
  const std::string text = decodeString(e);
  auto parsed = parseIso8601(text);
  if (!parsed) throw formatError("Invalid date format", text);
  // The calendar day in the value's own zone: UTC when the text named one, else the wall clock.
  auto instant = parsed->instant;
  if (!parsed->isUtc) {
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(instant));
    std::tm tm{};
    localtime_r(&t, &tm);
    return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
  }
  const std::chrono::year_month_day ymd{std::chrono::floor<std::chrono::days>(instant)};
  return Date{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
              static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

namespace {

std::string_view discriminatorText(const element& value) {
  if (value.type() != element_type::STRING) throw typeError("a string", kindName(value)).wrapped("string");
  return asString(value);
}

}  // namespace

std::string_view discriminatorOf(const element& e, std::string_view key) {
  std::optional<std::string_view> firstKey;
  if (e.type() == element_type::OBJECT) {
    const TapeSpan span = spanOf(e);
    for (std::size_t i = span.first; i < span.end; i = pastValue(span.tape, i + 1)) {
      if (static_cast<char>(span.tape[i + 1] >> 56) == 'n') continue;
      const std::string_view name = textAt(span.doc, i);
      if (name == key) return discriminatorText(Tape::at(span.doc, i + 1));
      if (!firstKey) firstKey = name;
    }
  } else if (e.type() == element_type::ARRAY) {
    const auto array = asArray(e);
    if (array.size() % 2 != 0) throw indexError("a flat key and value sequence of odd length");
    for (auto it = array.begin(); it != array.end(); ++it) {
      element k = *it;
      ++it;
      element v = *it;
      if (v.is_null()) continue;
      if (k.type() != element_type::STRING) throw typeError("a string key", kindName(k));
      const std::string_view name = asString(k);
      if (name == key) return discriminatorText(v);
      if (!firstKey) firstKey = name;
    }
  } else {
    throw typeError("a JSON object", kindName(e));
  }
  if (!firstKey) throw indexError("the object has no member that holds a value");
  return *firstKey;
}

namespace {

// What a copy of a value must share with the first one, word by word on the tape, so that both are the
// same JSON. Equal values have the same words but for the places the words point to: a container's words
// hold tape places (of its other end, and its count), a text's word its place on the parser's string
// buffer. Those follow from the rest: the kinds of the words fix where each container ends, and a
// value's texts lie one after the other on the string buffer in document order (each as its length,
// its bytes and a closing zero), so that equal runs of text bytes put every text at the same distance
// from the first. So a copy is the same when each word agrees with the first copy's under a mask (the
// kind byte alone for a container or a text, the whole word for anything else and for a number's second
// word) and the texts, keys included, are the same run of bytes, lengths and ends included.
//
// The masks are made once from the first copy, when a second one comes (a list page carries some
// hundred users, most of them more than once): a copy is then compared without a step per kind, two
// words at a time where the processor has them. A user has some 170 tape words, most of them texts.
struct ValueMasks {
  std::size_t from = 0;           // where the first copy's masks start in the table's store
  std::size_t count = 0;          // the value's tape words
  std::size_t firstText = 0;      // the places of its first and last text among them (count: none)
  std::size_t lastText = 0;
};

// How a word of each kind is compared: by its kind byte alone (containers and texts) or whole, and
// whether a second word follows (a number's, compared whole).
struct WordKind {
  std::uint64_t mask = ~std::uint64_t{0};
  std::uint8_t second = 0;
  bool text = false;
};
constexpr std::uint64_t kKindByte = 0xFFull << 56;
constexpr auto kWordKinds = [] {
  std::array<WordKind, 256> kinds;
  // Each set in full: with GCC 12, `kinds{}` here left the masks zero despite their initializer.
  for (WordKind& kind : kinds) kind = {~std::uint64_t{0}, 0, false};
  for (const char c : {'{', '[', '}', ']'}) kinds[static_cast<unsigned char>(c)].mask = kKindByte;
  kinds['"'] = {kKindByte, 0, true};
  for (const char c : {'l', 'u', 'd'}) kinds[static_cast<unsigned char>(c)].second = 1;
  return kinds;
}();

// Writes the masks of the value at `index` into `store` from `used` on, and moves `used` past them
// (padded to an even count, so that each value's masks start on a 16-byte boundary). The store only
// grows: a page makes masks for some thirty users.
ValueMasks masksOf(const simdjson::dom::document* doc, std::size_t index, std::vector<std::uint64_t>& store,
                   std::size_t& used) {
  const std::uint64_t* tape = doc->tape.get() + index;
  ValueMasks out;
  out.from = used;
  out.count = pastValue(doc->tape.get(), index) - index;
  out.firstText = out.count;
  out.lastText = out.count;
  // One more word than the value: each word also writes the next one's mask, which a number keeps.
  used += out.count + 2 + (out.count & 1);
  if (store.size() < used) store.resize(std::max(used, store.size() * 2));
  std::uint64_t* masks = store.data() + out.from;
  for (std::size_t k = 0; k < out.count; ++k) {
    const WordKind& kind = kWordKinds[tape[k] >> 56];
    masks[k] = kind.mask;
    masks[k + 1] = ~std::uint64_t{0};
    if (kind.text) {
      if (out.firstText == out.count) out.firstText = k;
      out.lastText = k;
    }
    k += kind.second;
  }
  return out;
}

// Whether the value at `index` of `doc` is the same JSON as the first copy `first` of `firstDoc`, whose
// masks are `m`.
bool sameAs(const simdjson::dom::document* firstDoc, std::size_t first, const ValueMasks& m,
            const std::uint64_t* masks, const simdjson::dom::document* doc, std::size_t index) {
  if (pastValue(doc->tape.get(), index) - index != m.count) return false;
  const std::uint64_t* a = firstDoc->tape.get() + first;
  const std::uint64_t* b = doc->tape.get() + index;
  std::size_t k = 0;
#if defined(__SSE2__)
  __m128i differ = _mm_setzero_si128();
  for (; k + 2 <= m.count; k += 2) {
    const __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k)),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k)));
    differ = _mm_or_si128(differ, _mm_and_si128(x, _mm_load_si128(reinterpret_cast<const __m128i*>(masks + k))));
  }
  std::uint64_t bad = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_or_si128(differ, _mm_unpackhi_epi64(differ, differ))));
#else
  std::uint64_t bad = 0;
#endif
  for (; k < m.count; ++k) bad |= (a[k] ^ b[k]) & masks[k];
  if (bad != 0) return false;
  if (m.firstText == m.count) return true;
  constexpr std::uint64_t kPayload = simdjson::internal::JSON_VALUE_MASK;
  // From the first text's length to past the last text's closing zero.
  const auto run = [&](const std::uint64_t* tape, const std::uint8_t* buf) {
    const std::size_t at = tape[m.lastText] & kPayload;
    std::uint32_t length = 0;
    std::memcpy(&length, buf + at, sizeof length);
    return std::pair(tape[m.firstText] & kPayload, at + sizeof length + length + 1);
  };
  const std::uint8_t* bufA = firstDoc->string_buf.get();
  const std::uint8_t* bufB = doc->string_buf.get();
  const auto [fromA, endA] = run(a, bufA);
  const auto [fromB, endB] = run(b, bufB);
  return endA - fromA == endB - fromB && std::memcmp(bufA + fromA, bufB + fromB, endA - fromA) == 0;
}

// The models shared in the page being decoded on this thread, by type and key text (the first copy of
// each key; a different copy under the same key is decoded on its own): an open table kept by the
// thread, whose slots a page fills without a heap block each (a list page keeps some hundred users).
class SharedTable {
 public:
  struct Slot {
    const void* type = nullptr;
    std::string_view key;
    element json;
    std::shared_ptr<const void> value;
    bool masked = false;  // masks made (the first copy came)
    ValueMasks masks;
  };

  // The slot of that key: its own, or the empty one where it would go.
  Slot& slotOf(const void* type, std::string_view key) {
    if (slots_.empty()) slots_.resize(256);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hashOf(type, key) & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.type == nullptr || (slot.type == type && slot.key == key)) return slot;
    }
  }
  void fill(Slot& slot, const void* type, std::string_view key, const element& json,
            std::shared_ptr<const void> value) {
    slot = Slot{type, key, json, std::move(value)};
    // At most half full, so that a key's run of slots stays short.
    if (++used_ * 2 > slots_.size()) grow();
  }
  // Whether `e` is the same JSON as the slot's first copy.
  bool same(Slot& slot, const element& e) {
    const auto& x = Tape::of(slot.json);
    const auto& y = Tape::of(e);
    if (!slot.masked) {
      slot.masks = masksOf(x.doc, x.json_index, masks_, masksUsed_);
      slot.masked = true;
    }
    return sameAs(x.doc, x.json_index, slot.masks, masks_.data() + slot.masks.from, y.doc, y.json_index);
  }
  void clear() {
    // A page of megabytes may have made masks for thousands of users: they are not kept for the next.
    if (masks_.size() > (std::size_t{1} << 16)) std::vector<std::uint64_t>().swap(masks_);
    masksUsed_ = 0;
    if (used_ == 0) return;
    for (Slot& slot : slots_) slot = Slot{};
    used_ = 0;
  }

 private:
  // Ids of the service are mostly long runs of digits alike at the start: their last bytes, their
  // length and the model type tell them apart.
  static std::size_t hashOf(const void* type, std::string_view key) {
    std::uint64_t tail = 0;
    const std::size_t n = std::min<std::size_t>(key.size(), sizeof tail);
    if (n != 0) std::memcpy(&tail, key.data() + key.size() - n, n);
    std::uint64_t h = (tail ^ (key.size() << 56) ^ reinterpret_cast<std::uintptr_t>(type)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    used_ = 0;
    for (Slot& slot : old) {
      if (slot.type == nullptr) continue;
      slotOf(slot.type, slot.key) = std::move(slot);
      ++used_;
    }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  std::vector<std::uint64_t> masks_;
  std::size_t masksUsed_ = 0;
};

SharedTable& pageShared() {
  thread_local SharedTable shared;
  return shared;
}

}  // namespace

std::string_view pageSharedKey(const element& e, std::string_view member) {
  if (e.type() != element_type::OBJECT) return {};
  const TapeSpan span = spanOf(e);
  const simdjson::dom::document* doc = span.doc;
  const std::uint64_t* tape = span.tape;
  const std::size_t first = span.first;
  const std::size_t end = span.end;
  const auto textOf = [&](std::size_t key) {
    return static_cast<char>(tape[key + 1] >> 56) == '"' ? textAt(doc, key + 1) : std::string_view();
  };
  // The copies of a page come in a few shapes, the key some twenty-five members in and as far from the
  // last member: the places where it stood last, counted from either end, are looked at first, reached
  // on the tape alone without reading the keys before them.
  const std::size_t count = (tape[first - 1] >> 32) & simdjson::internal::JSON_COUNT_MASK;
  thread_local struct {
    const char* member = nullptr;
    std::size_t fromStart = 0;
    std::size_t fromEnd = 0;
  } last;
  if (last.member == member.data() && count < simdjson::internal::JSON_COUNT_MASK) {
    std::size_t nearer = last.fromStart;
    std::size_t farther = last.fromEnd < count ? count - 1 - last.fromEnd : nearer;
    if (farther < nearer) std::swap(nearer, farther);
    std::size_t i = first;
    std::size_t place = 0;
    for (const std::size_t want : {nearer, farther}) {
      for (; place < want && i < end; ++place) i = pastValue(tape, i + 1);
      if (i < end && textAt(doc, i) == member) {
        last.fromStart = place;
        last.fromEnd = count - 1 - place;
        return textOf(i);
      }
    }
  }
  std::size_t place = 0;
  for (std::size_t i = first; i < end; i = pastValue(tape, i + 1), ++place) {
    if (textAt(doc, i) != member) continue;
    last.member = member.data();
    last.fromStart = place;
    last.fromEnd = count - 1 - place;
    return textOf(i);
  }
  return {};
}

std::shared_ptr<const void> findPageShared(const void* type, std::string_view key, const element& e) {
  SharedTable& shared = pageShared();
  SharedTable::Slot& slot = shared.slotOf(type, key);
  if (slot.type == nullptr || !shared.same(slot, e)) return nullptr;
  return slot.value;
}

void keepPageShared(const void* type, std::string_view key, const element& e,
                    std::shared_ptr<const void> value) {
  SharedTable& shared = pageShared();
  SharedTable::Slot& slot = shared.slotOf(type, key);
  if (slot.type == nullptr) shared.fill(slot, type, key, e, std::move(value));
}

void endPageShared() { pageShared().clear(); }

}  // namespace tarvix::codec
