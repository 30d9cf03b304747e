// The fast decoder of the pages the program shows against the whole decode: each input is read as every
// kind of tweet page the program decodes for its records alone (members no record reads passed over,
// users shared within the page, the tape read directly) and decoded whole as well, under the
// sanitizers. The page decode may not fail where the whole one succeeds.
//
// The records of both decodes of the input itself must agree, converted as the program shows them (one
// record of each user of the page, the text read a word at a time): the input holds what a rewrite
// would take away (members in any order, twice or unknown, other keys the service used, escapes,
// copies of one user), and that is where a fast path goes its own way. The page decode never reads the
// members it passes over, though, so on a page with a fault in such a member it keeps what the whole
// decode cannot (fuzzing found retweets with a card that does not decode, lost to the whole decode and
// kept on the shown page): a record, or a tweet within one, that the whole decode left out may stand on
// the shown page alone, and a record that lost a tweet is compared by its parts. The shown page leaving
// out anything the whole decode kept is a fault.
//
// The records are also compared on the page as the whole decode read it, written out again: decoded
// whole and as a shown page, that must give the same records in full. A difference is a fault; so is a
// crash or a sanitizer report.

#include <boost/json/serialize.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "murmel/data/legacy_tweet_data.h"
#include "tarvix/api_util/api_util.h"
#include "tarvix/serializers/standard_serializers.h"

namespace {

using namespace tarvix;
using murmel::data::LegacyTweetData;
using murmel::data::PageUsers;

[[noreturn]] void differ(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "the shown page and the whole decode differ: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// The converted tweet, or the failure's text.
struct Converted {
  std::optional<LegacyTweetData> tweet;
  std::string failure;
};

Converted convert(const Tweet& tweet, PageUsers* users) {
  Converted out;
  try {
    out.tweet = users ? LegacyTweetData::fromV3(tweet, *users) : LegacyTweetData::fromV3(tweet);
  } catch (const std::exception& error) {
    out.failure = error.what();
  }
  return out;
}

// A tweet of the whole decode converted alone against the same tweet of the shown page converted with
// the page's users, as the program converts a page.
void compareConversions(const Tweet& whole, const Tweet& shown, PageUsers& users) {
  const Converted one = convert(whole, nullptr);
  const Converted other = convert(shown, &users);
  if (one.failure != other.failure) differ("a tweet's conversion", one.failure + "\n" + other.failure);
  if (one.tweet && *one.tweet != *other.tweet) {
    differ("a tweet", boost::json::serialize(one.tweet->toJson()) + "\n" +
                          boost::json::serialize(other.tweet->toJson()));
  }
}

void compareRecords(const std::vector<TweetApiUtils>& whole, const std::vector<TweetApiUtils>& shown,
                    PageUsers& users) {
  if (whole.size() != shown.size()) differ("the number of records");
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const TweetApiUtils& a = whole[i];
    const TweetApiUtils& b = shown[i];
    if ((a.tweet == nullptr) != (b.tweet == nullptr)) differ("a record's tweet");
    if ((a.user == nullptr) != (b.user == nullptr)) differ("a record's author");
    if ((a.quoted == nullptr) != (b.quoted == nullptr)) differ("a record's quoted tweet");
    if ((a.retweeted == nullptr) != (b.retweeted == nullptr)) differ("a record's retweeted tweet");
    if (a.promotedMetadata.has_value() != b.promotedMetadata.has_value()) differ("a record's promotion");
    if (a.tweet) compareConversions(*a.tweet, *b.tweet, users);
    compareRecords(a.replies(), b.replies(), users);
  }
}

// What tells a record apart from the others of its list: its tweet, or the kind of carrier it is.
std::string keyOf(const TweetApiUtils& record) {
  if (record.tweet) return "tweet " + record.tweet->restId;
  if (record.twitterList) return "lists";
  if (record.userList) return "users";
  return "empty";
}

void compareOnInput(const std::vector<TweetApiUtils>& whole, const std::vector<TweetApiUtils>& shown,
                    PageUsers& users);

// The result an item holds: a tweet (unwrapped from visibility limits), a tombstone, or none.
struct Held {
  const Tweet* tweet = nullptr;
  bool any = false;
};
Held heldBy(const ItemResult* item) {
  if (!item || !item->result) return {};
  if (const auto* limited = item->result->as<TweetWithVisibilityResults>())
    return {limited->tweet.get(), true};
  return {item->result->as<Tweet>(), true};
}

// Whether the whole decode lost a result within `whole` that the shown page kept (the whole decode leaves
// out a quoted or retweeted tweet it cannot read, at any depth); a result only the whole decode holds is
// a fault of the shown page.
bool lostWithin(const Tweet* whole, const Tweet* shown);
bool lostAt(const ItemResult* whole, const ItemResult* shown) {
  const Held a = heldBy(whole);
  const Held b = heldBy(shown);
  if (a.any && !b.any) differ("the shown page left out a quoted or retweeted tweet");
  if (b.any && !a.any) return true;
  return lostWithin(a.tweet, b.tweet);
}
bool lostWithin(const Tweet* whole, const Tweet* shown) {
  if (!whole || !shown) return false;
  const auto retweeted = [](const Tweet* t) {
    return t->legacy ? t->legacy->retweetedStatusResult.get() : nullptr;
  };
  const bool quotedLost = lostAt(whole->quotedStatusResult.get(), shown->quotedStatusResult.get());
  return lostAt(retweeted(whole), retweeted(shown)) || quotedLost;
}

// One record as both decodes read it from the input: `whole` may lack a tweet that `shown` holds, never
// the other way round.
void compareRecordOnInput(const TweetApiUtils& a, const TweetApiUtils& b, PageUsers& users) {
  const auto leftOut = [](const auto& inWhole, const auto& inShown) { return inWhole && !inShown; };
  if (leftOut(a.tweet, b.tweet)) differ("the shown page left out a record's tweet");
  if (leftOut(a.user, b.user)) differ("the shown page left out a record's author");
  if (leftOut(a.quoted, b.quoted)) differ("the shown page left out a quoted tweet");
  if (leftOut(a.retweeted, b.retweeted)) differ("the shown page left out a retweeted tweet");
  if (a.promotedMetadata.has_value() != b.promotedMetadata.has_value()) differ("a record's promotion");
  const bool whole =
      (a.tweet != nullptr) == (b.tweet != nullptr) && (a.user != nullptr) == (b.user != nullptr) &&
      (a.quoted != nullptr) == (b.quoted != nullptr) &&
      (a.retweeted != nullptr) == (b.retweeted != nullptr) && !lostWithin(a.tweet.get(), b.tweet.get());
  if (whole && a.tweet) {
    compareConversions(*a.tweet, *b.tweet, users);
  } else if (!whole) {
    // The whole decode lost a tweet of this record, which the record's conversion shows: the parts both
    // read are compared instead.
    if (a.quoted && b.quoted) compareRecordOnInput(*a.quoted, *b.quoted, users);
    if (a.retweeted && b.retweeted) compareRecordOnInput(*a.retweeted, *b.retweeted, users);
  }
  compareOnInput(a.replies(), b.replies(), users);
}

// The records of a list as both decodes read it from the input: those of the whole decode stand in the
// shown page's list in their order, which may hold more between them.
void compareOnInput(const std::vector<TweetApiUtils>& whole, const std::vector<TweetApiUtils>& shown,
                    PageUsers& users) {
  std::size_t next = 0;
  for (const TweetApiUtils& a : whole) {
    const std::string key = keyOf(a);
    while (next < shown.size() && keyOf(shown[next]) != key) ++next;
    if (next == shown.size()) differ("the shown page left out a record", key);
    compareRecordOnInput(a, shown[next++], users);
  }
}

// The records of the timeline `pick` finds; none when the decode failed or holds no timeline.
template <class Root>
std::optional<std::vector<TweetApiUtils>> recordsOf(const Result<Root>& decoded,
                                                    const Timeline* (*pick)(const Root&)) {
  if (!decoded) return std::nullopt;
  const Timeline* timeline = pick(*decoded);
  if (!timeline) return std::nullopt;
  return tweetEntriesConverter(instructionToEntry(timeline->instructions));
}

template <class Root>
void differential(std::string_view body, const Timeline* (*pick)(const Root&)) {
  const auto& serializers = standardSerializers();
  const Result<Root> shownDecode = serializers.decodePage<Root>(body);
  const Result<Root> wholeDecode = serializers.decode<Root>(body);
  if (!wholeDecode) return;
  if (!shownDecode) differ("the shown page does not decode", shownDecode.error().text());
  {
    const auto whole = recordsOf(wholeDecode, pick);
    const auto shown = recordsOf(shownDecode, pick);
    if (whole && !shown) differ("the shown page left out the timeline");
    if (whole) {
      PageUsers users;
      compareOnInput(*whole, *shown, users);
    }
  }
  std::string written;
  try {
    written = serializers.encode<Root>(*wholeDecode);
  } catch (const CodecError&) {
    return;  // a value that cannot be written out (none the service sends)
  }
  const Result<Root> wholeAgain = serializers.decode<Root>(written);
  if (!wholeAgain) return;  // a fault of the writer, not of the fast decoder
  const Result<Root> shownAgain = serializers.decodePage<Root>(written);
  if (!shownAgain) differ("the whole decode written out does not decode as a shown page", shownAgain.error().text());
  const auto whole = recordsOf(wholeAgain, pick);
  const auto shown = recordsOf(shownAgain, pick);
  if (whole.has_value() != shown.has_value()) differ("the timeline");
  if (!whole) return;
  // One page's users, as the program converts a page.
  PageUsers users;
  compareRecords(*whole, *shown, users);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  differential<TweetDetailResponse>(
      body, [](const TweetDetailResponse& r) { return r.data->threadedConversationWithInjectionsV2.get(); });
  differential<UserTweetsResponse>(
      body, [](const UserTweetsResponse& r) { return r.data->user->result->timelineV2->timeline.get(); });
  differential<SearchTimelineResponse>(body, [](const SearchTimelineResponse& r) {
    return r.data->searchByRawQuery->searchTimeline->timeline.get();
  });
  differential<ListLatestTweetsTimelineResponse>(body, [](const ListLatestTweetsTimelineResponse& r) {
    return r.data->list->tweetsTimeline->timeline.get();
  });
  differential<TimelineResponse>(body,
                                 [](const TimelineResponse& r) { return r.data->home->homeTimelineUrt.get(); });
  return 0;
}
