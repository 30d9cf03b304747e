#include "murmel/timeline/block_lists.h"

#include <glib.h>

#include <algorithm>
#include <clocale>
#include <cstring>

#include "murmel/ascii/ascii.h"
#include "murmel/async/promise.h"

namespace murmel::timeline {

namespace {

// Whether GLib lowers the capital I to the dotless ı here (Turkish and Azeri locales).
bool dotlessLowerI() {
  const char* locale = std::setlocale(LC_CTYPE, nullptr);
  return locale != nullptr && (std::strncmp(locale, "tr", 2) == 0 || std::strncmp(locale, "az", 2) == 0);
}

}  // namespace

std::string lowerCase(std::string_view text) {
  // Most texts are plain ASCII, whose lower case needs no Unicode tables (this runs for every tweet of
  // every page): the same result as GLib's, which special-cases only the I of Turkic locales there.
  if (std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
      (text.find('I') == std::string_view::npos || !dotlessLowerI())) {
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
    for (const auto& t : tweets) {
      const std::string authorId = t.tweet && t.tweet->legacy ? t.tweet->legacy->userIdStr : "";
      if (authorId.empty()) continue;
      if (db::findBlackUser(users, list.listId.value_or(""), authorId)) {
        out.ids.push_back(t.user ? t.user->id : "");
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
  const std::string lowered = lowerCase(text);
  return std::ranges::any_of(activeKeywords, [&](const std::string& k) { return lowered.find(k) != std::string::npos; });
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
