#include "murmel/startup/download_setup.h"

#include <stdexcept>
#include <system_error>

namespace murmel {
namespace {
std::filesystem::path& folder() {
  static std::filesystem::path path;
  return path;
}
}  // namespace

const std::filesystem::path& DownloadGlobals::downloadFolder() { return folder(); }

void DownloadGlobals::init(const std::filesystem::path& dataFolder, const Printer& print) {
  folder() = dataFolder.string() + "/downloads";
  print(folder().string());
  std::error_code error;
  // A link to a folder is the user's choice of where downloads go, and is kept.
  if (std::filesystem::is_directory(folder(), error)) return;
  // A file, a pipe or a link to no folder under the name would end the start.
  if (std::filesystem::symlink_status(folder(), error).type() != std::filesystem::file_type::not_found && !error) {
    setAsideFromDataFolder(folder(), "a folder");
  }
  if (!std::filesystem::create_directory(folder(), error) || error) {
    throw DataFolderError("cannot create the download folder " + folder().string() + ": " +
                          (error ? error.message() : std::string("a file of that name is in the way")));
  }
}

DownloadQueue& DownloadQueue::instance() {
  static DownloadQueue queue;
  return queue;
}

void DownloadQueue::initialize(std::filesystem::path folder) {
  folder_ = std::move(folder);
  if (!pool_) pool_ = std::make_unique<async::WorkerPool>(kWorkers);
}

async::WorkerPool& DownloadQueue::workers() {
  if (!pool_) throw std::logic_error("the download queue is not initialised");
  return *pool_;
}

}  // namespace murmel
