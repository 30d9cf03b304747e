#include "ulo/text/shown_text.h"

#include <glib.h>
#include <pango/pango.h>

#include <algorithm>
#include <vector>

namespace ulo {
namespace {

// Pango's character and line-break properties of `text` (valid UTF-8 of `chars` code points).
std::vector<PangoLogAttr> logAttrs(std::string_view text, std::size_t chars) {
  std::vector<PangoLogAttr> attrs(chars + 1);
  pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1, pango_language_get_default(), attrs.data(),
                      static_cast<int>(attrs.size()));
  return attrs;
}

}  // namespace

ShownPart shownPart(std::string_view text, std::size_t graphemes, std::size_t codePoints) {
  // The code points of the text's first part: no more are ever shown (one past, to tell whether a
  // character ends where they end).
  std::vector<std::size_t> starts;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  bool valid = true;
  while (p < end && starts.size() <= codePoints) {
    starts.push_back(static_cast<std::size_t>(p - begin));
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      valid = false;  // a broken byte stands for one character of its own
      ++p;
    } else {
      p = g_utf8_next_char(p);
    }
  }
  const bool whole = p == end;
  const std::size_t n = starts.size();
  std::vector<PangoLogAttr> attrs;
  if (valid) {
    attrs = logAttrs(std::string_view(begin, static_cast<std::size_t>(p - begin)), n);
  } else {
    attrs.resize(n + 1);
    for (PangoLogAttr& a : attrs) a.is_cursor_position = 1;
  }
  ShownPart shown;
  for (std::size_t i = 1; i <= n; ++i) {
    if (!attrs[i].is_cursor_position) continue;
    // Past the code points allowed, or where the part read ends and the text goes on (maybe inside
    // the character).
    if (i > codePoints || (i == n && !whole)) break;
    if (shown.graphemes == graphemes) break;
    shown.graphemes += 1;
    shown.codePoints = i;
    shown.bytes = i < n ? starts[i] : text.size();
  }
  return shown;
}

std::string withLineBreaks(std::string_view text, std::size_t& run) {
  std::string valid;
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    gchar* made = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    valid = made;
    g_free(made);
    text = valid;
  }
  const auto n = static_cast<std::size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
  if (run + n <= kUnbrokenRun) {
    // Too short to hold a run too long; only the run it leaves open is wanted.
    const std::vector<PangoLogAttr> attrs = logAttrs(text, n);
    for (std::size_t i = 0; i < n; ++i) run = i > 0 && attrs[i].is_line_break ? 1 : run + 1;
    return std::string(text);
  }
  const std::vector<PangoLogAttr> attrs = logAttrs(text, n);
  std::string out;
  out.reserve(text.size() + text.size() / kUnbrokenRun * 3);
  const char* p = text.data();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && attrs[i].is_line_break) {
      run = 0;
    } else if (i > 0 && run >= kUnbrokenRun && attrs[i].is_cursor_position) {
      out += "\u200B";  // zero-width space: a place to break, drawn as nothing
      run = 0;
    }
    const char* next = g_utf8_next_char(p);
    out.append(p, static_cast<std::size_t>(next - p));
    p = next;
    run += 1;
  }
  return out;
}

std::string shownText(std::string_view text, std::size_t graphemes, std::size_t codePoints) {
  if (text.size() <= std::min(kUnbrokenRun, graphemes)) return std::string(text);
  const ShownPart shown = shownPart(text, graphemes, codePoints);
  std::string kept(text.substr(0, shown.bytes));
  if (shown.bytes < text.size()) kept += "\u2026";
  std::size_t run = 0;
  return withLineBreaks(kept, run);
}

}  // namespace ulo
