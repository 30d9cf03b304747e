#pragma once
// What a page's tweets are checked against before they are shown: the user's open block lists (local
// database) and the mute keywords (the preference "mute_keywords", split at commas).

#include <cstddef>
#include <string>
#include <vector>

#include "murmel/async/task.h"
#include "murmel/db/local_database.h"
#include "tarvix/records/tweet.h"

namespace murmel::timeline {

struct BlockedAuthors {
  std::vector<std::string> ids;  // the authors' global ids, once per matching tweet and list
  std::size_t matches = 0;
};

// The authors of `tweets` that stand on an open block list (matched by the tweet's numeric author id).
[[nodiscard]] BlockedAuthors blockedAuthors(const db::LocalDatabase& database,
                                            const std::vector<tarvix::TweetApiUtils>& tweets);

// Unicode lower case, as keywords, filters and texts are compared.
[[nodiscard]] std::string lowerCase(std::string_view text);

// The keywords that take part: "" and " " never mute, the rest lower-cased.
[[nodiscard]] std::vector<std::string> activeMuteKeywords(const std::vector<std::string>& keywords);
// Whether a tweet text holds one of the active keywords, in any letter case.
[[nodiscard]] bool isMuted(const std::string& text, const std::vector<std::string>& activeKeywords);

// Runs `work` in `scope` (so that it never resumes into a notifier that is gone) and completes with it.
[[nodiscard]] async::Task<void> runOwned(async::TaskScope& scope, async::Task<void> work);

}  // namespace murmel::timeline
