#pragma once
// The conversion of decoded replies into the wrapper's records: instructions become one flat list of
// entries, entries become tweet records (with their quoted and retweeted tweets and conversation
// replies), list and user carriers, user records and the page's top and bottom cursors. Free functions
// without state; they share the models they read and never change them.
//
//   auto entries = instructionToEntry(timeline.instructions);
//   auto tweets = tweetEntriesConverter(entries);            // timeline order; tombstones dropped
//   CursorApiUtilsResponse cursor = entriesCursor(entries);  // first "Top" and first "Bottom"
//
// tweetPage/userPage run that whole order for one reply and build the page records.

#include <memory>
#include <optional>
#include <vector>

#include "murmel/http/response.h"
#include "tarvix/model/models.h"
#include "tarvix/records/header.h"
#include "tarvix/records/rate_limited.h"
#include "tarvix/records/timeline.h"
#include "tarvix/records/tweet.h"
#include "tarvix/records/user_list.h"

namespace tarvix {

// The entries of TimelineAddEntries (all, in order) and of TimelineReplaceEntry (its one entry, in
// place); pinned entries, module additions, alerts and the rest add nothing.
[[nodiscard]] std::vector<TimelineAddEntry> instructionToEntry(const std::vector<InstructionUnion>& instructions);

// At most one record per entry, in entry order: a tweet, a conversation module (its first tweet with
// the others as replies), a list module or list item (a list carrier), a user item (a user carrier).
// Cursors, prompts, "listToFollowModule" modules and tweets that cannot be unwrapped give nothing.
[[nodiscard]] std::vector<TweetApiUtils> tweetEntriesConverter(const std::vector<TimelineAddEntry>& entries);

// The record of one item result, with `promotedMetadata` and, for a conversation, the reply tweets
// (built without replies of their own). None when the result holds no tweet (absent or a tombstone).
[[nodiscard]] std::optional<TweetApiUtils> buildTweetApiUtils(
    const Ref<ItemResult>& result, std::optional<RawJson> promotedMetadata = std::nullopt,
    const std::vector<Ref<TimelineTweet>>* reply = nullptr);
// A list carrier and a user carrier.
[[nodiscard]] TweetApiUtils buildTweetApiUtils2(std::vector<TimelineTwitterList> lists);
[[nodiscard]] TweetApiUtils buildTweetApiUtils3(std::vector<TimelineUser> users);

// The tweet of an item result: itself, or the tweet inside a visibility wrapper; null for an absent
// result and a tombstone.
[[nodiscard]] Ref<Tweet> tweetResultsConverter(const ItemResult& result);

// The cursors of the entries (cursor entries, cursor items and mentions cursors), then buildCursor.
[[nodiscard]] CursorApiUtilsResponse entriesCursor(const std::vector<TimelineAddEntry>& entries);
// The first cursor whose type is "top" and the first whose type is "bottom", in any letter case.
[[nodiscard]] CursorApiUtilsResponse buildCursor(const std::vector<TimelineTimelineCursor>& cursors);

// The user items of the entries, in order (modules and cursors give nothing).
[[nodiscard]] std::vector<Ref<TimelineUser>> userEntriesConverter(const std::vector<TimelineAddEntry>& entries);
// Throws CodecError naming "UserApiUtils" when the item holds no user.
[[nodiscard]] UserApiUtils buildUserResponse(const Ref<TimelineUser>& user);

// The words of the service's rate-limit notice among the entries (a message prompt saying the limit is
// reached), or none.
[[nodiscard]] std::optional<std::string> rateLimitNotice(const std::vector<TimelineAddEntry>& entries);

// One page of a tweet timeline from its reply and the timeline found in it. `buildHeader` may throw
// (a reply without the service's diagnostic headers); a page that holds no tweet but the service's
// rate-limit notice throws RateLimitedError: it is no end of the timeline.
[[nodiscard]] TweetListApiUtilsResponse tweetPage(std::shared_ptr<const murmel::http::Response> reply,
                                                  const Timeline& timeline);
// One page of a user list.
[[nodiscard]] UserListApiUtilsResponse userPage(std::shared_ptr<const murmel::http::Response> reply,
                                                const Timeline& timeline);

// The tweets of a v2 mentions reply, each with its author from the reply's users (or a default author
// when the reply lacks it), as records with only `tweet` and `user`.
[[nodiscard]] std::vector<TweetApiUtils> mentionsToTweets(const GetMentionsResponse& reply);

}  // namespace tarvix
