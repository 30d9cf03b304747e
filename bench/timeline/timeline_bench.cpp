// What a page of tweets costs from the reply to the timeline state, on three real pages (a list, a
// profile and a search, minified as the service sends them):
//   parse_only     the bare simdjson DOM parse of the bytes;
//   page_pipeline  decode into models + conversion into entries + filtering + LegacyTweetData.fromV3.
// Then, per page, "<capture>_ratio=" (page pipeline over bare parse, medians of this thread's CPU time)
// and "worst_ratio=". Target: worst_ratio at most 2.5. Beside them, "<capture>_stage_ms=" splits the
// pipeline into decode (parse and models), entries (the entries' records), records (filtering and the app
// records), records_free (letting the app records go) and page_free (the models and entries), each a
// median of its own. It also prints what the records of 1,000 tweets take against the JSON text they
// came from (the records' own size and every heap buffer they hold; a user's record, which the tweets of
// one page share, once).
//
//   build/bench/timeline_bench
//   build/bench/timeline_bench records 500   only the records stage of the list page, 500 times (for a
//                                             profiler: callgrind --toggle-collect=*filterAndConvert*)

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <time.h>

#include <algorithm>
#include <any>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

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
    // A picture from the service holds its one address; the other sizes are made when asked for.
    n += heapOf(u.profileImage->normal());
  }
  return n;
}

// The shared blocks already counted: a user's record is held by all their tweets of a page.
using Counted = std::unordered_set<const void*>;

// A user's shared record, once: the record and the block's counts.
std::size_t sharedUserOf(const murmel::data::UserData* u, Counted& counted) {
  if (!counted.insert(u).second) return 0;
  return sizeof(murmel::data::UserData) + 2 * sizeof(void*) + heapOf(*u);
}

std::size_t sizeOf(const murmel::data::LegacyTweetData& t, Counted& counted) {
  std::size_t n = sizeof(t) + sharedUserOf(t.user.get(), counted) + heapOf(t.originalId) + heapOf(t.id) + heapOf(t.text) +
                  heapOf(t.source) + heapOf(t.lang) + heapOf(t.entities) + heapOf(t.parentTweetId) +
                  heapOf(t.quoteUrl) + heapOf(t.visibleText) + heapOf(t.previewUrl) + heapOf(t.threadId) +
                  heapOf(t.previewUrls, [](const std::string& s) { return heapOf(s); });
  if (t.retweeter) n += sharedUserOf(t.retweeter.get(), counted);
  if (t.quote) n += sizeOf(*t.quote, counted) + 2 * sizeof(void*) * 2;  // the record and its shared block
  n += heapOf(t.media, [](const murmel::data::MediaData& m) {
    if (const auto* i = m.image()) return heapOf(i->baseUrl);
    const auto* v = m.video();
    return heapOf(v->thumbnail.baseUrl) + heapOf(v->variants, [](const std::string& s) { return heapOf(s); });
  });
  return n;
}

}  // namespace

namespace {

// The captures measured, with the way from each reply to its timeline.
struct Capture {
  const char* file;
  const tarvix::Timeline* (*timeline)(const simdjson::padded_string& json, std::any& keep);
};

// Decoded as the program decodes a page it shows (for its records: not a page of tweets it stores).
template <class Reply, class Pick>
const tarvix::Timeline* decodedTimeline(const simdjson::padded_string& json, std::any& keep, Pick pick) {
  auto reply = tarvix::standardSerializers().decodePagePadded<Reply>(json);
  if (!reply) return nullptr;
  keep = std::make_shared<Reply>(std::move(*reply));
  return pick(*std::any_cast<std::shared_ptr<Reply>&>(keep));
}

const std::vector<Capture>& captures() {
  static const std::vector<Capture> all = {
      {"raw_list_timeline.json",
       [](const simdjson::padded_string& json, std::any& keep) {
         return decodedTimeline<tarvix::ListLatestTweetsTimelineResponse>(
             json, keep, [](const auto& r) { return r.data->list->tweetsTimeline->timeline.get(); });
       }},
      {"raw_user_tweets.json",
       [](const simdjson::padded_string& json, std::any& keep) {
         return decodedTimeline<tarvix::UserTweetsResponse>(
             json, keep, [](const auto& r) { return r.data->user->result->timelineV2->timeline.get(); });
       }},
      {"raw_search.json",
       [](const simdjson::padded_string& json, std::any& keep) {
         return decodedTimeline<tarvix::SearchTimelineResponse>(
             json, keep, [](const auto& r) { return r.data->searchByRawQuery->searchTimeline->timeline.get(); });
       }},
  };
  return all;
}

// The capture minified, as the service sends it.
const simdjson::padded_string& minified(const std::string& file) {
  static std::map<std::string, simdjson::padded_string> pages;
  auto it = pages.find(file);
  if (it != pages.end()) return it->second;
  simdjson::padded_string page;
  if (const auto* raw = murmel::bench::loadCapture(file)) {
    std::string out(raw->size(), '\0');
    std::size_t length = 0;
    if (simdjson::minify(raw->data(), raw->size(), out.data(), length) == simdjson::SUCCESS) {
      out.resize(length);
      page = simdjson::padded_string(out);
    }
  }
  return pages.emplace(file, std::move(page)).first->second;
}

std::vector<tarvix::TweetApiUtils> entriesOf(const Capture& capture) {
  std::any keep;
  const tarvix::Timeline* timeline = capture.timeline(minified(capture.file), keep);
  if (timeline == nullptr) return {};
  return tarvix::tweetEntriesConverter(tarvix::instructionToEntry(timeline->instructions));
}

// The page pipeline: decode, conversion into entries, filtering and the app records.
std::size_t pipeline(const Capture& capture) {
  const auto entries = entriesOf(capture);
  const auto handled = murmel::timeline::filterAndConvert(entries, std::nullopt, {"VXNlcjoxMjM0NQ=="}, {"zzzq"});
  benchmark::DoNotOptimize(handled.tweets.data());
  return handled.tweets.size();
}

bool parseOnly(simdjson::dom::parser& parser, const simdjson::padded_string& json) {
  simdjson::dom::element root;
  const bool ok = parser.parse(json).get(root) == simdjson::SUCCESS;
  benchmark::DoNotOptimize(root);
  return ok;
}

void BM_parse_only(benchmark::State& state, const Capture* capture) {
  const auto& json = minified(capture->file);
  if (json.size() == 0) {
    state.SkipWithError("capture missing");
    return;
  }
  simdjson::dom::parser parser;
  for (auto _ : state) {
    if (!parseOnly(parser, json)) state.SkipWithError("parse failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}

void BM_page_pipeline(benchmark::State& state, const Capture* capture) {
  const auto& json = minified(capture->file);
  if (json.size() == 0) {
    state.SkipWithError("capture missing");
    return;
  }
  std::size_t tweets = 0;
  for (auto _ : state) tweets = pipeline(*capture);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
  state.counters["tweets"] = static_cast<double>(tweets);
}

// CPU time of this thread (page faults included), which other programs on the machine do not inflate.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> times) {
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

template <class F>
double timedSeconds(F&& run) {
  const double begin = threadSeconds();
  run();
  return threadSeconds() - begin;
}

// The pipeline's stages, each timed on its own: where the page's time goes.
struct Stages {
  std::vector<double> decode, entries, records, recordsFree, pageFree;
};

void runStages(const Capture& capture, Stages& s) {
  double t = threadSeconds();
  const auto lap = [&t](std::vector<double>& into) {
    const double now = threadSeconds();
    into.push_back(now - t);
    t = now;
  };
  {
    std::any keep;
    const tarvix::Timeline* timeline = capture.timeline(minified(capture.file), keep);
    lap(s.decode);
    if (timeline == nullptr) return;
    auto entries = tarvix::tweetEntriesConverter(tarvix::instructionToEntry(timeline->instructions));
    lap(s.entries);
    {
      auto handled = murmel::timeline::filterAndConvert(entries, std::nullopt, {"VXNlcjoxMjM0NQ=="}, {"zzzq"});
      benchmark::DoNotOptimize(handled.tweets.data());
      lap(s.records);
      handled = {};
      lap(s.recordsFree);
    }
    entries.clear();
    keep.reset();
  }
  lap(s.pageFree);
}

void printStages(const Capture& capture, const std::string& name, int runs) {
  Stages s;
  for (int i = 0; i < runs; ++i) runStages(capture, s);
  std::printf("%s_stage_ms=decode %.3f entries %.3f records %.3f records_free %.3f page_free %.3f\n", name.c_str(),
              median(s.decode) * 1e3, median(s.entries) * 1e3, median(s.records) * 1e3, median(s.recordsFree) * 1e3,
              median(s.pageFree) * 1e3);
}

// "<capture>_ratio=": the page pipeline over the bare DOM parse, medians of one run each; then the worst.
void printRatios() {
  double worst = 0;
  for (const auto& capture : captures()) {
    const auto& json = minified(capture.file);
    if (json.size() == 0) continue;
    simdjson::dom::parser parser;
    const int runs = json.size() > (1u << 20) ? 40 : 150;
    (void)pipeline(capture);  // once, before the clock runs: the code and the allocator warm up
    (void)parseOnly(parser, json);
    // The two are timed in turns: a machine whose speed drifts (a virtual one whose host is busy, a
    // clock that steps) then moves both alike instead of only the one timed second.
    std::vector<double> parses, pages;
    for (int i = 0; i < runs; ++i) {
      parses.push_back(timedSeconds([&] { (void)parseOnly(parser, json); }));
      pages.push_back(timedSeconds([&] { (void)pipeline(capture); }));
    }
    const double parse = median(std::move(parses));
    const double page = median(std::move(pages));
    const double ratio = page / parse;
    worst = std::max(worst, ratio);
    std::string name = capture.file;
    name = name.substr(0, name.find('.'));
    std::printf("%s_parse_ms=%.3f\n%s_pipeline_ms=%.3f\n%s_ratio=%.2f\n", name.c_str(), parse * 1e3, name.c_str(),
                page * 1e3, name.c_str(), ratio);
    printStages(capture, name, runs);
  }
  std::printf("worst_ratio=%.2f\n", worst);
}

// The records of 1,000 tweets against the JSON text of the same tweets.
void printMemory() {
  const Capture& list = captures().front();
  const auto& json = minified(list.file);
  if (json.size() == 0) return;
  const auto entries = entriesOf(list);
  const auto once = murmel::timeline::filterAndConvert(entries, std::nullopt, {}, {}).tweets;
  if (once.empty()) return;
  const double jsonPerTweet = static_cast<double>(json.size()) / static_cast<double>(once.size());
  std::vector<murmel::data::LegacyTweetData> records;
  records.reserve(1000);
  while (records.size() < 1000) {
    // Each pass is a page of its own, as the program converts one: its users are shared within it.
    murmel::data::PageUsers users;
    for (const auto& e : entries) {
      if (records.size() == 1000) break;
      if (e.tweet) records.push_back(murmel::data::LegacyTweetData::fromV3(*e.tweet, users));
    }
  }
  std::int64_t recordBytes = static_cast<std::int64_t>(records.capacity() * sizeof(murmel::data::LegacyTweetData));
  Counted counted;
  for (const auto& r : records) recordBytes += static_cast<std::int64_t>(sizeOf(r, counted) - sizeof(r));
  const auto jsonBytes = static_cast<std::int64_t>(jsonPerTweet * 1000.0);
  std::printf("records_of_1000_tweets_bytes=%lld\njson_of_1000_tweets_bytes=%lld\nratio=%.2f\n",
              static_cast<long long>(recordBytes), static_cast<long long>(jsonBytes),
              static_cast<double>(recordBytes) / static_cast<double>(jsonBytes));
}

}  // namespace

// The records stage alone, over one decoded list page: what a profiler looks at.
int recordsOnly(int times) {
  const auto entries = entriesOf(captures().front());
  if (entries.empty()) return 1;
  std::size_t tweets = 0;
  for (int i = 0; i < times; ++i) {
    tweets += murmel::timeline::filterAndConvert(entries, std::nullopt, {"VXNlcjoxMjM0NQ=="}, {"zzzq"}).tweets.size();
  }
  std::printf("records_of_%d_pages=%zu\n", times, tweets);
  return 0;
}

// The page pipeline of the three pages, `times` rounds: what a profiler counts
// (callgrind --toggle-collect=*pageRounds*), the set-up and a first warming round left out.
[[gnu::noinline]] std::size_t pageRounds(int times) {
  std::size_t tweets = 0;
  for (int i = 0; i < times; ++i) {
    for (const auto& capture : captures()) tweets += pipeline(capture);
  }
  return tweets;
}

int pagesOnly(int times) {
  for (const auto& capture : captures()) (void)pipeline(capture);
  std::printf("tweets_of_%d_rounds=%zu\n", times, pageRounds(times));
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "records") return recordsOnly(std::atoi(argv[2]));
  if (argc == 3 && std::string(argv[1]) == "pages") return pagesOnly(std::atoi(argv[2]));
  for (const auto& capture : captures()) {
    const std::string name = std::string(capture.file).substr(0, std::string(capture.file).find('.'));
    benchmark::RegisterBenchmark(("BM_parse_only/" + name).c_str(), BM_parse_only, &capture)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_page_pipeline/" + name).c_str(), BM_page_pipeline, &capture)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printRatios();
  printMemory();
  return 0;
}
