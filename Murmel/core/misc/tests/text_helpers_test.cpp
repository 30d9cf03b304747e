/*
 * Pins down the exact results of the text helpers, mostly as tables of input and expected output.
 * The cases gather at the edges: empty texts, symbols and spaces of several bytes, durations
 * around one minute, and the lowest alpha values. Where a helper returns an optional, the tables
 * keep an empty string and nullopt apart, since the two mean different outcomes.
 */
#include "murmel/misc/text_helpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace murmel {
namespace {

using namespace std::chrono_literals;

TEST(ParseHtmlEntities, ReplacesTheThreeEntitiesInOrder) {
  struct Case {
    std::string in, out;
  };
  // Entities other than the three, named or numeric, must come through untouched.
  const std::vector<Case> cases = {
      {"a &amp; b", "a & b"},
      {"&lt;b&gt;", "<b>"},
      {"&amp;lt;", "<"},  // the second pass sees the "&lt;" the first one made
      {"&quot;x&quot; &#39; &#x27;", "&quot;x&quot; &#39; &#x27;"},
      {"", ""},
      {"日本 &amp; 中国", "日本 & 中国"},
  };
  for (const auto& c : cases) EXPECT_EQ(parseHtmlEntities(c.in), c.out) << c.in;
}

TEST(RemovePrependedSymbol, RemovesOnlyTheFirstMatchingSymbol) {
  EXPECT_EQ(removePrependedSymbol("@@name", {"@"}), "@name");
  EXPECT_EQ(removePrependedSymbol("name", {"@"}), "name");
  EXPECT_EQ(removePrependedSymbol("＃tag", {"#", "＃"}), "tag");  // a symbol of three bytes
  EXPECT_EQ(removePrependedSymbol("##x", {"#", "##"}), "#x");     // list order decides, not length
  EXPECT_EQ(removePrependedSymbol("", {"@"}), "");
}

TEST(PrependIfMissing, FilterEntryCases) {
  const std::vector<std::string> hash = {"#", "＃"};
  struct Case {
    std::string text;
    std::optional<std::string> out;
  };
  // Either sign of the list counts as present, so the full-width one is kept and no "#" is put
  // before it. A leading space hides the sign, which is why " #x" gets a second one.
  const std::vector<Case> cases = {
      {"word", "#word"},    {"#word", "#word"}, {"＃word", "＃word"}, {"#", std::nullopt},
      {"＃", std::nullopt}, {"", ""},           {" #x", "# #x"},
  };
  for (const auto& c : cases) EXPECT_EQ(prependIfMissing(c.text, "#", hash), c.out) << c.text;
  EXPECT_EQ(prependIfMissing("@", "@", {"@"}), std::nullopt);
  EXPECT_EQ(prependIfMissing("ada", "@", {"@"}), "@ada");
}

TEST(TrimOne, RemovesOneTrailingSpaceCharacter) {
  EXPECT_EQ(trimOne("line\n", true), "line");
  EXPECT_EQ(trimOne("line\n\n", true), "line\n");
  EXPECT_EQ(trimOne("line\n", false), "line\n");
  EXPECT_EQ(trimOne("", true), "");
  EXPECT_EQ(trimOne("a\u3000", true), "a");  // ideographic space, three bytes
  EXPECT_EQ(trimOne("a\u00a0", true), "a");  // no-break space, two bytes
  EXPECT_EQ(trimOne("a\ufeff", true), "a");
  EXPECT_EQ(trimOne("a\u200b", true), "a\u200b");  // zero-width space is not in the set
  // The last sequence has four bytes and is no space, so all of it must stay.
  EXPECT_EQ(trimOne("a😀", true), "a😀");
  EXPECT_EQ(trimOne("\xe3\x80", true), "\xe3\x80");  // a cut sequence is kept, not mistaken for space
}

TEST(TrimOne, WhiteSpaceSet) {
  // The code points are in decimal: 8192 and 8202 are the ends of the range U+2000 to U+200A, and
  // 65279 is U+FEFF.
  for (char32_t c :
       {9, 10, 11, 12, 13, 32, 133, 160, 5760, 8192, 8202, 8232, 8233, 8239, 8287, 12288, 65279}) {
    EXPECT_TRUE(isTrimmableSpace(c)) << static_cast<int>(c);
  }
  // Neighbors of the accepted values, such as 8 and 14 around 9 to 13, and 8203 just after 8202,
  // catch a range that is one too wide.
  for (char32_t c : {8, 14, 31, 33, 134, 8203, 8234, 12289, 65278})
    EXPECT_FALSE(isTrimmableSpace(c)) << int(c);
}

TEST(FilenameFromUrl, Cases) {
  struct Case {
    std::string url;
    std::optional<std::string> out;
  };
  // With a "/" at the very end, the name begins at the end of the text and is empty, which is not
  // the same as nullopt.
  const std::vector<Case> cases = {
      {"https://pbs.twimg.com/media/photo.jpg?name=orig", "photo.jpg"},
      {"https://video.twimg.com/a/b/clip.mp4", "clip.mp4"},
      {"name", "name"},
      {"name?x=1", "name"},
      {"https://host/a?next=/b", std::nullopt},  // the "?" stands before the last "/"
      {"https://host/dir/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(filenameFromUrl(c.url), c.out) << c.url;
}

TEST(PrettyPrint, Durations) {
  EXPECT_EQ(prettyPrintDuration(75s), "1:15");
  EXPECT_EQ(prettyPrintDuration(5min + 3s), "5:03");
  EXPECT_EQ(prettyPrintDuration(0s), "0:00");
  // Minutes run on past 59, with no hours field.
  EXPECT_EQ(prettyPrintDuration(61min), "61:00");
  EXPECT_EQ(prettyPrintDuration(1999ms), "0:01");

  EXPECT_EQ(prettyPrintDurationDifference(59s), "59 seconds");
  // One millisecond short of a minute still uses the seconds wording, because fractions are
  // dropped, not rounded.
  EXPECT_EQ(prettyPrintDurationDifference(59s + 999ms), "59 seconds");
  EXPECT_EQ(prettyPrintDurationDifference(60s), "1:00 minutes");
  EXPECT_EQ(prettyPrintDurationDifference(90s), "1:30 minutes");
  EXPECT_EQ(prettyPrintDurationDifference(61min), "61:00 minutes");
  EXPECT_EQ(prettyPrintDurationDifference(0s), "0 seconds");
}

TEST(ColorValueToDisplayHex, Cases) {
  // Without a second argument the opacity is shown.
  EXPECT_EQ(colorValueToDisplayHex(0xFFFF0080), "#ff0080 \u00b7 100%");
  EXPECT_EQ(colorValueToDisplayHex(0x80FF0080), "#ff0080 \u00b7 50%");
  // Alpha 1 gives 100 / 255 = 0 percent, yet only alpha 0 is called transparent.
  EXPECT_EQ(colorValueToDisplayHex(0x01000000), "#000000 \u00b7 0%");
  EXPECT_EQ(colorValueToDisplayHex(0x00FF0080), "transparent");
  EXPECT_EQ(colorValueToDisplayHex(0xFFFF0080, false), "#ff0080");
  // With opacity off, alpha plays no part and even alpha 0 gives the plain hex text.
  EXPECT_EQ(colorValueToDisplayHex(0x00FF0080, false), "#ff0080");
}

}  // namespace
}  // namespace murmel
