// Span building from a text and its entities: code-point positions (emoji, CJK, right-to-left text),
// search without indices, the ignored quote link and media links, and the entities that are dropped
// (indices past the end, not covering their text, overlapping) while the text stays whole.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ulo/text/text_spans.h"

namespace ulo {
// Runs tables of texts and entities through buildTextSpans and compares the whole span list with
// an expected one. Small builders fill the positional fields of entities and spans, so a row reads
// as input, then output. Rows are independent, and each failure carries its row's name. PrintTo
// writes a span's kind and text for gtest but not its source, so two spans that differ only in
// source look alike in a failure message.
void PrintTo(const TextSpan& span, std::ostream* out) {
  *out << (span.kind ? "entity " : "plain ") << '"' << span.text << '"';
}

namespace {

using K = TextEntityKind;

// The text goes in without its sign, while the range is half-open, in code points, and covers the
// sign: "gtk" at {12, 16} is the four characters "#gtk". Without a range the entity has to be
// found by search.
TextEntity tag(std::string text, std::optional<std::pair<std::size_t, std::size_t>> at = std::nullopt) {
  return {K::hashtag, std::move(text), "", at, 0};
}
TextEntity cashtag(std::string text) {
  return {K::cashtag, std::move(text), "", std::nullopt, 0};
}
// source tells equal handles apart: the two "@a" mentions carry 0 and 1, and their spans are
// expected to carry the same numbers in that order.
TextEntity mention(std::string handle, std::optional<std::pair<std::size_t, std::size_t>> at = std::nullopt,
                   std::size_t source = 0) {
  return {K::mention, std::move(handle), "", at, source};
}
// url is what stands in the text, and display is what the span is expected to show in its place.
TextEntity link(std::string url, std::string display,
                std::optional<std::pair<std::size_t, std::size_t>> at = std::nullopt) {
  return {K::url, std::move(url), std::move(display), at, 0};
}
TextEntity media(std::string url) {
  return {K::media, std::move(url), "", std::nullopt, 0};
}

TextSpan plain(std::string text) {
  return {std::move(text), std::nullopt, 0};
}
// Takes the text as shown, sign included. A searched entity shows its own spelling, so "＃Rust" in
// the text is expected as "#rust".
TextSpan span(std::string text, K kind, std::size_t source = 0) {
  return {std::move(text), kind, source};
}

struct Case {
  const char* name;
  std::string text;
  std::vector<TextEntity> entities;
  std::vector<TextSpan> spans;
  std::string urlToIgnore = {};
};

// Removed links leave their neighbours unjoined: "look " and " " stay two plain spans. In the last
// row "&amp;lt;" becomes "&lt;" and then "<", and only the final newline goes, so the space before
// it remains.
TEST(TextSpans, BuildsSpansFromIndicesAndSearches) {
  const std::vector<Case> cases = {
      {"ascii with indices", "hi @ada see #gtk", {mention("ada", {{3, 7}}), tag("gtk", {{12, 16}})},
       {plain("hi "), span("@ada", K::mention), plain(" see "), span("#gtk", K::hashtag)}},
      // 😀 is one code point (4 bytes in UTF-8, 2 units in UTF-16): the mention starts at 2.
      {"emoji before the entity", "😀 @ada!", {mention("ada", {{2, 6}})},
       {plain("😀 "), span("@ada", K::mention), plain("!")}},
      {"cjk", "日本語のテスト #タグ です", {tag("タグ", {{8, 11}})},
       {plain("日本語のテスト "), span("#タグ", K::hashtag), plain(" です")}},
      {"right to left", "مرحبا @ada بالعالم", {mention("ada", {{6, 10}})},
       {plain("مرحبا "), span("@ada", K::mention), plain(" بالعالم")}},
      {"search without indices, case-insensitive, fullwidth sign", "Go ＃Rust and #GTK",
       {tag("rust"), tag("gtk")},
       {plain("Go "), span("#rust", K::hashtag), plain(" and "), span("#gtk", K::hashtag)}},
      {"cashtags by their sign, the fullwidth one too", "Long $TSLA, short ＄gme, pay $5",
       {cashtag("tsla"), cashtag("gme")},
       {plain("Long "), span("$tsla", K::cashtag), plain(", short "), span("$gme", K::cashtag), plain(", pay $5")}},
      {"same handle twice", "@a and @a", {mention("a", std::nullopt, 0), mention("a", std::nullopt, 1)},
       {span("@a", K::mention, 0), plain(" and "), span("@a", K::mention, 1)}},
      {"quote link and media links vanish", "look https://t.co/q https://t.co/m",
       {link("https://t.co/q", "x.com/q"), media("https://t.co/m")}, {plain("look "), plain(" ")}, "https://t.co/q"},
      {"link shown by its display form", "read https://t.co/a now", {link("https://t.co/a", "example.org/a")},
       {plain("read "), span("example.org/a", K::url), plain(" now")}},
      {"entity not in the text", "plain words", {tag("missing"), mention("nobody")}, {plain("plain words")}},
      {"entities decoded, one trailing space dropped", "a &amp;lt; b &gt; c \n", {},
       {plain("a < b > c ")}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(buildTextSpans(c.text, c.entities, c.urlToIgnore), c.spans) << c.name;
  }
}

// An entity with wrong indices is not searched for instead: "@ada" does stand at 6 to 10 in the
// first row, yet {6, 40} leaves it plain. In the last row "#https" takes 0 to 6, so the link found
// at 1 overlaps it and is dropped.
TEST(TextSpans, BadEntitiesAreDroppedAndTheTextStaysWhole) {
  const std::vector<Case> cases = {
      {"indices past the end", "short @ada", {mention("ada", {{6, 40}})}, {plain("short @ada")}},
      // UTF-16 indices (the emoji counted twice) no longer cover the handle: dropped, not mis-cut.
      {"indices counted in UTF-16 units", "😀 @ada", {mention("ada", {{3, 7}})}, {plain("😀 @ada")}},
      {"empty range", "x @ada", {mention("ada", {{4, 4}})}, {plain("x @ada")}},
      {"overlap keeps the first placed", "#ada @ada",
       {tag("ada", {{0, 4}}), mention("ada", {{0, 4}}), mention("ada", {{5, 9}})},
       {span("#ada", K::hashtag), plain(" "), span("@ada", K::mention)}},
      {"searched link inside a placed hashtag", "#https://t.co/x", {tag("https"), link("https://t.co/x", "t")},
       {span("#https", K::hashtag), plain("://t.co/x")}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(buildTextSpans(c.text, c.entities, c.urlToIgnore), c.spans) << c.name;
  }
}

}  // namespace
}  // namespace ulo
