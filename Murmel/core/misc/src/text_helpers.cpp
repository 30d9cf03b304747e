/*
 * Cleans, completes and formats short texts for display and input. The functions keep no state
 * between calls, and all but trimSpace and isTrimmableSpace return new strings. White space is
 * judged per code point: trimOne and trimSpace both let lastCodePoint cut off one UTF-8 sequence
 * and ask isTrimmableSpace about it, so a multi-byte space goes as a whole or not at all.
 */
#include "murmel/misc/text_helpers.h"

#include <fmt/format.h>

namespace murmel {
namespace {

// Needs a non-empty from: an empty one would be found at start each time and the loop would never
// end.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  // Most texts hold none: they are handed back as they came, without a second buffer.
  if (text.find(from) == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
    out.append(text, start, at - start);
    out.append(to);
    // Continues after the match in the source text, so inserted text is not searched again:
    // "&amp;amp;" becomes "&amp;" in one pass.
    start = at + from.size();
  }
  out.append(text, start, std::string::npos);
  return out;
}

// The start of the last UTF-8 sequence of a non-empty text and the code point it holds (U+FFFD when the
// bytes are not a valid sequence, so broken text is never taken for white space).
std::size_t lastCodePoint(std::string_view text, char32_t& out) {
  std::size_t start = text.size() - 1;
  // Steps back over continuation bytes (10xxxxxx), three at most. For the bytes 61 E3 80 80, start
  // goes from 3 to 1.
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && text.size() - start < 4)
    --start;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + start;
  const std::size_t length = text.size() - start;
  out = U'\uFFFD';
  // Each branch needs the length its lead byte announces. A cut E3 80 has length 2 where 3 is due,
  // so U+FFFD stays.
  if (bytes[0] < 0x80 && length == 1) {
    out = bytes[0];
  } else if ((bytes[0] & 0xE0) == 0xC0 && length == 2) {
    out = (char32_t(bytes[0] & 0x1F) << 6) | (bytes[1] & 0x3F);
  } else if ((bytes[0] & 0xF0) == 0xE0 && length == 3) {
    out = (char32_t(bytes[0] & 0x0F) << 12) | (char32_t(bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F);
  } else if ((bytes[0] & 0xF8) == 0xF0 && length == 4) {
    out = (char32_t(bytes[0] & 0x07) << 18) | (char32_t(bytes[1] & 0x3F) << 12) |
          (char32_t(bytes[2] & 0x3F) << 6) | (bytes[3] & 0x3F);
  }
  return start;
}

}  // namespace

std::string parseHtmlEntities(std::string_view text) {
  // Every tweet's text passes here; most have no entity at all.
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string out = replaceAll(std::string(text), "&amp;", "&");
  out = replaceAll(std::move(out), "&lt;", "<");
  return replaceAll(std::move(out), "&gt;", ">");
}

std::string removePrependedSymbol(std::string_view text, const std::vector<std::string>& symbols) {
  // The first symbol that matches ends the search, so list order matters when one symbol begins
  // another.
  for (const std::string& symbol : symbols) {
    if (text.starts_with(symbol)) return std::string(text.substr(symbol.size()));
  }
  return std::string(text);
}

std::optional<std::string> prependIfMissing(std::string_view text, std::string_view prefix,
                                            const std::vector<std::string>& symbols) {
  if (text.empty()) return std::string();
  for (const std::string& symbol : symbols) {
    if (text.starts_with(symbol)) {
      // The text is nothing but the symbol, which is reported as nullopt, apart from the empty
      // string that an empty text gives.
      if (text.size() == symbol.size()) return std::nullopt;
      return std::string(text);
    }
  }
  std::string out(prefix);
  out.append(text);
  return out;
}

// The same set as whitespaceRegex() plus U+0085, which that pattern leaves out.
bool isTrimmableSpace(char32_t c) noexcept {
  return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

std::string trimOne(std::string_view text, bool trim) {
  if (!trim || text.empty()) return std::string(text);
  char32_t last = 0;
  const std::size_t start = lastCodePoint(text, last);
  if (!isTrimmableSpace(last)) return std::string(text);
  return std::string(text.substr(0, start));
}

// The result is a view into the caller's text and must not outlive it.
std::string_view trimSpace(std::string_view text) noexcept {
  while (!text.empty()) {
    char32_t last = 0;
    const std::size_t start = lastCodePoint(text, last);
    if (!isTrimmableSpace(last)) break;
    text = text.substr(0, start);
  }
  while (!text.empty()) {
    // The first sequence is the last one of the text cut after it (at most four bytes, to its next lead byte).
    std::size_t end = 1;
    while (end < text.size() && end < 4 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    char32_t first = 0;
    // With a space followed by a stray continuation byte, end is 2 and the pair decodes to U+FFFD,
    // so trimming stops there.
    if (lastCodePoint(text.substr(0, end), first) != 0 || !isTrimmableSpace(first)) break;
    text = text.substr(end);
  }
  return text;
}

std::optional<std::string> filenameFromUrl(std::string_view url) {
  const std::size_t slash = url.rfind('/');
  const std::size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t question = url.rfind('?');
  const std::size_t end = question == std::string_view::npos ? url.size() : question;
  // A "?" before the last "/" puts end ahead of begin, and the unsigned length below would wrap
  // around. When both are equal, the name is an empty string instead.
  if (end < begin) return std::nullopt;
  return std::string(url.substr(begin, end - begin));
}

std::string prettyPrintDuration(std::chrono::milliseconds duration) {
  // Casts cut towards zero, so 1999 ms counts as 1 second. Minutes are not split into hours.
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
  const auto ofMinute = ((seconds % 60) + 60) % 60;  // always 0 to 59, also for negative durations
  return fmt::format("{}:{:02}", minutes, ofMinute);
}

std::string prettyPrintDurationDifference(std::chrono::milliseconds duration) {
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
  // Here seconds is still the whole duration; the line below takes the full minutes off, so 90 s
  // gives 90 - 60 = 30.
  if (minutes < 1) return fmt::format("{} seconds", seconds);
  return fmt::format("{}:{:02} minutes", minutes, seconds - minutes * 60);
}

std::string colorValueToDisplayHex(std::uint32_t argb, bool displayOpacity) {
  const unsigned alpha = (argb >> 24) & 0xFF;
  std::string hex = fmt::format("#{:02x}{:02x}{:02x}", (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
  // Comes before the alpha test, so a fully transparent color still gives its hex digits when
  // opacity is not wanted.
  if (!displayOpacity) return hex;
  if (alpha == 0) return "transparent";
  // Integer division rounds down: alpha 128 gives 12800 / 255 = 50.
  return fmt::format("{} \u00b7 {}%", hex, alpha * 100 / 255);
}

}  // namespace murmel
