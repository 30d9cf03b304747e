// The wrapper's work on the largest real timeline pages: decode + conversion into tweet records (what a
// page costs between the reply and the timeline engine), and the conversion alone. Each run is one page,
// so the reported time is the time per page; "records" is what the page yields.
//
//   build/bench/wrapper_bench --benchmark_filter=Page

#include <benchmark/benchmark.h>
#include <simdjson.h>


#include "murmel/bench/captures.h"
#include "tarvix/api_util/api_util.h"
#include "tarvix/serializers/standard_serializers.h"

namespace {

using namespace tarvix;

using murmel::bench::loadCapture;

// Holds plain values rather than references into the page, so a result stays usable after the
// decoded page it came from is gone.
struct Converted {
  std::size_t records = 0;
  bool hasBottom = false;
};

// Flattens the instructions once; the records and the cursors are both read from that one entry
// list, so both lookups count towards the measured time.
Converted convert(const Timeline& timeline) {
  const auto entries = instructionToEntry(timeline.instructions);
  const auto records = tweetEntriesConverter(entries);
  const auto cursor = entriesCursor(entries);
  // Only the record count leaves this function, so the compiler must be made to treat the records
  // themselves as used.
  benchmark::DoNotOptimize(records.data());
  return Converted{records.size(), cursor.bottom.has_value()};
}

// `Root` is deduced from the accessor passed as `pick`, which ties each capture to its response
// type. Loading happens before the loop and is not timed; decoding is repeated in every pass.
template <class Root>
void DecodeAndConvertPage(benchmark::State& state, const char* file, const Timeline* (*pick)(const Root&)) {
  const auto* json = loadCapture(file);
  if (!json) {
    state.SkipWithError("capture missing");
    return;
  }
  Converted last;
  for (auto _ : state) {
    auto page = standardSerializers().decodePadded<Root>(*json);
    if (!page) {
      // After SkipWithError the loop has to be left at once, hence the return.
      state.SkipWithError("decode failed");
      return;
    }
    last = convert(*pick(*page));
  }
  // Gives throughput over the JSON text: 10 passes over a 1,000,000 byte capture count as
  // 10,000,000 bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json->size()));
  state.counters["records"] = static_cast<double>(last.records);
}

// The page is decoded once, ahead of the loop, and every pass converts that same page, which
// `convert` takes as const.
template <class Root>
void ConvertPage(benchmark::State& state, const char* file, const Timeline* (*pick)(const Root&)) {
  const auto* json = loadCapture(file);
  if (!json) {
    state.SkipWithError("capture missing");
    return;
  }
  auto page = standardSerializers().decodePadded<Root>(*json);
  if (!page) {
    state.SkipWithError("decode failed");
    return;
  }
  Converted last;
  for (auto _ : state) last = convert(*pick(*page));
  state.counters["records"] = static_cast<double>(last.records);
}

// The accessors walk straight down the response, so a capture must contain each level named here.
// The pointer returned belongs to the decoded page and is used only while that page lives.
const Timeline* listTimeline(const ListLatestTweetsTimelineResponse& r) { return r.data->list->tweetsTimeline->timeline.get(); }
const Timeline* userTimeline(const UserTweetsResponse& r) { return r.data->user->result->timelineV2->timeline.get(); }
const Timeline* searchTimeline(const SearchTimelineResponse& r) {
  return r.data->searchByRawQuery->searchTimeline->timeline.get();
}
const Timeline* detailTimeline(const TweetDetailResponse& r) { return r.data->threadedConversationWithInjectionsV2.get(); }

BENCHMARK_CAPTURE(DecodeAndConvertPage, list_timeline_3_7MB, "raw_list_timeline.json", &listTimeline)->Unit(benchmark::kMillisecond);
// Media, replies and likes captures decode as the same response type as user tweets, so they share
// its accessor.
BENCHMARK_CAPTURE(DecodeAndConvertPage, user_media_1_1MB, "raw_user_media.json", &userTimeline)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeAndConvertPage, user_tweets_and_replies_1MB, "raw_user_tweets_and_replies.json", &userTimeline)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeAndConvertPage, user_tweets_0_9MB, "raw_user_tweets.json", &userTimeline)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeAndConvertPage, likes_0_7MB, "raw_likes.json", &userTimeline)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeAndConvertPage, search_0_7MB, "raw_search.json", &searchTimeline)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeAndConvertPage, tweet_detail_0_4MB, "raw_tweet_details.json", &detailTimeline)->Unit(benchmark::kMillisecond);

// The same captures as two of the runs above; the difference between the paired times is roughly
// the cost of decoding.
BENCHMARK_CAPTURE(ConvertPage, list_timeline_3_7MB, "raw_list_timeline.json", &listTimeline)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ConvertPage, user_tweets_0_9MB, "raw_user_tweets.json", &userTimeline)->Unit(benchmark::kMicrosecond);

}  // namespace
