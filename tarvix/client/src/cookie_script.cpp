// Reading the session cookie string and the cookie script of the service's web root.

#include <algorithm>

#include "murmel/ascii/ascii.h"
#include "tarvix/client/tarvix.h"

namespace tarvix {

namespace {

// The NULs go first because they would shield white space before them: "ab \0" becomes "ab " and
// then "ab". The result is a view into the caller's text.
std::string_view cleanCookiePart(std::string_view text) {
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  text = murmel::ascii::trim(text);
  return text;
}

// Gives one part more than there are separators, so "a=b=" split at "=" is "a", "b" and "", and an
// empty text is one empty part. The parts are views into the text. The separator must not be
// empty, or the loop would never end.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  while (true) {
    auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + separator.size());
  }
}

bool alnum48(std::string_view text) {
  return text.size() == 48 && std::all_of(text.begin(), text.end(), [](char c) {
           return murmel::ascii::isAlnum(c);
         });
}

// The first `<script nonce="<48 letters or digits>">document.cookie="...";</script>` on one line: the whole
// element, up to the first `";</script>` after its start.
std::optional<std::string_view> findCookieScript(std::string_view html) {
  static constexpr std::string_view open = "<script nonce=\"";
  static constexpr std::string_view assign = "document.cookie=\"";
  static constexpr std::string_view close = "\";</script>";
  // Goes on one character after a rejected start, so an unrelated script with a nonce does not
  // hide a later match.
  for (auto at = html.find(open); at != std::string_view::npos; at = html.find(open, at + 1)) {
    std::string_view rest = html.substr(at + open.size());
    // 48 nonce characters and the two of the closing quote and bracket make 50; the size test
    // comes first so that the later substr stays in range.
    if (rest.size() < 50 || !alnum48(rest.substr(0, 48)) || rest.substr(48, 2) != "\">") continue;
    std::string_view body = rest.substr(50);
    if (!body.starts_with(assign)) continue;
    auto end = body.find(close);
    if (end == std::string_view::npos) continue;
    if (body.substr(0, end).find('\n') != std::string_view::npos) continue;
    return html.substr(at, open.size() + 50 + end + close.size());
  }
  return std::nullopt;
}

}  // namespace

MissingSessionCookie::MissingSessionCookie(std::string_view name)
    : std::runtime_error("the session cookie string has no \"" + std::string(name) + "\" cookie") {}

// For example, "ct0=a; k=v=w; ct0=b" gives only ct0 = "b": the middle piece splits into three
// parts and is skipped.
std::map<std::string, std::string> parseCookieString(std::string_view cookie) {
  std::map<std::string, std::string> pairs;
  for (auto piece : split(cookie, "; ")) {
    auto parts = split(piece, "=");
    if (parts.size() != 2) continue;
    pairs[std::string(cleanCookiePart(parts[0]))] = std::string(cleanCookiePart(parts[1]));
  }
  return pairs;
}

std::vector<murmel::http::Cookie> scrapeCookieScript(std::string_view html, const std::vector<std::string>& skip) {
  auto script = findCookieScript(html);
  if (!script) throw std::runtime_error("the page has no cookie script");
  auto pieces = split(*script, "document.cookie=\"");
  std::vector<murmel::http::Cookie> cookies;
  // Piece 0 is the opening script tag, before the first assignment.
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    std::string piece(pieces[i]);
    for (auto at = piece.find("</script>"); at != std::string::npos; at = piece.find("</script>")) piece.erase(at, 9);
    // Drops the quote and semicolon that end each assignment. The last piece has them at its end
    // only once "</script>" is erased: 'gt=12; Path=/";</script>' becomes 'gt=12; Path=/'.
    piece.resize(piece.size() >= 2 ? piece.size() - 2 : 0);
    // Keeps the pair and drops the attributes, leaving "gt=12" in that example.
    std::string_view pair = std::string_view(piece).substr(0, piece.find("; "));
    auto parts = split(pair, "=");
    std::string name(parts[0]);
    // Comes before the cookie is built, so a skipped name cannot throw for a malformed value.
    if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
    std::string value;
    // Puts back the "=" signs inside a value: "id=a=b" gives the value "a=b".
    for (std::size_t p = 1; p < parts.size(); ++p) {
      if (p > 1) value += "=";
      value += parts[p];
    }
    cookies.emplace_back(std::move(name), std::move(value));  // throws CookieFormatError
  }
  return cookies;
}

}  // namespace tarvix
