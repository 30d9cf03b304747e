#pragma once
// The tweets of a page in the order a timeline shows them: a conversation module (a tweet with the
// replies under it, as a profile's replies tab or a home timeline sends them) stands as every one of
// its tweets, marked as one thread; a tweet that already stands higher on the page is not shown again.
//
//   for (const PageTweet& t : pageTweets(page.tweets())) convert(*t.record, t.threadId);

#include <optional>
#include <string>
#include <vector>

#include "tarvix/records/tweet.h"

namespace murmel::timeline {

struct PageTweet {
  const tarvix::TweetApiUtils* record;  // points into the page
  // The id of the first shown tweet of its conversation; none for a tweet on its own.
  std::optional<std::string> threadId;
};

// List and user carriers pass as they are. The page must outlive the result.
[[nodiscard]] std::vector<PageTweet> pageTweets(const std::vector<tarvix::TweetApiUtils>& page);

}  // namespace murmel::timeline
