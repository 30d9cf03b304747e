// Offline-tweet storage as the bookmark, like and own-tweet timelines use it: storing a page of tweets
// one transaction each (after the "already stored?" lookup), and the local search over stored content.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "murmel/db/local_database.h"
#include "murmel/testing/temp_dir.h"

namespace {

using murmel::db::BookMarks;

const char* const kWords[] = {"timeline", "Murmel", "release", "photo", "thread", "weekend", "coffee",
                              "Linux",    "GTK",    "update",  "video", "space",  "news",    "hello"};

BookMarks makeTweet(std::mt19937& random, std::int64_t n) {
  BookMarks t;
  t.tid = std::to_string(1'800'000'000'000'000'000LL + n);
  t.name = "Author " + std::to_string(n % 300);
  t.userId = std::to_string(10'000 + n % 300);
  t.screenName = "author" + std::to_string(n % 300);
  t.loginUserId = "42";
  std::string content;
  for (int w = 0; w < 30; ++w) {
    content += kWords[random() % std::size(kWords)];
    content += ' ';
  }
  t.content = content;
  // A stored tweet's JSON is a few kilobytes.
  t.json = R"({"tweet":{"rest_id":")" + *t.tid + R"(","legacy":{"full_text":")" + content + R"("}},"pad":")" +
           std::string(2500, 'x') + R"("})";
  t.createdTime = 1'700'000'000'000 + n;
  t.markedTime = t.insertTime = 1'700'000'100'000 + n;
  return t;
}

struct Fixture {
  murmel::testing::TempDir dir{"murmel-bench"};
  murmel::db::LocalDatabase db = murmel::db::openLocalDatabase(dir.path());

  // Stores `count` bookmarks in one transaction.
  void fill(int count, unsigned seed) {
    std::mt19937 random(seed);
    auto bookMarks = db.bookMarks();
    db.write([&] {
      for (int i = 0; i < count; ++i) bookMarks.put(makeTweet(random, i));
    });
  }
};

// Stores 1,000 tweets the way a timeline page is kept offline: look up by id, put in its own transaction.
void BM_StoreOfflineTweets(benchmark::State& state) {
  Fixture f;
  std::mt19937 random(1);
  std::vector<BookMarks> tweets;
  for (int i = 0; i < 1000; ++i) tweets.push_back(makeTweet(random, i));
  auto bookMarks = f.db.bookMarks();
  for (auto _ : state) {
    state.PauseTiming();
    f.db.write([&] { bookMarks.clear(); });
    state.ResumeTiming();
    for (const auto& t : tweets) {
      if (!bookMarks.where().tidEqualTo(t.tid).findFirst()) f.db.write([&] { bookMarks.put(t); });
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tweets.size()));
  state.counters["per_tweet"] = benchmark::Counter(static_cast<double>(state.iterations() * tweets.size()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StoreOfflineTweets)->Unit(benchmark::kMillisecond);

// A case-sensitive search over 10,000 stored tweets, decoding every match (as the local search does).
void BM_ContentSearch(benchmark::State& state) {
  Fixture f;
  f.fill(10'000, 2);
  auto bookMarks = f.db.bookMarks();
  std::size_t found = 0;
  for (auto _ : state) {
    const auto matches = bookMarks.where().contentContains("Murmel release").findAll();
    found = matches.size();
    benchmark::DoNotOptimize(matches.data());
  }
  state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_ContentSearch)->Unit(benchmark::kMillisecond);

// The same search when nothing matches: the cost of scanning 10,000 rows alone.
void BM_ContentSearchNoMatch(benchmark::State& state) {
  Fixture f;
  f.fill(10'000, 3);
  auto bookMarks = f.db.bookMarks();
  for (auto _ : state) benchmark::DoNotOptimize(bookMarks.where().contentContains("murmel Release").count());
}
BENCHMARK(BM_ContentSearchNoMatch)->Unit(benchmark::kMillisecond);

}  // namespace
