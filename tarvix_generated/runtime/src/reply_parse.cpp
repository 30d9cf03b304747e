#include "tarvix/runtime/reply_parse.h"

#include <boost/json/parse.hpp>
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

// The length of the UTF-8 sequence that starts at `at` when it is valid, or minus the length of its
// longest valid start (one byte at least): one U+FFFD stands for that start, as decoders agree.
int sequenceAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  int length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong below
    if (lead == 0xED) high = 0x9F;  // a surrogate written out
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong below
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return -1;
  }
  for (int k = 1; k < length; ++k) {
    if (at + k >= text.size()) return -k;
    const auto next = static_cast<unsigned char>(text[at + k]);
    if (next < low || next > high) return -k;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

// The value of the \u escape at `at` (a backslash), or none when four hexadecimal digits do not follow.
std::optional<unsigned> escapeAt(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
  unsigned value = 0;
  for (std::size_t k = at + 2; k < at + 6; ++k) {
    const char c = text[k];
    const int digit = isDigit(c) ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

bool isHighSurrogate(unsigned c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(unsigned c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

std::optional<std::string> brokenCharactersReplaced(std::string_view json) {
  std::string out;
  bool changed = false;
  std::size_t copied = 0;
  const auto replace = [&](std::size_t at, std::size_t length, std::string_view by) {
    out.append(json.substr(copied, at - copied)).append(by);
    copied = at + length;
    changed = true;
  };
  for (std::size_t i = 0; i < json.size();) {
    if (json[i] == '\\') {
      const std::optional<unsigned> first = escapeAt(json, i);
      if (!first) {
        // Another escape: the character it escapes is never a quote ending the text (nor a broken byte,
        // which the parser refuses after a backslash anyway).
        i += i + 1 < json.size() && static_cast<unsigned char>(json[i + 1]) < 0x80 ? 2 : 1;
        continue;
      }
      if (isHighSurrogate(*first)) {
        const std::optional<unsigned> second = escapeAt(json, i + 6);
        if (second && isLowSurrogate(*second)) {
          i += 12;
          continue;
        }
      }
      if (isHighSurrogate(*first) || isLowSurrogate(*first)) replace(i, 6, "\\ufffd");
      i += 6;
      continue;
    }
    const int length = sequenceAt(json, i);
    if (length < 0) replace(i, static_cast<std::size_t>(-length), "\xEF\xBF\xBD");
    i += static_cast<std::size_t>(length < 0 ? -length : length);
  }
  if (!changed) return std::nullopt;
  out.append(json.substr(copied));
  return out;
}

namespace {

// Read again after the parser refused the whole reply for what one member holds: a number it cannot hold
// becomes the text of its digits, a broken character U+FFFD. Each is done at most once, so a reply is
// read at most three times. The document does not refer to the text it was read from, so the copies may go.
simdjson::error_code readAgainMended(simdjson::error_code error, simdjson::dom::parser& parser,
                                     std::string_view json, simdjson::dom::element& root) {
  std::optional<std::string> text;
  bool widened = false;
  bool mended = false;
  for (;;) {
    const std::string_view current = text ? std::string_view(*text) : json;
    std::optional<std::string> next;
    if (error == simdjson::NUMBER_ERROR && !widened) {
      widened = true;
      next = numbersBeyondRangeAsText(current);
    } else if ((error == simdjson::UTF8_ERROR || error == simdjson::STRING_ERROR) && !mended) {
      mended = true;
      next = brokenCharactersReplaced(current);
    }
    if (!next) return error;
    text = std::move(next);
    error = parser.parse(text->data(), text->size(), true).get(root);
  }
}

}  // namespace

simdjson::error_code parseReply(simdjson::dom::parser& parser, std::string_view json, simdjson::dom::element& root) {
  return readAgainMended(parser.parse(json.data(), json.size(), true).get(root), parser, json, root);
}

simdjson::error_code parsePaddedReply(simdjson::dom::parser& parser, const simdjson::padded_string& json,
                                      simdjson::dom::element& root) {
  return readAgainMended(parser.parse(json).get(root), parser, std::string_view(json), root);
}

boost::json::value parseReplyValue(std::string_view json, boost::system::error_code& error) {
  boost::json::value value = boost::json::parse(json, error);
  if (!error) return value;
  const std::optional<std::string> mended = brokenCharactersReplaced(json);
  if (!mended) return value;
  error.clear();
  return boost::json::parse(*mended, error);
}

}  // namespace tarvix::codec
