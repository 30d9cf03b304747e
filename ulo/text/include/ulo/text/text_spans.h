#pragma once
// Splits a tweet or profile text into plain pieces and entity pieces (hashtags, cashtags, links, mentions,
// media links). Positions count Unicode code points, as the service's indices do. An entity is placed by its
// indices when it has them, else found by searching its text (case-insensitively, each kind searching
// on from its previous match). An entity whose indices run past the text or do not cover its own text,
// or that overlaps one already placed, is dropped with a log line: the text then shows unbroken.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ulo {

enum class TextEntityKind { hashtag, cashtag, url, mention, media };

struct TextEntity {
  TextEntityKind kind = TextEntityKind::hashtag;
  // hashtag and cashtag: the tag without "#" or "$"; url and media: the short link standing in the text;
  // mention: the handle.
  std::string text;
  // url: the form shown in its place.
  std::string displayUrl;
  // [start, end) in code points of the text, when the service gave them.
  std::optional<std::pair<std::size_t, std::size_t>> indices;
  // Where the caller keeps the entity's record (its position in the caller's list of that kind).
  std::size_t source = 0;
  // url: where it leads (what a click opens).
  std::string expandedUrl;
};

struct TextSpan {
  std::string text;  // as shown: HTML entities decoded, the entity's own spelling
  std::optional<TextEntityKind> kind;  // none: plain text
  std::size_t source = 0;              // the entity's `source`, for entity spans
  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// Spans in text order. Hashtags, cashtags, links, mentions and media are placed in that order of
// preference (on equal starts the earlier kind wins). The link equal to `urlToIgnore` and media links show no span but
// still take their place out of the text. One trailing white-space character of the text is dropped.
[[nodiscard]] std::vector<TextSpan> buildTextSpans(std::string_view text, const std::vector<TextEntity>& entities,
                                                   std::string_view urlToIgnore = {});

// "&amp;", "&lt;", "&gt;" decoded in that order (so "&amp;lt;" becomes "<").
[[nodiscard]] std::string parseHtmlEntities(std::string_view text);

}  // namespace ulo
