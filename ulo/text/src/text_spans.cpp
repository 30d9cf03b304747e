/*
 * Splits a text into plain spans and entity spans, in reading order. The text is decoded to code
 * points, since entity indices count those and not bytes; each entity is then given a range, by
 * its indices or by a search for its text, and ranges that would overlap are refused. A last pass
 * walks the ranges in order, writing the plain text between them and each entity's own form. HTML
 * codes are decoded only in the plain pieces at that point, because earlier decoding would shift
 * every index after them.
 */
#include "ulo/text/text_spans.h"

#include <glib.h>

#include <algorithm>
#include <array>

#include "murmel/log/logger.h"

namespace ulo {
namespace {

using Codepoints = std::u32string;

Codepoints decode(std::string_view text) {
  Codepoints out;
  out.reserve(text.size());
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    // The two values mean an invalid sequence and one that the end of the text cuts short.
    // Stepping a single byte keeps positions in line with shownSpans, which counts broken bytes
    // the same way.
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      out.push_back(0xFFFD);  // a broken byte counts as one character, as a replacement
      ++p;
      continue;
    }
    out.push_back(c);
    p = g_utf8_next_char(p);
  }
  return out;
}

std::string encode(const Codepoints& text, std::size_t start, std::size_t end) {
  std::string out;
  out.reserve((end - start) * 2);
  for (std::size_t i = start; i < end; ++i) {
    std::array<char, 6> buffer{};
    const int n = g_unichar_to_utf8(text[i], buffer.data());
    out.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return out;
}

// Lower case one code point at a time, so positions stay those of the text.
Codepoints lower(Codepoints text) {
  for (char32_t& c : text) c = g_unichar_tolower(c);
  return text;
}

bool isTrimmedSpace(char32_t c) {
  return (c >= 9 && c <= 13) || c == 32 || c == 133 || c == 160 || c == 5760 || (c >= 8192 && c <= 8202) ||
         c == 8232 || c == 8233 || c == 8239 || c == 8287 || c == 12288 || c == 65279;
}

// A half-open range of code points; the entity is borrowed from the caller's vector.
struct Placed {
  std::size_t start;
  std::size_t end;
  const TextEntity* entity;
};

murmel::log::Logger& logger() {
  return murmel::log::Logger::get("TwitterText");
}

const char* kindName(TextEntityKind kind) {
  switch (kind) {
    case TextEntityKind::hashtag: return "hashtag";
    case TextEntityKind::cashtag: return "cashtag";
    case TextEntityKind::url: return "url";
    case TextEntityKind::mention: return "mention";
    case TextEntityKind::media: return "media";
  }
  return "entity";
}

}  // namespace

std::string parseHtmlEntities(std::string_view text) {
  std::string out(text);
  const std::array<std::pair<std::string_view, std::string_view>, 3> codes = {
      {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}}};
  for (const auto& [from, to] : codes) {
    std::string next;
    next.reserve(out.size());
    std::size_t p = 0;
    // The search resumes after the code just replaced, so a pass does not read its own output:
    // "&amp;amp;" becomes "&amp;".
    for (std::size_t at; (at = out.find(from, p)) != std::string::npos; p = at + from.size()) {
      next.append(out, p, at - p);
      next.append(to);
    }
    next.append(out, p);
    out = std::move(next);
  }
  return out;
}

std::vector<TextSpan> buildTextSpans(std::string_view text, const std::vector<TextEntity>& entities,
                                     std::string_view urlToIgnore) {
  const Codepoints chars = decode(text);
  // Same length as chars, so a position found here is valid there; it serves only for matching,
  // and plain text is written from chars with its case kept.
  const Codepoints folded = lower(chars);
  std::vector<Placed> placed;

  const auto place = [&](std::size_t start, std::size_t end, const TextEntity& entity) {
    for (const Placed& other : placed) {
      // Ranges that merely touch, such as 0 to 5 and 5 to 9, do not overlap. The entity placed
      // first wins, so the order of kinds in the loop below is also their precedence.
      if (start < other.end && other.start < end) {
        logger().warning(std::string("dropped a ") + kindName(entity.kind) + " entity that overlaps another");
        return;
      }
    }
    // Before the first that starts later: on equal starts the one placed first stays first.
    auto at = std::find_if(placed.begin(), placed.end(), [&](const Placed& p) { return p.start > start; });
    placed.insert(at, Placed{start, end, &entity});
  };

  for (TextEntityKind kind :
       {TextEntityKind::hashtag, TextEntityKind::cashtag, TextEntityKind::url, TextEntityKind::mention,
        TextEntityKind::media}) {
    // Entities of one kind without indices must come in text order, as each search starts where
    // the last match ended. With "#a #a" and two entities "a", the first takes 0 to 2 and the
    // second 3 to 5. Each kind starts again from the beginning.
    std::size_t searchFrom = 0;
    for (const TextEntity& entity : entities) {
      if (entity.kind != kind) continue;
      std::vector<Codepoints> needles;
      switch (kind) {
        case TextEntityKind::hashtag:
          needles = {lower(decode("#" + entity.text)), lower(decode("\uFF03" + entity.text))};
          break;
        case TextEntityKind::cashtag:
          needles = {lower(decode("$" + entity.text)), lower(decode("\uFF04" + entity.text))};
          break;
        case TextEntityKind::mention:
          needles = {lower(decode("@" + entity.text))};
          break;
        default:
          needles = {lower(decode(entity.text))};
      }
      // Hashtags, cashtags and mentions need at least one character after their sign; a url or
      // media entity needs any text at all.
      if (needles.front().size() <= (kind == TextEntityKind::url || kind == TextEntityKind::media ? 0u : 1u)) {
        continue;  // nothing to look for
      }
      if (entity.indices) {
        const auto [start, end] = *entity.indices;
        // In "hi #gtk" the hashtag must have the indices 3 and 7, its sign included. The bounds
        // are checked first because compare throws when start lies past the end. An entity that
        // fails is dropped, not searched for.
        const bool inText = start < end && end <= chars.size();
        const bool covers = inText && std::any_of(needles.begin(), needles.end(), [&](const Codepoints& n) {
                              return folded.compare(start, end - start, n) == 0;
                            });
        if (!covers) {
          logger().warning(std::string("dropped a ") + kindName(kind) +
                           (inText ? " entity whose indices do not cover its text"
                                   : " entity whose indices run past the text"));
          continue;
        }
        place(start, end, entity);
        searchFrom = end;
        continue;
      }
      std::optional<std::pair<std::size_t, std::size_t>> found;
      for (const Codepoints& needle : needles) {
        const std::size_t at = folded.find(needle, searchFrom);
        if (at != Codepoints::npos) {
          found = {at, at + needle.size()};
          break;
        }
      }
      if (!found) continue;  // not in this text: left out
      place(found->first, found->second, entity);
      searchFrom = found->second;
    }
  }

  std::vector<TextSpan> spans;
  const auto addPlain = [&](std::size_t start, std::size_t end, bool trimEnd) {
    if (start >= end || end > chars.size()) return;
    // At most one space goes, and only at the very end of the text; the space between a word and
    // the entity after it stays.
    if (trimEnd && isTrimmedSpace(chars[end - 1])) --end;
    std::string piece = parseHtmlEntities(encode(chars, start, end));
    if (!piece.empty()) spans.push_back({std::move(piece), std::nullopt, 0});
  };
  std::size_t p = 0;
  for (const Placed& e : placed) {
    addPlain(p, e.start, false);
    // The span is written from the entity, not from the text matched: "#GTK" for an entity "gtk"
    // shows as "#gtk", and a full-width sign becomes the plain one.
    switch (e.entity->kind) {
      case TextEntityKind::hashtag:
        spans.push_back({"#" + e.entity->text, TextEntityKind::hashtag, e.entity->source});
        break;
      case TextEntityKind::cashtag:
        spans.push_back({"$" + e.entity->text, TextEntityKind::cashtag, e.entity->source});
        break;
      case TextEntityKind::url:
        if (e.entity->text != urlToIgnore) {
          spans.push_back({e.entity->displayUrl, TextEntityKind::url, e.entity->source});
        }
        break;
      case TextEntityKind::mention:
        spans.push_back({"@" + e.entity->text, TextEntityKind::mention, e.entity->source});
        break;
      case TextEntityKind::media:
        break;
    }
    // Moved on for media and the ignored url too, so their text vanishes instead of turning up in
    // the next plain piece.
    p = e.end;
  }
  addPlain(p, chars.size(), true);
  return spans;
}

}  // namespace ulo
