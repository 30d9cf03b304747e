// What a page of tweets costs from the reply to the timeline state, on the largest real page
// (raw_list_timeline.json, minified as the service sends it):
//   parse_only     the bare simdjson parse of the bytes;
//   page_pipeline  decode into models + conversion into entries + filtering + LegacyTweetData.fromV3.
// Target: page_pipeline within 4 × parse_only. It also prints what the records of 1,000 tweets take
// against the JSON text they came from (the records' own size and every heap buffer they hold).
//
//   build/bench/timeline_bench

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdio>
#include <cstdlib>

#include "murmel/bench/captures.h"
#include "murmel/timeline/handle_tweets.h"
#include "tarvix/api_util/api_util.h"
#include "tarvix/serializers/standard_serializers.h"

namespace {

// The heap a record holds besides its own size: string buffers beyond the inline ones, and lists.
std::size_t heapOf(const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; }
std::size_t heapOf(const std::optional<std::string>& s) { return s ? heapOf(*s) : 0; }

template <class T, class F>
std::size_t heapOf(const std::vector<T>& list, F&& each) {
  std::size_t n = list.capacity() * sizeof(T);
  for (const auto& item : list) n += each(item);
  return n;
}

std::size_t heapOf(const murmel::data::EntitiesData& e) {
  auto tag = [](const murmel::data::TagData& t) { return heapOf(t.text); };
  return heapOf(e.hashtags, tag) + heapOf(e.cashtags, tag) +
         heapOf(e.media, [](const auto& m) { return heapOf(m.url) + heapOf(m.displayUrl); }) +
         heapOf(e.urls, [](const auto& u) { return heapOf(u.displayUrl) + heapOf(u.expandedUrl) + heapOf(u.url); }) +
         heapOf(e.userMentions, [](const auto& m) { return heapOf(m.handle); });
}

std::size_t heapOf(const murmel::data::UserData& u) {
  std::size_t n = heapOf(u.id) + heapOf(u.name) + heapOf(u.screenName) + heapOf(u.description) + heapOf(u.location);
  if (u.descriptionEntities) n += heapOf(*u.descriptionEntities);
  if (u.url) n += heapOf(u.url->displayUrl) + heapOf(u.url->expandedUrl) + heapOf(u.url->url);
  if (u.profileImage) {
    n += heapOf(u.profileImage->mini) + heapOf(u.profileImage->normal) + heapOf(u.profileImage->bigger) +
         heapOf(u.profileImage->original);
  }
  return n;
}

std::size_t sizeOf(const murmel::data::LegacyTweetData& t) {
  std::size_t n = sizeof(t) + heapOf(t.user) + heapOf(t.originalId) + heapOf(t.id) + heapOf(t.text) +
                  heapOf(t.source) + heapOf(t.lang) + heapOf(t.entities) + heapOf(t.parentTweetId) +
                  heapOf(t.quoteUrl) + heapOf(t.visibleText) + heapOf(t.previewUrl) +
                  heapOf(t.previewUrls, [](const std::string& s) { return heapOf(s); });
  if (t.retweeter) n += heapOf(*t.retweeter);
  if (t.quote) n += sizeOf(*t.quote) + 2 * sizeof(void*) * 2;  // the record and its shared block
  n += heapOf(t.media, [](const murmel::data::MediaData& m) {
    if (const auto* i = m.image()) return heapOf(i->baseUrl);
    const auto* v = m.video();
    return heapOf(v->thumbnail.baseUrl) + heapOf(v->variants, [](const std::string& s) { return heapOf(s); });
  });
  return n;
}

}  // namespace

namespace {

const simdjson::padded_string& minifiedPage() {
  static const simdjson::padded_string page = [] {
    const auto* raw = murmel::bench::loadCapture("raw_list_timeline.json");
    if (raw == nullptr) return simdjson::padded_string();
    std::string out(raw->size(), '\0');
    std::size_t length = 0;
    if (simdjson::minify(raw->data(), raw->size(), out.data(), length) != simdjson::SUCCESS) return simdjson::padded_string();
    out.resize(length);
    return simdjson::padded_string(out);
  }();
  return page;
}

std::vector<tarvix::TweetApiUtils> entriesOf(const simdjson::padded_string& json) {
  auto reply = tarvix::standardSerializers().decodePadded<tarvix::ListLatestTweetsTimelineResponse>(json);
  if (!reply) return {};
  const auto& timeline = *reply->data->list->tweetsTimeline->timeline;
  return tarvix::tweetEntriesConverter(tarvix::instructionToEntry(timeline.instructions));
}

void BM_parse_only(benchmark::State& state) {
  const auto& json = minifiedPage();
  if (json.size() == 0) {
    state.SkipWithError("capture missing");
    return;
  }
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(json).get(root) != simdjson::SUCCESS) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}

void BM_page_pipeline(benchmark::State& state) {
  const auto& json = minifiedPage();
  if (json.size() == 0) {
    state.SkipWithError("capture missing");
    return;
  }
  std::size_t tweets = 0;
  for (auto _ : state) {
    const auto entries = entriesOf(json);
    const auto handled = murmel::timeline::filterAndConvert(entries, std::nullopt, {"VXNlcjoxMjM0NQ=="}, {"zzzq"});
    tweets = handled.tweets.size();
    benchmark::DoNotOptimize(handled.tweets.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
  state.counters["tweets"] = static_cast<double>(tweets);
}

BENCHMARK(BM_parse_only)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_page_pipeline)->Unit(benchmark::kMillisecond);

// The records of 1,000 tweets against the JSON text of the same tweets.
void printMemory() {
  const auto& json = minifiedPage();
  if (json.size() == 0) return;
  const auto entries = entriesOf(json);
  const auto once = murmel::timeline::filterAndConvert(entries, std::nullopt, {}, {}).tweets;
  if (once.empty()) return;
  const double jsonPerTweet = static_cast<double>(json.size()) / static_cast<double>(once.size());
  std::vector<murmel::data::LegacyTweetData> records;
  records.reserve(1000);
  while (records.size() < 1000) {
    for (const auto& e : entries) {
      if (records.size() == 1000) break;
      if (e.tweet) records.push_back(murmel::data::LegacyTweetData::fromV3(*e.tweet));
    }
  }
  std::int64_t recordBytes = static_cast<std::int64_t>(records.capacity() * sizeof(murmel::data::LegacyTweetData));
  for (const auto& r : records) recordBytes += static_cast<std::int64_t>(sizeOf(r) - sizeof(r));
  const auto jsonBytes = static_cast<std::int64_t>(jsonPerTweet * 1000.0);
  std::printf("records_of_1000_tweets_bytes=%lld\njson_of_1000_tweets_bytes=%lld\nratio=%.2f\n",
              static_cast<long long>(recordBytes), static_cast<long long>(jsonBytes),
              static_cast<double>(recordBytes) / static_cast<double>(jsonBytes));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printMemory();
  return 0;
}
