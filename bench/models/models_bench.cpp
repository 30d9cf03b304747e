// Decoding real timeline pages into models, next to the bare simdjson parse of the same bytes in the
// same run. Target: parse + decode within 4 times the bare parse. The counters also give the memory the
// decoded models of a page hold (heap bytes still allocated after the decode) beside the JSON size.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <new>
#include <simdjson.h>

#include <atomic>

#include "murmel/bench/captures.h"
#include "tarvix/serializers/standard_serializers.h"

namespace {

using murmel::bench::loadCapture;

// Heap bytes held through operator new (what the models allocate), counted by usable size.
// Counting is on only while one page is decoded for the memory figure, so timings stay clean.
std::atomic<std::size_t> g_liveBytes{0};
std::atomic<bool> g_counting{false};

std::size_t heapInUse() { return g_liveBytes.load(); }

void BareParse(benchmark::State& state, const char* file) {
  const auto* json = loadCapture(file);
  if (!json) {
    state.SkipWithError("capture missing");
    return;
  }
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(*json).get(root)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json->size()));
}

template <class Root>
void ParseAndDecode(benchmark::State& state, const char* file) {
  const auto* json = loadCapture(file);
  if (!json) {
    state.SkipWithError("capture missing");
    return;
  }
  const auto& serializers = tarvix::standardSerializers();
  for (auto _ : state) {
    auto page = serializers.decodePadded<Root>(*json);
    if (!page) state.SkipWithError(page.error().text().c_str());
    benchmark::DoNotOptimize(page);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json->size()));

  // Memory of one decoded page, measured after the parser's buffers exist already.
  g_counting = true;
  const std::size_t before = heapInUse();
  auto page = serializers.decodePadded<Root>(*json);
  const std::size_t after = heapInUse();
  g_counting = false;
  state.counters["json_bytes"] = static_cast<double>(json->size());
  state.counters["model_bytes"] = static_cast<double>(after > before ? after - before : 0);
  state.counters["model_per_json"] = static_cast<double>(after > before ? after - before : 0) /
                                     static_cast<double>(json->size());
}

void DecodeListTimeline(benchmark::State& state, const char* file) {
  ParseAndDecode<tarvix::ListLatestTweetsTimelineResponse>(state, file);
}
void DecodeSearch(benchmark::State& state, const char* file) {
  ParseAndDecode<tarvix::SearchTimelineResponse>(state, file);
}

BENCHMARK_CAPTURE(BareParse, list_timeline, "raw_list_timeline.json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeListTimeline, list_timeline, "raw_list_timeline.json")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareParse, search, "raw_search.json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeSearch, search, "raw_search.json")
    ->Unit(benchmark::kMillisecond);

}  // namespace

// GCC pairs the replaced operator delete with malloc's free and warns; that pairing is the point here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  if (g_counting) g_liveBytes += malloc_usable_size(p);
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  if (g_counting) g_liveBytes -= malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
