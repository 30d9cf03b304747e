/*
 * Computes the weighted length of a tweet in stages, each working on what the one before left:
 * links are cut out, then emoji, then the remaining UTF-16 units are weighed one by one. The order
 * matters, since a character counted in one stage must not be counted again in the next.
 */
#include "murmel/data/tweet_text_count.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>
#include <vector>

#include "murmel/misc/patterns.h"

namespace murmel::data {

namespace {

bool isEmojiUnit(char16_t u) { return u == 0x00A9 || u == 0x00AE || (u >= 0x2000 && u <= 0x3300); }
bool isEmojiHigh(char16_t u) { return u == 0xD83C || u == 0xD83D || u == 0xD83E; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool isNormalWeight(char16_t u) {
  return u <= 0x10FF || (u >= 0x2000 && u <= 0x200D) || (u >= 0x2010 && u <= 0x201F) || (u >= 0x2032 && u <= 0x2037);
}

// A thumb with a skin tone is two code points but one grapheme. If no break iterator can be made,
// code points are counted instead.
std::int64_t graphemes(const icu::UnicodeString& run) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) return run.countChar32();
  it->setText(run);
  std::int64_t n = 0;
  for (it->first(); it->next() != icu::BreakIterator::DONE;) ++n;
  return n;
}

}  // namespace

std::int64_t tweetTextCount(std::string_view text) {
  // 1. Links, removed from the text.
  std::string rest;
  std::int64_t links = 0;
  std::size_t at = 0;
  for (const auto& m : urlRegex().allMatches(text)) {
    rest.append(text.substr(at, m.start - at));
    at = m.end;
    ++links;
  }
  rest.append(text.substr(at));

  // 2. and 3. Emoji, counted by runs of adjacent matches, then removed. Matching is on UTF-16 units.
  const icu::UnicodeString units = icu::UnicodeString::fromUTF8(icu::StringPiece(rest.data(), static_cast<int32_t>(rest.size())));
  std::int64_t emoji = 0;
  icu::UnicodeString run;
  icu::UnicodeString left;
  int32_t runEnd = -1;
  const int32_t length = units.length();
  for (int32_t i = 0; i < length;) {
    const char16_t u = units.charAt(i);
    int32_t width = 0;
    if (isEmojiUnit(u)) {
      width = 1;
    } else if (isEmojiHigh(u) && i + 1 < length && isLow(units.charAt(i + 1))) {
      width = 2;
    }
    if (width == 0) {
      left.append(u);
      ++i;
      continue;
    }
    // A gap ends the run. Without this, two regional indicators with a letter between them would
    // join into one flag and count once instead of twice.
    if (i != runEnd && run.length() > 0) {
      emoji += graphemes(run);
      run.remove();
    }
    run.append(units, i, width);
    i += width;
    runEnd = i;
  }
  if (run.length() > 0) emoji += graphemes(run);

  // 4. and 5. Normal-weight units, then the rest.
  std::int64_t normal = 0;
  std::int64_t remaining = 0;
  for (int32_t i = 0; i < left.length(); ++i) {
    if (isNormalWeight(left.charAt(i))) {
      ++normal;
    } else {
      ++remaining;
    }
  }
  // One link, one emoji and four normal units give 23 + 2 + 4 = 29; a unit outside the normal
  // ranges adds 2.
  return 23 * links + 2 * emoji + normal + 2 * remaining;
}

}  // namespace murmel::data
