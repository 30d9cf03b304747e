// The fast decoder of the pages the program shows against the whole decode: each input is read as every
// kind of tweet page the program decodes for its records alone (members no record reads passed over,
// users shared within the page, the tape read directly) and decoded whole as well, under the
// sanitizers. The page decode may not fail where the whole one succeeds.
//
// The page decode never reads the members it passes over, so on a page with a fault in such a member it
// keeps what the whole decode cannot (fuzzing found retweets with a card that does not decode, lost to
// the whole decode and kept on the shown page). The records are therefore compared on the page as the
// whole decode read it, written out again: decoded whole and as a shown page, that must give the same
// records, converted as the program shows them (one record of each user of the page, the text read a
// word at a time). A difference is a fault; so is a crash or a sanitizer report.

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
    if (a.tweet) {
      const Converted one = convert(*a.tweet, nullptr);
      const Converted other = convert(*b.tweet, &users);
      if (one.failure != other.failure) differ("a tweet's conversion", one.failure + "\n" + other.failure);
      if (one.tweet && *one.tweet != *other.tweet) {
        differ("a tweet", boost::json::serialize(one.tweet->toJson()) + "\n" +
                              boost::json::serialize(other.tweet->toJson()));
      }
    }
    compareRecords(a.replies(), b.replies(), users);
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
