#pragma once
// Where long videos are downloaded to ("downloads" in the data folder) and the queue of three workers
// that runs the downloads apart from the UI thread. The download manager hands its jobs to the queue.

#include <filesystem>
#include <memory>

#include "murmel/async/worker_pool.h"
#include "murmel/startup/data_folder.h"

namespace murmel {

class DownloadGlobals {
 public:
  // The download folder; empty before init().
  [[nodiscard]] static const std::filesystem::path& downloadFolder();
  // Sets the folder to `dataFolder` + "/downloads", prints it and creates it when missing (not
  // recursively); what is there under the name and is no folder (a file, a pipe) is set aside first.
  // Throws DataFolderError when it cannot be created.
  static void init(const std::filesystem::path& dataFolder, const Printer& print = printLine);
};

class DownloadQueue {
 public:
  static constexpr unsigned kWorkers = 3;

  [[nodiscard]] static DownloadQueue& instance();

  // Starts the workers, once, for the data folder `folder`.
  void initialize(std::filesystem::path folder);
  [[nodiscard]] bool initialized() const noexcept { return pool_ != nullptr; }
  [[nodiscard]] const std::filesystem::path& folder() const noexcept { return folder_; }
  // The workers; initialize() first.
  [[nodiscard]] async::WorkerPool& workers();

 private:
  std::filesystem::path folder_;
  std::unique_ptr<async::WorkerPool> pool_;
};

}  // namespace murmel
