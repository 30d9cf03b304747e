// Download jobs against the fake media host: a complete file only ever under its final name, failures
// (404, a cut connection, a full disk) reported with their reason and nothing partial left, retry,
// pause and resume with a byte range.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <optional>

#include <fstream>
#include <map>

#include "murmel/download/download_task.h"
#include "murmel/download/file_names.h"
#include "murmel/testing/fake_service.h"
#include "murmel/testing/main_loop.h"
#include "murmel/testing/temp_dir.h"

namespace murmel {
namespace {

namespace fs = std::filesystem;
using Kind = DownloadEvent::Kind;
using testing::Reply;

// Each byte depends on its position, so a misplaced piece shows up in a comparison: byte 30,000 is
// 'w' (30,000 % 26 = 22), while a download begun again from zero would put 'a' there. Shifts by a
// multiple of 26 go unnoticed.
std::string body(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

// A file that can't be opened reads as an empty string, so comparing with non-empty content fails
// without a separate existence check.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class DownloadTaskTest : public ::testing::Test {
 protected:
  // Runs the request until it settles; returns its events since the last run.
  std::vector<DownloadEvent> run(const std::shared_ptr<DownloadRequest>& request) {
    // The listener is added on the first run of a request only; later runs reuse the same log,
    // otherwise each event would be recorded twice. The log starts with last(), since events from
    // before the listener was added would be missing.
    auto& events = heard[request];
    if (events == nullptr) {
      events = std::make_shared<std::vector<DownloadEvent>>(1, request->last());
      request->addListener([events](const DownloadEvent& e) { events->push_back(e); });
    }
    // The wait looks at the request's latest event, not at the log, so after resume() a retry must
    // have left its old failed or paused state before this is called.
    EXPECT_TRUE(murmel::testing::runUntil([&] {
      const Kind k = request->last().kind;
      return k == Kind::finished || k == Kind::failed || k == Kind::paused || k == Kind::cancelled;
    }));
    // Empties the shared vector in place: the listener keeps writing to the same one, and the next
    // run returns only what came after this.
    return std::exchange(*events, {});
  }
  // Declared before the workers and so destroyed after them; the keys keep every request that was
  // run alive until then.
  std::map<std::shared_ptr<DownloadRequest>, std::shared_ptr<std::vector<DownloadEvent>>> heard;
  std::shared_ptr<DownloadRequest> start(const std::string& path, const std::string& file = "clip.mp4") {
    return DownloadRequest::start(workers, {service.url(path), dir / file});
  }

  testing::FakeService service;
  murmel::testing::TempDir dir{"murmel-download"};
  // Declared last, so the pool is destroyed first, while the folder and the service its jobs use
  // still exist.
  async::WorkerPool workers{3};
};

TEST_F(DownloadTaskTest, CompleteFileAppearsUnderItsNameWithProgress) {
  const std::string content = body(300'000);
  service.on("GET", "/v/clip.mp4", Reply::media(content));
  auto request = start("/v/clip.mp4");
  const auto events = run(request);
  // This is the entry seeded from last(), so no other event may be delivered between start and
  // run.
  EXPECT_EQ(events.front().kind, Kind::queued);
  EXPECT_EQ(events[1].kind, Kind::started);
  EXPECT_EQ(events.back().kind, Kind::finished);
  ASSERT_TRUE(events.back().fraction);
  EXPECT_DOUBLE_EQ(*events.back().fraction, 1.0);
  for (const auto& e : events) {
    if (e.kind == Kind::progress && e.fraction) {
      EXPECT_GE(*e.fraction, 0.0);
      EXPECT_LE(*e.fraction, 1.0);
    }
  }
  EXPECT_EQ(read(dir / "clip.mp4"), content);
  EXPECT_FALSE(fs::exists(partialPath(dir / "clip.mp4")));
}

TEST_F(DownloadTaskTest, FailuresSayWhyAndLeaveNoFile) {
  struct Case {
    const char* what;
    Reply reply;
    std::string reason;  // part of the error text
  };
  const std::vector<Case> cases{
      {"not found", Reply::code(404), "HTTP 404"},
      {"forbidden", Reply::code(403), "HTTP 403"},
      {"cut connection", Reply::cut(body(200'000), 50'000), ""},
  };
  for (const auto& c : cases) {
    service.enqueue("GET", "/v/bad.mp4", c.reply);
    auto request = start("/v/bad.mp4", "bad.mp4");
    const auto events = run(request);
    ASSERT_EQ(events.back().kind, Kind::failed) << c.what;
    // An empty reason is found at position 0 of any text, so for the cut connection only the check
    // for a non-empty error below counts.
    EXPECT_NE(events.back().error.find(c.reason), std::string::npos) << c.what << ": " << events.back().error;
    EXPECT_FALSE(events.back().error.empty());
    EXPECT_FALSE(fs::exists(dir / "bad.mp4")) << c.what;
    EXPECT_FALSE(fs::exists(partialPath(dir / "bad.mp4"))) << c.what;
  }
}

TEST_F(DownloadTaskTest, AFullDiskFailsAndLeavesNoFile) {
  service.on("GET", "/v/full.mp4", Reply::media(body(100'000)));
  // The file may grow to 10 kB: a write past it fails as on a full disk (the signal is ignored, so the
  // write reports the error instead).
  struct Limit {
    rlimit before{};
    // Member initialisers run before the constructor's body, so the signal is already ignored when
    // the limit drops; its default action would end the test process.
    void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    Limit() {
      getrlimit(RLIMIT_FSIZE, &before);
      rlimit small = before;
      // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
      // limit again without privileges.
      small.rlim_cur = 10'000;
      setrlimit(RLIMIT_FSIZE, &small);
    }
    ~Limit() {
      setrlimit(RLIMIT_FSIZE, &before);
      std::signal(SIGXFSZ, handler);
    }
  };
  // The limit holds for the whole process, so the optional lets it end right after the run, before
  // the checks write any output.
  std::optional<Limit> limit;
  limit.emplace();
  auto request = DownloadRequest::start(workers, {service.url("/v/full.mp4"), dir / "full.mp4"});
  const auto events = run(request);
  limit.reset();
  ASSERT_EQ(events.back().kind, Kind::failed);
  EXPECT_NE(events.back().error.find("File too large"), std::string::npos) << events.back().error;
  EXPECT_FALSE(fs::exists(dir / "full.mp4"));
}

TEST_F(DownloadTaskTest, RetryAfterACutConnectionCompletes) {
  const std::string content = body(120'000);
  service.enqueue("GET", "/v/clip.mp4", Reply::cut(content, 10'000));
  service.on("GET", "/v/clip.mp4", Reply::media(content));
  auto request = start("/v/clip.mp4");
  ASSERT_EQ(run(request).back().kind, Kind::failed);
  request->resume();
  ASSERT_EQ(run(request).back().kind, Kind::finished);
  EXPECT_EQ(read(dir / "clip.mp4"), content);
}

TEST_F(DownloadTaskTest, PauseKeepsWhatArrivedAndResumeAsksForTheRest) {
  const std::string content = body(90'000);
  service.enqueue("GET", "/v/clip.mp4", Reply::held(Reply::media(content)));
  service.on("GET", "/v/clip.mp4", Reply::media(content));
  auto request = start("/v/clip.mp4");
  // Pausing only once the host holds the request makes sure a running job is paused, not one still
  // waiting for a worker.
  ASSERT_TRUE(murmel::testing::runUntil([&] { return service.heldCount() == 1; }));
  request->pause();
  ASSERT_EQ(run(request).back().kind, Kind::paused);
  EXPECT_FALSE(fs::exists(dir / "clip.mp4"));

  // What had arrived before the pause (written here as the job would have).
  std::ofstream(partialPath(dir / "clip.mp4"), std::ios::binary) << content.substr(0, 30'000);
  request->resume();
  ASSERT_EQ(run(request).back().kind, Kind::finished);
  // The 30,000 bytes on disk are offsets 0 to 29,999, so the first one missing is 30,000.
  EXPECT_EQ(service.lastRequest().header("Range"), "bytes=30000-");
  EXPECT_EQ(read(dir / "clip.mp4"), content);
  EXPECT_FALSE(fs::exists(partialPath(dir / "clip.mp4")));
  service.releaseHeld();
}

TEST_F(DownloadTaskTest, CancelRemovesThePartialFile) {
  service.enqueue("GET", "/v/clip.mp4", Reply::held(Reply::media(body(10))));
  auto request = start("/v/clip.mp4");
  ASSERT_TRUE(murmel::testing::runUntil([&] { return service.heldCount() == 1; }));
  std::ofstream(partialPath(dir / "clip.mp4")) << "abc";
  request->cancel();
  // If the cancellation came before the listener was added, the entry seeded from last() still
  // shows it.
  ASSERT_EQ(run(request).back().kind, Kind::cancelled);
  EXPECT_FALSE(fs::exists(partialPath(dir / "clip.mp4")));
  service.releaseHeld();
}

}  // namespace
}  // namespace murmel
