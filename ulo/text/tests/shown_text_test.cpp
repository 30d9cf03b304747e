// A text from outside is shown only as far as a view can lay it out in a bounded time: cut at a bound
// no post reaches, where a character ends, and with places to break in runs that have none.

#include "ulo/text/shown_text.h"

#include <gtest/gtest.h>
#include <glib.h>
#include <pango/pango.h>

#include <string>
#include <vector>

namespace ulo {
namespace {

std::string times(std::size_t n, const std::string& piece) {
  std::string out;
  out.reserve(n * piece.size());
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// The longest stretch of code points with no place to break a line.
std::size_t longestRun(const std::string& text) {
  // Counted in code points, not bytes, because Pango fills one entry per code point and one more
  // for the end of the text; hence n + 1 entries.
  const auto n = static_cast<std::size_t>(g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())));
  std::vector<PangoLogAttr> attrs(n + 1);
  pango_get_log_attrs(text.c_str(), static_cast<int>(text.size()), -1, pango_language_get_default(), attrs.data(),
                      static_cast<int>(attrs.size()));
  std::size_t run = 0, longest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // A break at i lies before code point i, so that code point opens the new run and counts as 1.
    // In "ab cd" the break is before c: the counts go 1, 2, 3, 1, 2 and the longest is 3, its
    // space included.
    run = i > 0 && attrs[i].is_line_break ? 1 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

std::string withoutBreaksAdded(std::string text) {
  // U+200B takes three bytes in UTF-8. One that was in the text from the start would go too, so
  // the texts compared through this hold none.
  for (std::size_t at; (at = text.find("\u200B")) != std::string::npos;) text.erase(at, 3);
  return text;
}

// Four emoji of four bytes and three joiners of three: 25 bytes and 7 code points that must be
// kept or cut as one.
const std::string kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";  // one character

TEST(ShownText, CutsWhereACharacterEnds) {
  const std::size_t cap = kShownGraphemes;
  struct Case {
    const char* name;
    std::string text;
    std::size_t bytes;  // shown
  };
  // One short of the bound, so that whatever follows is the last character that fits and the "bbb"
  // after it is left out.
  const std::string before(cap - 1, 'a');
  // The byte counts follow from UTF-8: e with two marks is 1 + 2 + 2 = 5 bytes. Where a single
  // character has more code points than the bound, no character ends in time and nothing is shown.
  // The 12,500 families are 87,500 code points and still have to come through whole.
  const std::vector<Case> cases = {
      {"letters past the bound", std::string(cap + 10, 'a'), cap},
      {"a letter and its mark on the bound", before + "e\u0301\u0317" + "bbb", before.size() + 5},
      {"a four-byte character on the bound", before + "\U0001F600" + "bbb", before.size() + 4},
      {"an emoji sequence on the bound", before + kFamily + "bbb", before.size() + kFamily.size()},
      {"a letter under more marks than are ever shown", "a" + times(kShownCodePoints + 5, "\u0301"), 0},
      {"a post of the longest kind, in words", times(25'000 / 5, "word "), 25'000},
      {"a post of the longest kind, in emoji sequences", times(12'500, kFamily), 12'500 * kFamily.size()},
      {"a post of the longest kind, in two-byte letters", times(25'000, "\u0436"), 50'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShownPart shown = shownPart(c.text);
    EXPECT_EQ(shown.bytes, c.bytes);
    EXPECT_LE(shown.graphemes, kShownGraphemes);
    EXPECT_LE(shown.codePoints, kShownCodePoints);
    // Fails if the cut leaves part of a UTF-8 sequence at the end.
    EXPECT_TRUE(g_utf8_validate(c.text.data(), static_cast<gssize>(shown.bytes), nullptr));
  }
}

TEST(ShownText, AMegabyteIsShownCutWithAnEllipsis) {
  // Both texts are exactly 1,048,576 bytes of ASCII, so one byte is one character and the byte
  // offsets below can be compared with a count of graphemes.
  for (const std::string& text : {std::string(1 << 20, 'a'), times((1 << 20) / 8, "a word, ")}) {
    const std::string shown = shownText(text);
    EXPECT_LE(shown.size(), kShownGraphemes * 2);
    EXPECT_TRUE(shown.ends_with("\u2026"));
    const std::string kept = withoutBreaksAdded(shown);
    // The ellipsis is three bytes too; without it, what is left has to be the start of the text,
    // exactly as long as the bound.
    EXPECT_EQ(kept.substr(0, kept.size() - 3), text.substr(0, kShownGraphemes));
  }
}

TEST(ShownText, ARunWithoutBreaksGetsPlacesToBreak) {
  struct Case {
    const char* name;
    std::string text;
    bool changed;
  };
  const std::vector<Case> cases = {
      {"a word of 25,000 letters", std::string(25'000, 'x'), true},
      {"a word of 2,000 letters", std::string(2'000, 'x'), true},
      {"a link of 280 letters, copied as it came", std::string(280, 'x'), false},
      {"letters under many marks each", times(3'000, "a\u0301\u0301\u0317"), true},
      {"a word as long as a run may be", std::string(kUnbrokenRun, 'x'), false},
      {"words", times(2'000, "word "), false},
      {"lines", times(2'000, "line\n"), false},
      {"Chinese", times(2'000, "\u4E2D\u6587"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from nothing for each case, as withLineBreaks carries the run on from what it is
    // given.
    std::size_t run = 0;
    const std::string shown = withLineBreaks(c.text, run);
    EXPECT_EQ(shown != c.text, c.changed);
    EXPECT_EQ(withoutBreaksAdded(shown), c.text);
    // The marked letters are four code points each, and a break has to wait for the end of such a
    // group, so a run may pass the bound by a few.
    EXPECT_LE(longestRun(shown), kUnbrokenRun + 4);  // a character's marks stay with it
    // A place to break never parts a letter from its marks.
    for (std::size_t at = 0; (at = shown.find("\u200B", at)) != std::string::npos; at += 3) {
      // Skips the three bytes of the break to read what follows it. At the end of the text that is
      // the terminating zero, which is no mark.
      EXPECT_FALSE(g_unichar_ismark(g_utf8_get_char(shown.c_str() + at + 3))) << at;
    }
  }
}

TEST(ShownText, ARunGoesOnFromTheTextBefore) {
  std::size_t run = 0;
  // A little over half the bound: one piece fits, while two in a row come to about 20 letters too
  // many.
  const std::string half(kUnbrokenRun / 2 + 10, 'x');
  EXPECT_EQ(withLineBreaks(half, run), half);
  EXPECT_EQ(run, half.size());
  EXPECT_NE(withLineBreaks(half, run), half);
  run = 0;
  // The space ends the run, so only the x after it is carried on, and another half added to that 1
  // still fits.
  EXPECT_EQ(withLineBreaks(half + " x", run), half + " x");
  EXPECT_EQ(run, 1u);
  EXPECT_EQ(withLineBreaks(half, run), half);
}

}  // namespace
}  // namespace ulo
