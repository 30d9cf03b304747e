#pragma once
// Saving a tweet's media: pictures and short videos are fetched at once and handed to the save dialog;
// videos longer than two minutes become download records that the download page works through.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "murmel/async/task.h"
#include "murmel/async/worker_pool.h"
#include "murmel/db/local_database.h"
#include "murmel/http/headers.h"
#include "murmel/objectdb/watch.h"

namespace murmel {

// One picture, video or GIF as the download needs it.
struct DownloadableMedia {
  enum class Kind { photo, video, animatedGif };
  Kind kind = Kind::photo;
  std::string bestUrl;
  std::optional<std::chrono::milliseconds> duration;
  std::string previewImage;  // the video's preview picture
};

inline constexpr std::chrono::seconds kDirectVideoLimit{120};

// The records of the download page, in key order, now and after every change.
class DownloadDBManager {
 public:
  explicit DownloadDBManager(db::LocalDatabase database) : database_(std::move(database)) {}
  [[nodiscard]] objectdb::Watch getDBDownloadFiles(std::function<void(std::vector<db::Download>)> listener) const;
  [[nodiscard]] const db::LocalDatabase& database() const noexcept { return database_; }

 private:
  db::LocalDatabase database_;
};

enum class QueueResult { added, alreadyQueued };

// Queues a long video as a record (status init). The record's id and title are a safe file name, unique
// among the records and the files of `downloadFolder`, so two videos whose addresses end alike never share
// a record or a file. A video whose address is queued already is refused.
QueueResult queueLongVideo(const db::LocalDatabase& database, const DownloadableMedia& media,
                           const std::filesystem::path& downloadFolder, objectdb::DateTime now);

// What a media download uses from its surroundings.
struct MediaDownloadServices {
  MediaDownloadServices() = default;
  std::function<void(const std::string&)> showText;  // the message bar
  std::function<void(const std::string&)> print;     // the console
  // The save dialog ("Save File", the suggested name); none when cancelled.
  std::function<async::Task<std::optional<std::filesystem::path>>(std::string suggestedName)> chooseSavePath;
  async::WorkerPool* workers = nullptr;
  std::filesystem::path temporaryFolder;
  std::filesystem::path dataFolder;
  std::filesystem::path downloadFolder;
  std::optional<db::LocalDatabase> database;
  std::string webHome = "https://x.com/home";  // the referer of picture requests
};

// Downloads `media` as the tweet delegates' onDownloadMedia does.
async::Task<void> downloadMedia(MediaDownloadServices services, DownloadableMedia media);

}  // namespace murmel
