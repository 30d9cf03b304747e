#pragma once
// One download on the download workers: the file is written under a temporary name beside the target
// and renamed to the target only when it is complete, so nothing partial ever carries the final name.
// A paused download keeps its temporary file and resumes with a byte-range request; a failed one
// removes it. Events arrive on the main context of the thread that made the request.
//
//   auto request = DownloadRequest::start(workers, {url, target});
//   request->addListener([](const DownloadEvent& e) { ... });
//   request->pause();  request->resume();

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "murmel/async/main_context.h"
#include "murmel/async/worker_pool.h"
#include "murmel/http/headers.h"

namespace murmel {

struct DownloadEvent {
  enum class Kind { queued, started, progress, paused, finished, failed, cancelled };
  Kind kind = Kind::queued;
  std::optional<double> fraction;  // 0 to 1, when the size is known
  std::string error;               // for failed
};

struct DownloadSpec {
  DownloadSpec() = default;
  DownloadSpec(std::string u, std::filesystem::path t, http::Headers h = {})
      : url(std::move(u)), target(std::move(t)), headers(std::move(h)) {}
  std::string url;
  std::filesystem::path target;
  http::Headers headers;
};

class DownloadRequest : public std::enable_shared_from_this<DownloadRequest> {
 public:
  // Queues the download on `workers` (which must outlive it).
  [[nodiscard]] static std::shared_ptr<DownloadRequest> start(async::WorkerPool& workers, DownloadSpec spec);
  ~DownloadRequest();

  // The events so far are not replayed; `last()` gives the latest.
  void addListener(std::function<void(const DownloadEvent&)> listener);
  [[nodiscard]] const DownloadEvent& last() const noexcept { return last_; }
  [[nodiscard]] const DownloadSpec& spec() const noexcept { return spec_; }

  // Stops the transfer and keeps what has arrived.
  void pause();
  // Continues a paused download where it stopped.
  void resume();
  // Stops for good; the temporary file goes.
  void cancel();

 private:
  struct Control;
  DownloadRequest(async::WorkerPool& workers, DownloadSpec spec);
  void queue();
  void emit(DownloadEvent event);

  async::WorkerPool& workers_;
  DownloadSpec spec_;
  std::shared_ptr<Control> control_;
  DownloadEvent last_;
  std::vector<std::function<void(const DownloadEvent&)>> listeners_;
  async::ContextRef context_;
};

// The download job itself, run on a worker thread: fetches `spec.url` into the target's temporary file
// (continuing it when `resume`), reporting progress, and renames it when complete. Returns false when
// `stop` was raised (the temporary file stays). Throws std::runtime_error with the reason otherwise.
bool runDownload(const DownloadSpec& spec, const std::function<void(std::optional<double>)>& progress,
                 const std::atomic<bool>& stop, void* cancellable);

}  // namespace murmel
