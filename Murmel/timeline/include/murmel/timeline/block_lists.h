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

// The authors of `tweets` that stand on an open block list (matched by the tweet's numeric author id),
// added to `found` as they are matched: when a read fails part-way, `found` keeps those matched before.
void collectBlockedAuthors(const db::LocalDatabase& database, const std::vector<tarvix::TweetApiUtils>& tweets,
                           BlockedAuthors& found);
[[nodiscard]] inline BlockedAuthors blockedAuthors(const db::LocalDatabase& database,
                                                   const std::vector<tarvix::TweetApiUtils>& tweets) {
  BlockedAuthors found;
  collectBlockedAuthors(database, tweets, found);
  return found;
}

// Unicode lower case, as keywords, filters and texts are compared: the same in every locale.
[[nodiscard]] std::string lowerCase(std::string_view text);

// The mute keywords that take part ("" and " " never mute, the rest lower-cased), made ready once for a
// page: the texts of its tweets are then checked with the same keywords.
class MuteKeywords {
 public:
  explicit MuteKeywords(const std::vector<std::string>& keywords);

  [[nodiscard]] bool empty() const { return lowered_.empty(); }
  [[nodiscard]] std::size_t size() const { return lowered_.size(); }
  // Whether a tweet text holds one of the keywords, in any letter case.
  [[nodiscard]] bool matches(std::string_view text) const;

 private:
  std::vector<std::string> lowered_;
  bool plain_ = true;  // every keyword is ASCII
};

// Runs `work` in `scope` (so that it never resumes into a notifier that is gone) and completes with it.
[[nodiscard]] async::Task<void> runOwned(async::TaskScope& scope, async::Task<void> work);

}  // namespace murmel::timeline
