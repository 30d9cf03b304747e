#include "murmel/timeline/block_lists.h"

#include <glib.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "murmel/ascii/ascii.h"
#include "murmel/async/promise.h"
#include "murmel/timeline/page_tweets.h"

namespace murmel::timeline {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;

// Every tweet's text is read here, eight bytes at a time.
bool isAscii(std::string_view text) {
  std::uint64_t seen = 0;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    seen |= word;
  }
  for (; at < text.size(); ++at) seen |= static_cast<unsigned char>(text[at]);
  return (seen & kHighBits) == 0;
}

// Eight bytes with their ASCII capitals lowered; every other byte as it was.
std::uint64_t asciiLettersLowered(std::uint64_t x) {
  const std::uint64_t low = x & ~kHighBits;
  const std::uint64_t fromA = low + (0x80 - 'A') * kEachByte;      // bit 7 set where a byte is 'A' or above
  const std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * kEachByte;  // and where it is above 'Z'
  const std::uint64_t capitals = (fromA ^ pastZ) & ~x & kHighBits;
  return x | (capitals >> 2);  // 0x20 on each capital
}

// Whether the capital at `at` is one that lowers to an ASCII letter: İ (to "i" and a combining dot) and
// the Kelvin sign (to "k").
bool lowersToAscii(std::string_view text, std::size_t at) {
  const auto byte = [&text](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0U; };
  switch (byte(at)) {
    case 0xC4:
      return byte(at + 1) == 0xB0;
    case 0xE2:
      return byte(at + 1) == 0x84 && byte(at + 2) == 0xAA;
    default:
      return false;
  }
}

// `text` with its ASCII letters lowered, in a buffer of this thread that is reused: no allocation per
// tweet. Valid until the next call on the same thread. The same pass tells whether the text is ASCII
// and whether it holds a capital that lowersToAscii: every tweet of every page is read here once.
struct Lowered {
  const std::string& text;
  bool ascii;
  bool lowersToAscii;
};

Lowered asciiLettersLowered(std::string_view text) {
  thread_local std::string lowered;
  lowered.resize(text.size());
  std::uint64_t seen = 0;
  bool special = false;
  std::size_t at = 0;
#if defined(__SSE2__)
  // Sixteen bytes a step where the processor has them: a capital is a byte above '@' and below '['
  // (compared as signed bytes, so no byte above 0x7F is one); only the bytes above 0x7F are looked at.
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i capitals =
        _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('A' - 1)), _mm_cmplt_epi8(bytes, _mm_set1_epi8('Z' + 1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lowered.data() + at),
                     _mm_or_si128(bytes, _mm_and_si128(capitals, _mm_set1_epi8(0x20))));
    if (_mm_movemask_epi8(bytes) != 0) {
      seen |= kHighBits;
      // Only the lead bytes of the capitals lowersToAscii names are looked at: most texts beyond ASCII
      // hold other characters (and many of them).
      if (!special) {
        const auto is = [&bytes](unsigned char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(c))); };
        const auto leads = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(is(0xC4), is(0xE2))));
        for (unsigned m = leads; m != 0 && !special; m &= m - 1) special = lowersToAscii(text, at + std::countr_zero(m));
      }
    }
  }
#endif
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    if ((word & kHighBits) != 0) {
      seen |= word;
      for (std::size_t i = 0; i < 8 && !special; ++i) special = lowersToAscii(text, at + i);
    }
    word = asciiLettersLowered(word);
    std::memcpy(lowered.data() + at, &word, 8);
  }
  for (; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    seen |= c;
    if (c >= 0x80 && !special) special = lowersToAscii(text, at);
    lowered[at] = ascii::toLower(text[at]);
  }
  return {lowered, (seen & kHighBits) == 0, special};
}

}  // namespace

std::string lowerCase(std::string_view text) {
  // Most texts are plain ASCII, whose lower case needs no Unicode tables (this runs for every tweet of
  // every page).
  if (isAscii(text)) return ascii::toLower(text);
  // GLib's own lower case follows the process locale: in a Turkish or Azeri one the capital I becomes the
  // dotless ı, so the keyword "IPHONE" would no longer mute "iphone". Keywords and texts are compared in
  // the one lower case every locale shares (what GLib gives outside Turkic and Lithuanian locales).
  std::string out;
  out.reserve(text.size());
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  const auto charAt = [end](const char* p) { return g_utf8_get_char_validated(p, end - p); };
  while (at < end) {
    const gunichar c = charAt(at);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      out.push_back(*at++);  // not UTF-8: kept as it is
      continue;
    }
    const char* const next = g_utf8_next_char(at);
    if (c == 0x130) {
      out += "i\xCC\x87";  // İ: i and a combining dot above
    } else {
      // A capital sigma ends a word as ς and stands inside one as σ.
      const gunichar lower = c == 0x3A3 ? (next < end && g_unichar_isalpha(charAt(next)) ? 0x3C3 : 0x3C2)
                                        : g_unichar_tolower(c);
      char bytes[6];
      out.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(lower, bytes)));
    }
    at = next;
  }
  return out;
}

void collectBlockedAuthors(const db::LocalDatabase& database, const std::vector<tarvix::TweetApiUtils>& tweets,
                           BlockedAuthors& out) {
  const auto users = database.blackUsers();
  for (const auto& list : database.blackUserLists().where().statusEqualTo(db::BlackUserListStatueEnum::open).findAll()) {
    for (const auto& [t, thread] : pageTweets(tweets)) {
      const std::string authorId = t->tweet && t->tweet->legacy ? t->tweet->legacy->userIdStr : "";
      if (authorId.empty()) continue;
      if (db::findBlackUser(users, list.listId.value_or(""), authorId)) {
        out.ids.push_back(t->user ? t->user->id : "");
        ++out.matches;
      }
    }
  }
}

MuteKeywords::MuteKeywords(const std::vector<std::string>& keywords) {
  for (const auto& k : keywords)
    if (!k.empty() && k != " ") lowered_.push_back(lowerCase(k));
  plain_ = std::ranges::all_of(lowered_, [](const std::string& k) { return isAscii(k); });
}

bool MuteKeywords::matches(std::string_view text) const {
  if (lowered_.empty()) return false;
  const auto anyIn = [&](std::string_view lowered) {
    return std::ranges::any_of(lowered_, [&](const std::string& k) { return lowered.find(k) != std::string_view::npos; });
  };
  // Many texts hold some text beyond ASCII, whose full lower case is slow: plain keywords are looked for
  // in the text with its ASCII letters lowered where that is exact. lowerCase lowers every other character
  // to characters outside ASCII and removes none, except the capitals lowersToAscii names.
  if (plain_) {
    const Lowered lowered = asciiLettersLowered(text);
    if (lowered.ascii || !lowered.lowersToAscii) return anyIn(lowered.text);
  }
  return anyIn(lowerCase(text));
}

async::Task<void> runOwned(async::TaskScope& scope, async::Task<void> work) {
  async::Promise<void> done;
  scope.start(std::move(work), [done](async::Outcome<void> outcome) mutable {
    if (outcome.ok()) {
      done.setValue();
    } else {
      done.setError(outcome.error());
    }
  });
  auto finished = done.future();
  co_await finished;
}

}  // namespace murmel::timeline
