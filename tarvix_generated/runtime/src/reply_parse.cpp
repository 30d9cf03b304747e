#include "tarvix/runtime/reply_parse.h"

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <optional>
#include <string>

namespace tarvix::codec {
namespace {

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
// has no such number.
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

// A second reading after the parser refused a number; the document does not refer to the text it was
// read from, so the widened copy may go.
simdjson::error_code readAgainWidened(simdjson::error_code first, simdjson::dom::parser& parser,
                                      std::string_view json, simdjson::dom::element& root) {
  if (first != simdjson::NUMBER_ERROR) return first;
  const std::optional<std::string> widened = numbersBeyondRangeAsText(json);
  if (!widened) return first;
  return parser.parse(widened->data(), widened->size(), true).get(root);
}

}  // namespace

simdjson::error_code parseReply(simdjson::dom::parser& parser, std::string_view json, simdjson::dom::element& root) {
  return readAgainWidened(parser.parse(json.data(), json.size(), true).get(root), parser, json, root);
}

simdjson::error_code parsePaddedReply(simdjson::dom::parser& parser, const simdjson::padded_string& json,
                                      simdjson::dom::element& root) {
  return readAgainWidened(parser.parse(json).get(root), parser, std::string_view(json), root);
}

}  // namespace tarvix::codec
