#include "murmel/timeline/block_lists.h"

#include <glib.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "murmel/ascii/ascii.h"
#include "murmel/async/promise.h"
#include "murmel/timeline/page_tweets.h"

namespace murmel::timeline {

namespace {

bool localeIs(std::initializer_list<const char*> languages) {
  const char* locale = std::setlocale(LC_CTYPE, nullptr);
  if (locale == nullptr) return false;
  return std::ranges::any_of(languages, [&](const char* l) { return std::strncmp(locale, l, 2) == 0; });
}

// Whether GLib lowers the capital I to the dotless ı here (Turkish and Azeri locales).
bool dotlessLowerI() { return localeIs({"tr", "az"}); }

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

// Whether a plain-ASCII keyword is found in GLib's lower case of `text` exactly where it is found in
// `text` with only its ASCII letters lowered. GLib lowers every other character to characters outside
// ASCII, and removes none, except: İ (to "i" and a dot), the Kelvin sign (to "k"), Ì, Í and Ĩ in
// Lithuanian (to "i" and accents), and the capital I and a following dot in Turkic languages.
bool asciiSearchIsExact(std::string_view text) {
  for (std::string_view special : {"\xC4\xB0", "\xE2\x84\xAA", "\xC3\x8C", "\xC3\x8D", "\xC4\xA8"}) {
    if (text.find(special) != std::string_view::npos) return false;
  }
  return !localeIs({"tr", "az", "lt"});
}

// `text` with its ASCII letters lowered, in a buffer of this thread that is reused: no allocation per
// tweet. Valid until the next call on the same thread.
const std::string& asciiLettersLowered(std::string_view text) {
  thread_local std::string lowered;
  lowered.resize(text.size());
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    word = asciiLettersLowered(word);
    std::memcpy(lowered.data() + at, &word, 8);
  }
  for (; at < text.size(); ++at) lowered[at] = ascii::toLower(text[at]);
  return lowered;
}

}  // namespace

std::string lowerCase(std::string_view text) {
  // Most texts are plain ASCII, whose lower case needs no Unicode tables (this runs for every tweet of
  // every page): the same result as GLib's, which special-cases only the I of Turkic locales there.
  if (isAscii(text) && (text.find('I') == std::string_view::npos || !dotlessLowerI())) {
    return ascii::toLower(text);
  }
  gchar* down = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
  std::string out = down ? down : "";
  g_free(down);
  return out;
}

BlockedAuthors blockedAuthors(const db::LocalDatabase& database, const std::vector<tarvix::TweetApiUtils>& tweets) {
  BlockedAuthors out;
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
  return out;
}

std::vector<std::string> activeMuteKeywords(const std::vector<std::string>& keywords) {
  std::vector<std::string> out;
  for (const auto& k : keywords)
    if (!k.empty() && k != " ") out.push_back(lowerCase(k));
  return out;
}

bool isMuted(const std::string& text, const std::vector<std::string>& activeKeywords) {
  if (activeKeywords.empty()) return false;
  // Every tweet of every page passes here, and many hold some text beyond ASCII, whose full lower case
  // is slow: plain keywords are looked for in the text with its ASCII letters lowered where that is exact
  // (for plain texts, that is their lower case outside Turkic locales).
  const bool plainKeywords = std::ranges::all_of(activeKeywords, [](const std::string& k) { return isAscii(k); });
  const auto anyIn = [&](const std::string& lowered) {
    return std::ranges::any_of(activeKeywords, [&](const std::string& k) { return lowered.find(k) != std::string::npos; });
  };
  if (plainKeywords &&
      (isAscii(text) ? text.find('I') == std::string::npos || !dotlessLowerI() : asciiSearchIsExact(text))) {
    return anyIn(asciiLettersLowered(text));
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
