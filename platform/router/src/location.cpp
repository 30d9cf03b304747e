/*
 * Splits location text into a path and a list of query pairs, and writes it back. Parsing drops
 * the fragment, normalizes the path and decodes the query names and values; toString encodes those
 * again. The path keeps its percent escapes in both directions, so it can still be split at its
 * slashes before anything in it is decoded. Parsing and joinPaths share one normalization, which
 * lets paths from either be compared as plain strings.
 */
#include "murmel/router/location.h"

#include "murmel/ascii/ascii.h"


namespace murmel::router {
namespace {

bool unreserved(unsigned char c) {
  return ascii::isAlnum(static_cast<char>(c)) || c == '-' || c == '.' || c == '_' || c == '~';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string encode(std::string_view text, bool spaceAsPlus) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Unsigned, so that a byte of 0x80 or more shifts down to 8..15; as a negative char it would
    // index before kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (unreserved(c)) {
      out += ch;
    } else if (spaceAsPlus && c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

// "a/b//" becomes "/a/b" and an empty path "/"; doubled slashes inside the path stay.
std::string normalizePath(std::string_view raw) {
  std::string path(raw);
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string encodeComponent(std::string_view text) { return encode(text, false); }
std::string encodeQueryComponent(std::string_view text) { return encode(text, true); }

std::string decodeComponent(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Both digits must lie within the text. "%41" gives 4 * 16 + 1 = 65, "A"; "%4" at the end and
    // "%zz" are copied as they are.
    if (c == '%' && i + 2 < text.size()) {
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += (plusIsSpace && c == '+') ? ' ' : c;
  }
  return out;
}

Location Location::parse(std::string_view text) {
  if (const auto hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
  Location location;
  const auto question = text.find('?');
  location.path = normalizePath(text.substr(0, question));
  if (question == std::string_view::npos) return location;
  std::string_view query = text.substr(question + 1);
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (!pair.empty()) {
      const auto eq = pair.find('=');
      std::string name = decodeComponent(pair.substr(0, eq), true);
      // Only the first "=" separates: "a&b=1=2" gives a with an empty value and b with "1=2".
      std::string value = eq == std::string_view::npos ? std::string() : decodeComponent(pair.substr(eq + 1), true);
      location.query.emplace_back(std::move(name), std::move(value));
    }
    // Without this break npos + 1 would wrap to 0, nothing would be removed and the loop would not
    // end.
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return location;
}

// The first of several pairs with the same name wins.
std::optional<std::string> Location::queryParameter(std::string_view name) const {
  for (const auto& [key, value] : query) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::string Location::toString() const {
  std::string text = path;
  char separator = '?';
  for (const auto& [name, value] : query) {
    text += separator;
    text += encodeQueryComponent(name);
    text += '=';
    text += encodeQueryComponent(value);
    separator = '&';
  }
  return text;
}

std::string joinPaths(std::string_view parent, std::string_view child) {
  // A child with a leading slash replaces the parent: "/a" and "/b" give "/b", while "/a" and "b"
  // give "/a/b".
  if (!child.empty() && child.front() == '/') return normalizePath(child);
  if (child.empty()) return normalizePath(parent);
  std::string joined(parent);
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += child;
  return normalizePath(joined);
}

}  // namespace murmel::router
